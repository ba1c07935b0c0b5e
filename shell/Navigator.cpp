#include "shell/Navigator.h"

#include "core/AppState.h"
#include "market/ForecastFollower.h"
#include "market/SignalBoardWindow.h"
#include "market/TrackRecordRequest.h"
#include "market/TrackRecordWindow.h"
#include "marketsession/RefreshCycle.h"
#include "shell/Attempt.h"
#include "shell/CommonDialog.h"
#include "shell/DownLoadWindow.h"
#include "shell/ForecastStartUp.h"
#include "shell/MainToolbar.h"
#include "shell/ProgramEnd.h"
#include "shell/StartUpWindow.h"
#include "widgets/MousePointer.h"
#include "widgets/PendingEvents.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <stdexcept>
#include <utility>

namespace qrx {

namespace {

constexpr int kDownloadButton = 2;
constexpr int kHelpButton = 12;
constexpr int kExitButton = 14;

std::optional<MarketKind> marketOfButton(int index) {
    for (MarketKind kind : kMarketWindows) {
        if (groupButton(kind) == index)
            return kind;
    }
    return std::nullopt;
}

// The market window a menu command has shown, looked up again for every routine: pending
// events run inside the cycle may close it, and then each later routine fails (and is
// passed over) rather than reach a window that is gone.
class ShownMarketView : public RefreshCycleSteps {
public:
    explicit ShownMarketView(QPointer<QWidget> window) : m_window(std::move(window)) {}

    void resetView() override { view().resetView(); }
    void bindInstrumentData() override { view().bindInstrumentData(); }
    void plotNetProfit() override { view().plotNetProfit(); }
    void showSignalPanel() override { view().showSignalPanel(); }

private:
    // The cast gives null for a window that was never shown, for one deleted since, and for a
    // widget that is no MarketView. All three end in the same exception.
    MarketView& view() const {
        auto* view = dynamic_cast<MarketView*>(m_window.data());
        if (!view)
            throw std::runtime_error("no market window is open");
        return *view;
    }

    QPointer<QWidget> m_window;
};

} // namespace

Navigator::Navigator(QWidget* mainWindow, QMdiArea* childArea, MainToolbar* toolbar,
                     CommonDialog* commonDialog)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_area(childArea), m_toolbar(toolbar),
      m_commonDialog(commonDialog) {
    connect(m_area, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (!sub)
            return;
        if (auto* view = dynamic_cast<MarketView*>(sub->widget()))
            attemptStep([view] { view->activateView(); });
    });
    setTrackRecordHandler([this](qint16 id) { openTrackRecordOf(id); });
    setInstrumentChosenHandler([this] { enableTrackRecordButton(); });
}

void Navigator::setMarketWindowFactory(MarketWindowFactory factory) {
    m_marketFactory = std::move(factory);
}

void Navigator::openInstrumentWindow(MarketKind window, qint16 groupButtonIndex,
                                     qint16 instrumentId) {
    const QScopedValueRollback running(m_commandsRunning, m_commandsRunning + 1);
    QPointer<QWidget> shown;
    attemptStep([] { setMousePointer(Pointer::Busy); });
    attemptStep([this] { closeActiveChild(); });
    attemptStep([&] { m_toolbar->setButtonEnabled(groupButtonIndex, false); });
    attemptStep([] { runPendingEventsOnce(); });
    attemptStep([&] { shown = showMarketWindow(window); });
    attemptStep([&] { enableViewButtonsBut(groupButtonIndex); });
    ShownMarketView view(shown);
    runRefreshCycle(view, instrumentId, FailingStep::IsSkipped,
                    [] { setMousePointer(Pointer::Busy); });
    attemptStep([this] { enableTrackRecordButton(); });
    attemptStep([] { setMousePointer(Pointer::Default); });
}

void Navigator::toolbarClicked(int index) {
    const QScopedValueRollback running(m_commandsRunning, m_commandsRunning + 1);
    attemptStep([] { setMousePointer(Pointer::Busy); });
    attemptStep([this] { closeActiveChild(); });
    if (index == kExitButton) {
        // At once: beyond the active child closed above, no window's close handling runs.
        endProgramNow(kExitProgramStatus);
        return;
    }
    try {
        runToolbarView(index);
    } catch (const std::exception& error) {
        // A view that can't be shown ends the click there; the hourglass must not stay.
        qWarning("toolbar button %d: %s", index, error.what());
        setMousePointer(Pointer::Default);
    }
}

void Navigator::runToolbarView(int index) {
    // Neither the help nor the board nor the track record is a window whose showing sets
    // the normal pointer.
    if (index == kHelpButton || index == MainToolbar::kSignalBoardButton ||
        index == MainToolbar::kTrackRecordButton) {
        const qint16 record = std::exchange(m_recordInstrument, 0);
        m_toolbar->setButtonEnabled(index, false);
        runPendingEventsOnce();
        if (index == kHelpButton)
            openHelpFile();
        else if (index == MainToolbar::kSignalBoardButton)
            showSignalBoard();
        else
            showTrackRecord(record ? record : appState().currentInstrumentId);
        enableViewButtonsBut(index);
        setMousePointer(Pointer::Default);
        return;
    }
    const auto market = marketOfButton(index);
    if (index != kDownloadButton && !market)
        return;
    m_toolbar->setButtonEnabled(index, false);
    runPendingEventsOnce();
    if (market)
        showMarketWindow(*market);
    else
        showDownload();
    enableViewButtonsBut(index);
}

void Navigator::openDownloadFromMenu() {
    const QScopedValueRollback running(m_commandsRunning, m_commandsRunning + 1);
    attemptStep([this] { closeActiveChild(); });
    attemptStep([this] { m_toolbar->setButtonEnabled(kDownloadButton, false); });
    attemptStep([] { runPendingEventsOnce(); });
    attemptStep([this] { showDownload(); });
    attemptStep([this] { enableViewButtonsBut(kDownloadButton); });
    attemptStep([] { setMousePointer(Pointer::Default); });
}

bool Navigator::mayRunRequestNow() const {
    return m_commandsRunning == 0 && !refreshCycleRunning() && !nestedEventPassRunning() &&
           !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

void Navigator::chooseOnBoard(const QPointer<QWidget>& board, qint16 instrumentId) {
    // A command that ran first closed the board, the choice with it.
    if (!mayRunRequestNow() || !board || activeChild() != board)
        return;
    if (const auto instrument = instrumentById(instrumentId))
        openInstrumentWindow(instrument->window,
                             static_cast<qint16>(groupButton(instrument->window)), instrumentId);
}

void Navigator::openSignalBoard() {
    toolbarClicked(MainToolbar::kSignalBoardButton);
}

void Navigator::openTrackRecordOf(qint16 id) {
    if (!instrumentById(id) || !mayRunRequestNow())
        return;
    m_recordInstrument = id;
    toolbarClicked(MainToolbar::kTrackRecordButton);
}

void Navigator::showTrackRecord(qint16 id) {
    if (!instrumentById(id))
        throw std::runtime_error("no instrument has been chosen");
    // The record reads the instrument's rows, which the start-up left unread.
    if (!ForecastStartUp::readRestOfForecast())
        throw std::runtime_error("the forecast file is damaged");
    addChild(new TrackRecordWindow(id),
             Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void Navigator::enableTrackRecordButton() {
    const bool open = qobject_cast<TrackRecordWindow*>(activeChild()) != nullptr;
    m_toolbar->setButtonEnabled(MainToolbar::kTrackRecordButton,
                                appState().currentInstrumentId != 0 && !open);
}

SignalBoardWindow* Navigator::signalBoard() const {
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (auto* board = qobject_cast<SignalBoardWindow*>(sub->widget()))
            return board;
    return nullptr;
}

void Navigator::openHelpFile() {
    // File and command are settings of the dialog, so both must be in place before showHelp uses
    // them.
    m_commonDialog->setHelpFile(helpFilePath());
    m_commonDialog->setHelpCommand(CommonDialog::kHelpContents);
    m_commonDialog->showHelp();
}

StartUpWindow* Navigator::showStartUpWindow() {
    auto* window = new StartUpWindow(m_mainWindow);
    addChild(window, Qt::FramelessWindowHint);
    // Runs after addChild, so the window is already framed and shown when its load begins.
    window->load();
    return window;
}

QWidget* Navigator::activeChild() const {
    QMdiSubWindow* sub = m_area->currentSubWindow();
    if (!sub) {
        // Without focus in the application there is no current one; the one open child
        // is still the active child of the main window.
        for (QMdiSubWindow* candidate : m_area->subWindowList()) {
            // There is no break, so if several children are visible the last one in the list is
            // taken. If none is visible the result is nullptr.
            if (candidate->isVisible())
                sub = candidate;
        }
    }
    return sub ? sub->widget() : nullptr;
}

void Navigator::closeActiveChild() {
    if (QWidget* child = activeChild())
        closeChildWindow(child);
}

void Navigator::followForecast() {
    const QScopedValueRollback running(m_commandsRunning, m_commandsRunning + 1);
    // A window's refresh cycle runs pending events, which may close any window.
    QList<QPointer<QWidget>> children;
    for (QMdiSubWindow* sub : m_area->subWindowList())
        children << sub->widget();
    for (const QPointer<QWidget>& child : children)
        if (auto* view = dynamic_cast<ForecastFollower*>(child.data()))
            attemptStep([view] { view->followForecast(); });
}

void Navigator::followNewDay() {
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (auto* view = dynamic_cast<ForecastFollower*>(sub->widget()))
            view->followNewDay();
}

QMdiSubWindow* Navigator::addChild(QWidget* widget, Qt::WindowFlags flags) {
    auto* sub = new QMdiSubWindow(nullptr, flags);
    sub->setObjectName(widget->objectName() + QStringLiteral("Frame"));
    // The frame takes ownership of the widget, and closing the frame deletes both. Whoever keeps a
    // pointer to the widget while events run needs a QPointer.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(widget);
    sub->setWindowTitle(widget->windowTitle());
    m_area->addSubWindow(sub);
    // Showing a child shows its frame too.
    if (!m_mainWindow->isVisible())
        m_mainWindow->show();
    sub->show();
    m_area->setActiveSubWindow(sub);
    return sub;
}

void Navigator::showDownload() {
    auto* window = new DownLoadWindow;
    // Connected before the window is shown and loaded, so that no signal from those steps is
    // missed. The setting is attempted on its own, so an exception doesn't escape into the
    // window's closing.
    connect(window, &DownLoadWindow::closed, this, [this] {
        attemptStep([this] { m_toolbar->setButtonEnabled(kDownloadButton, true); });
    });
    connect(window, &DownLoadWindow::okPressed, this, [this] { showStartUpWindow(); });
    QMdiSubWindow* sub =
        addChild(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->adjustSize();
    // Fixes the frame at the size that fits its content, so the user can't resize it.
    sub->setFixedSize(sub->size());
    window->load();
}

// The factory and the forecast data are checked before a window is made, so a failure there leaves
// nothing to clean up. The returned window belongs to its frame.
QWidget* Navigator::showMarketWindow(MarketKind kind) {
    if (!m_marketFactory)
        throw std::runtime_error("no market window is available");
    // The start-up read only what it needed; the window needs the rest.
    if (!ForecastStartUp::readRestOfForecast())
        throw std::runtime_error("the forecast file is damaged");
    QWidget* window = m_marketFactory(kind);
    if (!window)
        throw std::runtime_error("the market window could not be created");
    // CustomizeWindowHint drops the default decorations and WindowTitleHint brings back only the
    // title bar, so the window has no close, minimise or maximise button.
    addChild(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    return window;
}

void Navigator::showSignalBoard() {
    // The board reads every instrument's rows, which the start-up left unread.
    if (!ForecastStartUp::readRestOfForecast())
        throw std::runtime_error("the forecast file is damaged");
    auto* board = new SignalBoardWindow;
    // Queued: the command closes the board, which must not go while its key press runs.
    connect(
        board, &SignalBoardWindow::instrumentChosen, this,
        [this, chosenOn = QPointer<QWidget>(board)](qint16 id) { chooseOnBoard(chosenOn, id); },
        Qt::QueuedConnection);
    addChild(board, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    emit signalBoardShown(board);
}

void Navigator::enableViewButtonsBut(int opened) {
    for (int button : MainToolbar::kViewButtons)
        if (button != opened)
            m_toolbar->setButtonEnabled(button, true);
    if (opened != MainToolbar::kSignalBoardButton)
        m_toolbar->setButtonEnabled(MainToolbar::kSignalBoardButton, true);
    if (opened != MainToolbar::kTrackRecordButton)
        enableTrackRecordButton();
}

} // namespace qrx
