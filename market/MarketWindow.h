#pragma once

#include "core/MarketWindowState.h"
#include "market/ForecastFollower.h"
#include "market/MarketView.h"
#include "marketsession/MarketWindowTraits.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QToolBar;

namespace qrx {

class ButtonRow;
class ChartControl;
class DataGrid;
class DataSource;
class Graph;
class ImageList;
class MarketSession;

/// A market window (`Cur`, `Indx`, `Nyse1`, `Nasdaq1`): one class for all four, set
/// apart by its MarketWindowTraits. It shows one instrument of its group at a time, chosen
/// by its own toolbar or by the main window's menus, and fills itself in the refresh
/// cycle: ResetView, the instrument id, BindInstrumentData, PlotNetProfit, ShowSignalPanel.
/// Its data side (the data sources, the state, the routines that read them) is its
/// MarketSession, on the forecast session and file of appState().
///
/// From the keyboard: Tab goes through the instrument buttons (one stop, the arrows move
/// between them, Space or Enter presses one), the statistics grid, the advice grid and
/// the chart; Ctrl+1 to Ctrl+6 press the button of that place.
///
/// The stop-level panels are `Panel3D8_0` to `Panel3D8_3`, each also carrying its index
/// in the dynamic property "index".
class MarketWindow : public QWidget, public MarketView, public ForecastFollower {
    Q_OBJECT
public:
    explicit MarketWindow(MarketKind kind, QWidget* parent = nullptr);
    ~MarketWindow() override;

    const MarketWindowTraits& traits() const { return m_traits; }
    MarketSession& session() const { return *m_session; }
    MarketWindowState& state();
    const MarketWindowState& state() const;

    // The refresh cycle and the activation, as the main window's navigation calls them.
    void activateView() override;
    void resetView() override;
    void bindInstrumentData() override;
    void plotNetProfit() override;
    void showSignalPanel() override;
    /// The new forecast file of appState(): the refresh cycle again on the instrument
    /// shown, under the busy pointer, then the statistic that was charted charted again and
    /// the part of the history that was on show shown again, where the new file has its
    /// dates; nothing more where no instrument is shown yet. Never throws.
    void followForecast() override;

    /// A click on button `index` (1 to 6) of the window's own toolbar: the whole refresh
    /// cycle for the button's instrument, under the busy pointer. A click that arrives
    /// while a cycle runs waits until it has ended. Never throws: a failing step ends the
    /// cycle there and leaves the window as far as it got.
    void clickToolbarButton(int index);
    bool cycleRunning() const { return m_cycleRunning; }

    DataSource* statisticsSource() const; ///< `Data1`
    DataSource* adviceSource() const;     ///< `Data2`
    DataSource* chartSource() const;      ///< `Data3`
    DataGrid* statisticsGrid() const { return m_statisticsGrid; }
    DataGrid* adviceGrid() const { return m_adviceGrid; }
    ChartControl& chart() const;
    QWidget* chartWidget() const;
    QToolBar* toolbar() const { return m_toolbar; }
    QAction* toolbarButton(int index) const;
    /// The instrument buttons as one stop of the Tab chain.
    ButtonRow& buttonRow() const { return *m_buttonRow; }
    QGroupBox* signalFrame() const { return m_signalFrame; }
    QGroupBox* stopLevelFrame() const { return m_stopLevelFrame; }
    QLabel* stopLevelPanel(int index) const { return m_stopLevelPanels.at(index); }
    QLabel* prompt() const { return m_prompt; }
    QLabel* picture() const { return m_picture; }

    /// How a right-button release over the stop-level frame, the toolbar or a stop-level
    /// panel starts the window system's drag of that control. The default drags the
    /// control's image with nothing to drop, so it ends without effect.
    void setDragStarter(std::function<void(QWidget* control)> starter);

    /// The right-button handling of a mouse-up over one of the window's controls.
    void handleMouseUp(MarketControl control, QWidget* widget, Qt::MouseButton button);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildToolbar();
    void setUpKeyboard();
    void loadWindow();
    void sizeOuterPanel();
    void runToolbarCycle(int index);
    /// The refresh cycle on an instrument (none: the one shown), under the busy pointer;
    /// a failure ends it, and its message goes to the log.
    void runCycle(std::optional<qint16> instrumentId);
    /// Runs `cycle`, then the toolbar clicks that came while it ran, in turn.
    void runCyclesInTurn(const std::function<void()>& cycle);
    void storeChosenStatistic(int column);
    void chartChosenStatistic();

    const MarketWindowTraits& m_traits;
    MarketSession* m_session;
    ImageList* m_images = nullptr;
    QFrame* m_outerPanel = nullptr;
    QToolBar* m_toolbar = nullptr;
    std::array<QAction*, 6> m_buttons{};
    ButtonRow* m_buttonRow = nullptr;
    QFrame* m_chartPanel = nullptr;
    Graph* m_chart = nullptr;
    QGroupBox* m_signalFrame = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_picture = nullptr;
    DataGrid* m_adviceGrid = nullptr;
    QGroupBox* m_stopLevelOuterFrame = nullptr;
    QGroupBox* m_stopLevelFrame = nullptr;
    std::array<QLabel*, 4> m_stopLevelPanels{};
    QGroupBox* m_statisticsFrame = nullptr;
    DataGrid* m_statisticsGrid = nullptr;
    std::function<void(QWidget*)> m_startDrag;
    bool m_loaded = false;
    bool m_cycleRunning = false;
    std::optional<int> m_waitingButton;
    QString m_statisticBeingCharted; ///< the data field charted now, while it is drawn
    QString m_chartedStatistic;      ///< the data field of the statistic chart on show, if any
};

} // namespace qrx
