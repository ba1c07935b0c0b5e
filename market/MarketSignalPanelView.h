#pragma once

#include "signals/SignalPanelRoutine.h"
#include "signals/SignalPanelView.h"

namespace qrx {

class MarketWindow;

/// The signal panel's view of a market window: each call lands on the window's control
/// of that name (Frame1, TDBGridS2, Frame3D5, Panel3D8(i), TDBGridS1, Graph1).
class MarketSignalPanelView : public SignalPanelView {
public:
    explicit MarketSignalPanelView(MarketWindow& window) : m_window(window) {}

    /// Frame1's title colour. The advice grid inside the frame keeps the window's text
    /// colour, so only the title takes the signal's colour.
    void setSignalFrameColour(int windowsColour) override;
    void setSignalFrameCaption(const QString& caption) override;
    void setAdviceGridCaption(const QString& caption) override;
    void setPeriodCaption(const QString& caption) override;

    int statisticsColumnCount() const override;
    void setStatisticsColumnWidth(int column, int twips) override;
    void setStatisticsNumberFormat(int column, const QString& numberFormat) override;
    void setAdviceColumnWidth(int column, int twips) override;
    void setAdviceRowHeight(int twips) override;

    void setStopLine(int index, const QString& text) override;

    void showStatisticsGrid() override;
    void processPendingEvents() override;
    void showAdviceGrid() override;
    void drawChart() override;
    void showStopLevelFrame() override;

private:
    MarketWindow& m_window;
};

/// ShowSignalPanel on a market window: through its market session, for the program's
/// current instrument id, the window's kind and the system's regional settings. Throws
/// DbError when no forecast session is open or the stop levels' query fails.
SignalPanelOutcome showMarketSignalPanel(MarketWindow& window);

} // namespace qrx
