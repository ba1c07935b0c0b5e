#include "market/MarketWindow.h"

#include "charts/Graph.h"
#include "charts/NetProfitChart.h"
#include "charts/StatisticChart.h"
#include "charts/StatisticChartHooks.h"
#include "core/AppState.h"
#include "core/StatisticsColumns.h"
#include "forecast/DataSource.h"
#include "market/DataGrid.h"
#include "market/MarketPictures.h"
#include "market/MarketSignalPanelView.h"
#include "market/TrackRecordRequest.h"
#include "marketsession/GridLayouts.h"
#include "marketsession/MarketSession.h"
#include "widgets/ButtonRow.h"
#include "widgets/FocusMark.h"
#include "widgets/LegacyFonts.h"
#include "widgets/MousePointer.h"
#include "widgets/PendingEvents.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenPlacement.h"
#include "widgets/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qrx {

namespace {

// Colours as the window's forms give them (Windows values &H00BBGGRR& read as RGB).
const QColor kLightGrey(0xC0, 0xC0, 0xC0);
const QColor kLighterGrey(0xE0, 0xE0, 0xE0);
const QColor kRed(0xFF, 0, 0);
const QColor kBlue(0, 0, 0xFF);
const QColor kCyan(0, 0xFF, 0xFF);

// Dynamic property that holds a MarketControl as an int. The event filter acts only on widgets
// that carry it, so a control needs both the property and the filter.
const char* const kControlProperty = "marketControl";

// Takes twips relative to the parent, 1440 to the inch. At 96 dpi 15 twips make one pixel, so a
// width of 4455 becomes 297 pixels.
void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsRect(widget, left, top, width, height));
}

QGroupBox* frame(QWidget* parent, const char* name) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

void setGridColours(DataGrid* grid, const QColor& background, const QColor& text) {
    // This is a copy, so nothing changes until setPalette below. AlternateBase gets the same
    // colour as Base to keep alternating rows from showing as stripes.
    QPalette palette = grid->view()->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, text);
    grid->view()->setPalette(palette);
}

// The window system's drag of a control: its image follows the pointer; no control of
// the program takes a drop, so it ends without effect. Started once the mouse-up that
// asked for it has been handled.
void dragControl(QWidget* control) {
    QPointer<QWidget> target(control);
    QTimer::singleShot(0, control, [target] {
        if (!target)
            return;
        auto* drag = new QDrag(target);
        drag->setMimeData(new QMimeData);
        drag->setPixmap(target->grab());
        const NestedEventPass pass; // the drag's own loop, in which nothing else may switch
        drag->exec(Qt::MoveAction);
    });
}

} // namespace

MarketWindow::MarketWindow(MarketKind kind, QWidget* parent)
    : QWidget(parent), m_traits(marketWindowTraits(kind)),
      m_session(new MarketSession(appState().session, appState().forecastFile, this)),
      m_startDrag(&dragControl) {
    setObjectName(m_traits.objectName);
    setWindowTitle(m_traits.caption);
    registerLegacyFontSubstitutes();
    buildControls();
    setUpKeyboard();

    // The chart mark goes on the column charted now; any other drawing takes it away.
    connect(m_chart, &Graph::shownChanged, this, [this] {
        m_chartedStatistic = m_chart->isBlank() ? QString() : m_statisticBeingCharted;
        m_statisticsGrid->markColumnOfField(m_chartedStatistic);
    });
    m_adviceGrid->setMarksSourceRow(false);
    // A header click stores the column's statistic, then charts it.
    connect(m_statisticsGrid, &DataGrid::headerClicked, this, [this](int column) {
        storeChosenStatistic(column);
        chartChosenStatistic();
    });
    connect(m_statisticsGrid, &DataGrid::mouseReleased, this, [this](Qt::MouseButton button) {
        handleMouseUp(MarketControl::StatisticsGrid, m_statisticsGrid, button);
    });
    connect(m_adviceGrid, &DataGrid::mouseReleased, this, [this](Qt::MouseButton button) {
        handleMouseUp(MarketControl::AdviceGrid, m_adviceGrid, button);
    });
    // Each grid's menu also opens the track record of the instrument shown.
    for (DataGrid* grid : {m_statisticsGrid, m_adviceGrid}) {
        QAction* record = grid->menu()->addAction(tr("&Track Record"));
        record->setObjectName(QStringLiteral("trackRecordAction"));
        connect(record, &QAction::triggered, this,
                [this] { requestTrackRecord(appState().currentInstrumentId); });
        connect(grid->menu(), &QMenu::aboutToShow, record,
                [this, record] { record->setEnabled(state().dataBound); });
    }
    loadWindow();
}

MarketWindow::~MarketWindow() = default;

// Everything hangs below the outer panel, so Qt's parent ownership frees it with the window.
// Positions that differ between the market kinds come from m_traits, the others are fixed here.
// Both grids and the stop-level frame end up hidden, as they have nothing to show before an
// instrument is chosen.
void MarketWindow::buildControls() {
    m_outerPanel = new QFrame(this);
    m_outerPanel->setObjectName(QStringLiteral("SSPanel1"));
    m_outerPanel->setFrameShape(QFrame::Panel);
    m_outerPanel->setFrameShadow(QFrame::Raised);
    applyBackground(m_outerPanel, kLightGrey);
    m_outerPanel->move(twipsPoint(this, m_traits.outerPanelPos.x(), m_traits.outerPanelPos.y()));

    buildToolbar();

    m_chartPanel = new QFrame(m_outerPanel);
    m_chartPanel->setObjectName(QStringLiteral("SSPanel2"));
    m_chartPanel->setFrameShape(QFrame::Panel);
    m_chartPanel->setFrameShadow(QFrame::Sunken);
    applyBackground(m_chartPanel, kLighterGrey);
    place(m_chartPanel, 4680, 120, 7095, 4695);
    m_chart = new Graph(m_chartPanel);
    m_chart->setObjectName(QStringLiteral("Graph1"));
    place(m_chart, 120, 120, 6855, 4455);

    m_signalFrame = frame(m_outerPanel, "Frame1");
    place(m_signalFrame, 120, 840, 4455, 1935);
    if (m_traits.smallFrameCaption)
        m_signalFrame->setFont(legacyFont(QLatin1String(kSmallFonts), 6.75, true));
    else
        m_signalFrame->setFont(legacyFont(QLatin1String(kSansSerif), 8.25, true));

    m_prompt = new QLabel(QStringLiteral("Chose A Network"), m_signalFrame);
    m_prompt->setObjectName(QStringLiteral("Label1"));
    m_prompt->setFrameShape(QFrame::Box);
    applyLegacyFont(m_prompt, QLatin1String(kSansSerif), 8.25, true, kRed);
    place(m_prompt, m_traits.promptPos.x(), m_traits.promptPos.y(), 1575, 255);

    m_picture = new QLabel(m_signalFrame);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setPixmap(pictures::toolbarPicture(1));
    // The picture is stretched to its label, whose 480 twips are 32 pixels at 96 dpi.
    m_picture->setScaledContents(true);
    place(m_picture, m_traits.picturePos.x(), m_traits.picturePos.y(), 480, 480);

    m_adviceGrid = new DataGrid(m_signalFrame);
    m_adviceGrid->setObjectName(QStringLiteral("TDBGridS2"));
    m_adviceGrid->setHeadersVisible(false);
    m_adviceGrid->setStoredColumns(adviceGridColumns());
    applyLegacyFont(m_adviceGrid->view(), QLatin1String(kSansSerif), 9.75, false, kCyan);
    setGridColours(m_adviceGrid, Qt::black, kCyan);
    // The stored layout already has the widths and row height that the signal panel sets
    // in every cycle, so the grids look the same before and after it.
    m_adviceGrid->setColumnWidth(0, 3900);
    m_adviceGrid->setRowHeight(250);
    m_adviceGrid->setDataSource(adviceSource());
    place(m_adviceGrid, 120, 240, 4215, 1575);
    m_adviceGrid->hide();

    m_stopLevelOuterFrame = frame(m_outerPanel, "Frame3D2");
    place(m_stopLevelOuterFrame, 120, 2760, 4455, 2055);
    m_stopLevelFrame = frame(m_stopLevelOuterFrame, "Frame3D5");
    m_stopLevelFrame->setFont(legacyFont(QLatin1String(kSmallFonts), 6.75, false));
    m_stopLevelFrame->setProperty(kControlProperty, int(MarketControl::StopLevelFrame));
    m_stopLevelFrame->installEventFilter(this);
    place(m_stopLevelFrame, 120, 240, 4215, 1695);
    // Two pairs of panels, blue above red. Tops within a pair are 240 twips apart while a panel is
    // 255 high, so neighbours overlap by 15 twips (one pixel at 96 dpi); between the pairs, from
    // 855 to 960, a gap stays open.
    const std::array<int, 4> panelTops{360, 600, 960, 1200};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(m_stopLevelFrame);
        panel->setObjectName(QStringLiteral("Panel3D8_%1").arg(i));
        panel->setProperty("index", i);
        panel->setProperty(kControlProperty, int(MarketControl::StopLevelPanel));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        applyLegacyFont(panel, QLatin1String(kSmallFonts), 6.75, true, i < 2 ? kBlue : kRed);
        applyBackground(panel, kLightGrey);
        panel->installEventFilter(this);
        place(panel, 120, panelTops[i], 3975, 255);
        m_stopLevelPanels[i] = panel;
    }
    m_stopLevelFrame->hide();

    m_statisticsFrame = frame(m_outerPanel, "SSFrame1");
    place(m_statisticsFrame, 120, 4800, 11655, 2055);
    m_statisticsGrid = new DataGrid(m_statisticsFrame);
    m_statisticsGrid->setObjectName(QStringLiteral("TDBGridS1"));
    m_statisticsGrid->setCaption(QStringLiteral("Statistics"));
    m_statisticsGrid->setStoredColumns(statisticsGridColumns(m_traits.kind));
    applyLegacyFont(m_statisticsGrid->view(), QLatin1String(kSansSerif), 8.25, true,
                    palette().color(QPalette::WindowText));
    setGridColours(m_statisticsGrid, kLightGrey, palette().color(QPalette::WindowText));
    // Widths are assigned by position. That fits because statisticsGridColumns builds its layout
    // from statisticsColumns() in the same order.
    for (int column = 0; column < kStatisticsColumnCount; ++column)
        m_statisticsGrid->setColumnWidth(column,
                                         statisticsColumns()[std::size_t(column)].widthTwips);
    m_statisticsGrid->setDataSource(statisticsSource());
    place(m_statisticsGrid, 120, 240, 11415, 1695);
    m_statisticsGrid->hide();
}

void MarketWindow::buildToolbar() {
    m_images = new ImageList(this);
    m_images->setObjectName(QStringLiteral("ImageList1"));
    for (int number = 1; number <= 6; ++number)
        m_images->add(instrumentPicture(m_traits.kind, number));

    m_toolbar = new QToolBar(m_outerPanel);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setProperty(kControlProperty, int(MarketControl::Toolbar));
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setMovable(false);
    m_toolbar->installEventFilter(this);
    place(m_toolbar, m_traits.toolbarPos.x(), m_traits.toolbarPos.y(), 4485, 630);
    for (int index = 1; index <= 6; ++index) {
        const auto instrument = toolbarInstrument(m_traits.kind, index);
        QAction* button = m_toolbar->addAction(
            m_images->icon(instrument ? instrument->toolbarPicture : index), QString());
        button->setObjectName(QStringLiteral("Button%1").arg(index));
        button->setToolTip(instrument ? QString::fromLatin1(instrument->toolbarTip) : QString());
        // Ctrl and the button's place choose its instrument, as a click on it does.
        button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + index)));
        connect(button, &QAction::triggered, this, [this, index] {
            m_buttonRow->setCurrent(index - 1);
            clickToolbarButton(index);
        });
        m_buttons[index - 1] = button;
        if (QWidget* widget = m_toolbar->widgetForAction(button)) {
            // The buttons carry pictures only: their instrument is what a screen reader says.
            widget->setAccessibleName(button->toolTip());
            widget->setProperty(kControlProperty, int(MarketControl::Toolbar));
            widget->installEventFilter(this);
        }
    }
}

// Tab goes from the instrument buttons to the statistics grid, where a statistic is chosen
// for the chart, then to the advice and to the chart; hidden grids are passed over. Of the
// buttons only the row's current one is a stop.
void MarketWindow::setUpKeyboard() {
    QList<QAbstractButton*> buttons;
    for (QAction* button : m_buttons)
        if (auto* widget = qobject_cast<QAbstractButton*>(m_toolbar->widgetForAction(button)))
            buttons << widget;
    m_buttonRow = new ButtonRow(buttons, this);
    QList<QWidget*> order(buttons.begin(), buttons.end());
    order << m_statisticsGrid->view() << m_adviceGrid->view() << m_chart;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // One mark for all four parts: the style's own is faint on the flat buttons and lost
    // on a grid whose current row is always selected, and the chart has none.
    // The grids mark themselves.
    for (QAbstractButton* button : buttons)
        markFocus(button);
    markFocus(m_chart);
}

// Load: the data sources address the forecast session (the session did that); nothing is
// bound yet; the prompt and its picture show. Maximising and sizing to the main window
// wait for the first show, when the window has its place in the main window.
void MarketWindow::loadWindow() {
    state().dataBound = false;
    m_prompt->show();
    m_picture->show();
}

// Measures the top-level window, or this one when it is top-level itself. The panel gets the full
// width and 82 percent of the height, with the fraction cut off: a height of 755 gives 619.
void MarketWindow::sizeOuterPanel() {
    const QWidget* main = window() != this ? window() : this;
    m_outerPanel->resize(main->width(), static_cast<int>(main->height() * 0.82));
}

void MarketWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    showMaximizedInPlace(this);
    sizeOuterPanel();
    // The keys work at once: the focus starts on the instrument buttons.
    m_buttonRow->current()->setFocus(Qt::OtherFocusReason);
}

// The state belongs to the session, so a change made through this reference is what the session's
// routines see.
MarketWindowState& MarketWindow::state() {
    return m_session->state();
}

const MarketWindowState& MarketWindow::state() const {
    return m_session->state();
}

DataSource* MarketWindow::statisticsSource() const {
    return &m_session->statisticsSource();
}

DataSource* MarketWindow::adviceSource() const {
    return &m_session->adviceSource();
}

DataSource* MarketWindow::chartSource() const {
    return &m_session->chartSource();
}

// Buttons count from 1 and the array from 0: index 6 reads slot 5, while 0 or 7 gives null.
QAction* MarketWindow::toolbarButton(int index) const {
    return index >= 1 && index <= 6 ? m_buttons[index - 1] : nullptr;
}

ChartControl& MarketWindow::chart() const {
    return *m_chart;
}

QWidget* MarketWindow::chartWidget() const {
    return m_chart;
}

// An empty function is allowed; handleMouseUp checks for it and then starts no drag.
void MarketWindow::setDragStarter(std::function<void(QWidget*)> starter) {
    m_startDrag = std::move(starter);
}

// Blanks the chart and restores the pointer, but leaves the bound data and the visibility of the
// grids as they are.
void MarketWindow::activateView() {
    m_chart->setProperty(ChartProperty::DrawMode, int(ChartDrawMode::Blank));
    setMousePointer(Pointer::Default);
}

// Clears what the previous instrument left, in stages, with pending events handled in between. A
// toolbar click can arrive at those points while a cycle is running, which is why
// clickToolbarButton has to cope with being entered again.
void MarketWindow::resetView() {
    m_prompt->hide();
    m_picture->hide();
    m_statisticsGrid->hide();
    runPendingEventsOnce();
    m_adviceGrid->hide();
    m_stopLevelFrame->hide();
    m_signalFrame->setTitle(QString());
    for (QLabel* panel : m_stopLevelPanels)
        panel->setText(QString());
    runPendingEventsOnce();
    m_chart->setProperty(ChartProperty::DrawMode, int(ChartDrawMode::Blank));
    m_adviceGrid->setCaption(QString());
}

void MarketWindow::bindInstrumentData() {
    // However the instrument was chosen (a menu, the board, this toolbar), its button is
    // the row's current one, and takes the focus from another of the row: Space then
    // presses the button of what is shown.
    const auto shown = instrumentById(appState().currentInstrumentId);
    if (shown && shown->window == m_traits.kind)
        m_buttonRow->setCurrent(shown->toolbarButton - 1);
    m_session->bindInstrumentData(appState().currentInstrumentId);
}

void MarketWindow::plotNetProfit() {
    m_session->plotNetProfit(appState().currentInstrumentId, *m_chart, QLocale());
}

void MarketWindow::showSignalPanel() {
    showMarketSignalPanel(*this);
}

void MarketWindow::clickToolbarButton(int index) {
    if (m_cycleRunning) {
        m_waitingButton = index;
        return;
    }
    runCyclesInTurn([this, index] { runToolbarCycle(index); });
}

void MarketWindow::followForecast() {
    m_session->setForecast(appState().session, appState().forecastFile);
    if (!state().dataBound)
        return; // nothing shown yet: the next choice reads the new file
    // A newer file changes the figures, not what the trader chose to look at.
    const qint16 instrument = appState().currentInstrumentId;
    const QString charted = m_chartedStatistic;
    const std::optional<DatedPart> part = m_chart->isZoomed() ? m_chart->shownPart() : std::nullopt;
    runCyclesInTurn([this] { runCycle(std::nullopt); }); // on the instrument shown
    if (appState().currentInstrumentId != instrument)
        return; // a button pressed meanwhile chose another one
    if (!charted.isEmpty()) {
        state().selectedStatistic = charted;
        chartChosenStatistic();
    }
    if (part)
        m_chart->showPart(*part);
}

void MarketWindow::runCyclesInTurn(const std::function<void()>& cycle) {
    m_cycleRunning = true;
    // The cycle hides the grids for a moment, and a hidden grid loses the focus: it comes
    // back to where the user was (a key such as Ctrl+2 pressed in the statistics grid).
    const QPointer<QWidget> focused = QApplication::focusWidget();
    cycle();
    while (m_waitingButton) {
        const int waiting = *m_waitingButton;
        m_waitingButton.reset();
        runToolbarCycle(waiting);
    }
    m_cycleRunning = false;
    if (focused && isAncestorOf(focused) && focused->isVisible() && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);
}

void MarketWindow::runToolbarCycle(int index) {
    const auto instrument = toolbarInstrument(m_traits.kind, index);
    runCycle(instrument ? std::optional<qint16>(instrument->id) : std::nullopt);
}

void MarketWindow::runCycle(std::optional<qint16> instrumentId) {
    setMousePointer(Pointer::Busy);
    try {
        runRefreshCycle(*this, instrumentId, FailingStep::EndsCycle);
    } catch (const std::exception& error) {
        // The window stays as far as the cycle got; the message names the file or query.
        qWarning("%s: %s", qPrintable(objectName()), error.what());
    }
    tellInstrumentChosen();
    setMousePointer(Pointer::Default);
}

// The choice is kept as a field name without surrounding blanks, not as a column number.
void MarketWindow::storeChosenStatistic(int column) {
    state().selectedStatistic = m_statisticsGrid->columnDataField(column).trimmed();
}

void MarketWindow::chartChosenStatistic() {
    // Tells the shownChanged handler which column to mark while the drawing goes on. The guard
    // clears it on a normal return and on an exception, so that a later drawing is not taken for
    // this statistic.
    m_statisticBeingCharted = state().selectedStatistic;
    const auto charted = qScopeGuard([this] { m_statisticBeingCharted.clear(); });
    try {
        m_session->chartStatistic(appState().currentInstrumentId, *m_chart, QLocale(),
                                  windowStatisticChartHooks(this));
    } catch (const std::exception& error) {
        // Set only after a failure; on success the pointer stays as the session and its hooks left
        // it.
        setMousePointer(Pointer::Default);
        qWarning("%s: %s", qPrintable(objectName()), error.what());
    }
}

// rightButtonAction decides from the traits, the control and the button; this method just carries
// the decision out. The widget is the one to drag or the grid whose menu opens, and a menu action
// on anything but a DataGrid does nothing.
void MarketWindow::handleMouseUp(MarketControl control, QWidget* widget, Qt::MouseButton button) {
    switch (rightButtonAction(m_traits, control, button)) {
    case RightButtonAction::Drag:
        if (m_startDrag)
            m_startDrag(widget);
        break;
    case RightButtonAction::GridMenu:
        if (auto* grid = qobject_cast<DataGrid*>(widget))
            grid->popupMenu(QCursor::pos());
        break;
    case RightButtonAction::None:
        break;
    }
}

// Sees the events of the toolbar, its buttons, the stop-level frame and its panels. Events other
// than mouse releases go on to the base class untouched.
bool MarketWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant control = watched->property(kControlProperty);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (control.isValid() && widget) {
            // The toolbar's buttons stand for the toolbar itself.
            QWidget* target = qobject_cast<QToolButton*>(widget) ? m_toolbar : widget;
            handleMouseUp(static_cast<MarketControl>(control.toInt()), target,
                          static_cast<QMouseEvent*>(event)->button());
            // Each control has its own mouse-up: a release over a stop-level panel must
            // not reach the frame around it as well. The toolbar's buttons still need it.
            if (target != m_toolbar)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Unload: release what BindInstrumentData bound and clear the view. Never refused.
void MarketWindow::closeEvent(QCloseEvent* event) {
    // Exceptions are caught here because Qt does not support throwing through an event handler.
    // The view is reset only if the release returns true, and the event is accepted in either
    // case.
    try {
        if (m_session->releaseInstrumentData())
            resetView();
    } catch (const std::exception& error) {
        qWarning("%s: %s", qPrintable(objectName()), error.what());
    }
    event->accept();
}

} // namespace qrx
