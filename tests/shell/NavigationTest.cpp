// The main window's menus and toolbar on real windows, with market windows stood in for
// by a fake that records the calls the navigation makes on it.

#include "MainWindowProbe.h"
#include "ModalCloser.h"
#include "TempDir.h"
#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "market/MarketView.h"
#include "market/SignalBoardWindow.h"
#include "market/TrackRecordRequest.h"
#include "shell/AboutBox.h"
#include "shell/CommonDialog.h"
#include "shell/DesktopNotifier.h"
#include "shell/DownLoadWindow.h"
#include "shell/ForecastNews.h"
#include "shell/HelpViewer.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "shell/StartUpWindow.h"
#include "widgets/LegacyFonts.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <array>
#include <stdexcept>

namespace {

// Checks navigation from the user's side: a test triggers a menu item or toolbar button and then
// looks at the active child's object name, the current instrument id, the disabled view buttons
// and the pointer. Before a test function runs, init() builds a new main window with the start-up
// window in it and installs a factory that makes fakes instead of real market windows. The fakes
// append to this shared list, so it shows the order of closing, loading and refreshing across
// windows, which the final state alone can't show. Tests that care about a single command clear
// the list just before triggering it.
QStringList g_calls;
QString g_failing; ///< a refresh routine that throws

/// A market window that records every call of the navigation on it.
class FakeMarketWindow : public QWidget, public qrx::MarketView {
public:
    explicit FakeMarketWindow(qrx::MarketKind kind) {
        // The fake takes the object name that belongs to its kind, so activeName() and the log
        // lines both identify it, for example "load Nyse1".
        setObjectName(qrx::marketObjectName(kind));
        g_calls << QStringLiteral("load ") + objectName();
    }
    void activateView() override { record(QStringLiteral("activate")); }
    void resetView() override { record(QStringLiteral("resetView")); }
    void bindInstrumentData() override {
        // The id is read at the moment of the call, not passed in. "bind 16" therefore proves that
        // the navigation had stored the instrument before it asked the window to bind.
        record(QStringLiteral("bind %1").arg(qrx::appState().currentInstrumentId));
    }
    void plotNetProfit() override { record(QStringLiteral("plot")); }
    void showSignalPanel() override { record(QStringLiteral("signal")); }

protected:
    // Logging the close here gives the "unload" lines that the order checks rely on. Accepting the
    // event lets the close go ahead.
    void closeEvent(QCloseEvent* event) override {
        g_calls << QStringLiteral("unload ") + objectName();
        event->accept();
    }

private:
    void record(const QString& call) {
        // Every string starts with the empty string, so without the isEmpty() test an unset
        // g_failing would make each recorded call throw. The throw comes before the append, so a
        // failing routine leaves no line in g_calls.
        if (call.startsWith(g_failing) && !g_failing.isEmpty())
            throw std::runtime_error("failing on purpose");
        g_calls << call;
    }
};

QAction* menuItem(const qrx::MainWindow& window, const char* name) {
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    // A mistyped name ends the run with a clear message, so callers can trigger the result without
    // a null check.
    if (!action)
        qFatal("no menu item %s", name);
    return action;
}

} // namespace

class NavigationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qrx::registerLegacyFontSubstitutes(); }

    void init() {
        qrx::resetAppState();
        g_calls.clear();
        g_failing.clear();
        m_folder = std::make_unique<TempDir>();
        qrx::appState().appFolder = m_folder->path() + QLatin1Char('/');
        m_window = std::make_unique<qrx::MainWindow>();
        m_window->navigator().setMarketWindowFactory(
            [](qrx::MarketKind kind) -> QWidget* { return new FakeMarketWindow(kind); });
        m_window->navigator().showStartUpWindow();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("Main1"));
    }

    void cleanup() {
        m_window.reset();
        // Objects released with deleteLater() go only when their DeferredDelete event is
        // delivered. Sending these events now keeps leftovers of one window out of the next test,
        // and it happens before the folder is removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_folder.reset();
    }

    void menuBarHoldsSixMenusInOrder() {
        // By their accessible names: the captions as they show, without the access keys'
        // marks. The bar's entry and the open menu are named alike.
        QStringList menus;
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(m_window->menuBar());
        QCOMPARE(bar->childCount(), m_window->menuBar()->actions().size());
        for (int m = 0; m < bar->childCount(); ++m) {
            QMenu* menu = m_window->menuBar()->actions().at(m)->menu();
            QAccessibleInterface* open = QAccessible::queryAccessibleInterface(menu);
            const QString name = bar->child(m)->text(QAccessible::Name);
            QCOMPARE(open->text(QAccessible::Name), name);
            QStringList items;
            QCOMPARE(open->childCount(), menu->actions().size());
            for (int i = 0; i < open->childCount(); ++i)
                items << menu->actions().at(i)->objectName() + QLatin1Char('=') +
                             open->child(i)->text(QAccessible::Name);
            menus << menu->objectName() + QLatin1Char('=') + name + QLatin1Char(':') +
                         items.join(QLatin1Char(','));
            for (QAction* item : menu->actions())
                QVERIFY(item->shortcut().isEmpty());
        }
        QCOMPARE(menus,
                 QStringList({
                     "DownL=Download:Web=QUORAX Website",
                     "Currencies=Currencies:DEM=US$-DM,JPY=US$-JPY,GBP=GBP-US$,NZD=NZ$-US$,"
                     "CHF=US$-CHF,AUD=AU$-US$",
                     "Indices=Indices:SP500=S&P 500,DAX=DAX 40,FTSE=FTSE 100,AEX=AEX,"
                     "AORD=ALL Ordinaries,NZ40=NZ 40",
                     "NYSE=Stocks NYSE:mnuKO=KO,mnuMO=MO,mnuGE=GE,mnuIBM=IBM,mnuXon=XON,"
                     "mnuWMT=WMT",
                     "Nasdaq=Stocks Nasdaq:mnuORCL=ORCL,mnuCOMS=COMS,mnuCSCO=CSCO,mnuWCOM=WCOM,"
                     "mnuINTC=INTC,mnuMSFT=MSFT",
                     "Help=Help:QRXHELP=QUORAX Helpfile Contents,About=About",
                 }));
    }

    // The fourteen buttons as they are, then a separator and the signal board's button, a
    // separator and the track record's, which waits for an instrument to be chosen.
    void toolbarHoldsFourteenButtonsThenTheBoard() {
        qrx::MainToolbar* bar = m_window->toolbar();
        QCOMPARE(bar->objectName(), QStringLiteral("Toolbar1"));
        QCOMPARE(m_window->toolBarArea(bar), Qt::BottomToolBarArea);
        QCOMPARE(bar->actions().size(), 18);
        const QStringList expected{
            "", "Down Load|Down Load Information",
            "", "Currency Networks|US$-DM US$-JPY GBP-US$  NZD-US$ US$-CHF AUD-US$  ",
            "", "Index Networks|S&P500  DAX  FTSE100  NZ40  AEX  ALLORD.",
            "", "Stocks  NYSE|KO - MO - GE - IBM - XON - WMT",
            "", "Stocks Nasdaq|ORCL - COMS - CSCO - WCOM - INTC - MSFT",
            "", "Help Files|",
            "", "EXIT Program|Exit Program",
            "", "Signal Board|Signal Board (Ctrl+B)",
            "", "Track Record|Track Record of the instrument chosen last (Ctrl+T)"};
        for (int index = 1; index <= 18; ++index) {
            QAction* button = bar->button(index);
            QCOMPARE(bar->actions().at(index - 1), button);
            QCOMPARE(button->isSeparator(), index % 2 == 1);
            QCOMPARE(button->isEnabled(), index != qrx::MainToolbar::kTrackRecordButton);
            if (button->isSeparator())
                continue;
            auto* widget = qobject_cast<QToolButton*>(bar->widgetForAction(button));
            QVERIFY(widget);
            QVERIFY(!widget->icon().isNull());
            const QString tip = index == 12 ? QString() : button->toolTip();
            QCOMPARE(widget->text() + QLatin1Char('|') + tip, expected.at(index - 1));
        }
        // The Help Files button shows no tooltip, not even its caption.
        auto sendToolTip = [](QWidget* widget) {
            QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(widget, &tip);
        };
        m_window->show();
        QToolTip::hideText();
        sendToolTip(bar->widgetForAction(bar->button(12)));
        QVERIFY(!QToolTip::isVisible());
        sendToolTip(bar->widgetForAction(bar->button(2)));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Down Load Information"));
        QToolTip::hideText();
        // The designed height, or more where the captions need it.
        QVERIFY(bar->height() >= qRound(870 * bar->logicalDpiY() / 1440.0));
        for (int b = 2; b <= 16; b += 2) {
            QWidget* button = bar->widgetForAction(bar->button(b));
            QVERIFY(button->height() >= button->sizeHint().height());
        }
    }

    // Each item's window, view button and instrument id as the catalogue lists them,
    // written out here so that a wrong row of the program's catalogue fails.
    void everyInstrumentItemOpensItsWindowWithTheInstrument_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("id");
        // Each menu's items in their order, and the ids they choose.
        struct Menu {
            const char* window;
            int button;
            std::array<const char*, 6> items;
            std::array<int, 6> ids;
        };
        const Menu menus[] = {
            {"Cur", 4, {"DEM", "JPY", "GBP", "NZD", "CHF", "AUD"}, {1, 2, 3, 4, 12, 5}},
            {"Indx", 6, {"SP500", "DAX", "FTSE", "AEX", "AORD", "NZ40"}, {8, 6, 7, 10, 11, 9}},
            {"Nyse1",
             8,
             {"mnuKO", "mnuMO", "mnuGE", "mnuIBM", "mnuXon", "mnuWMT"},
             {13, 14, 15, 16, 17, 18}},
            {"Nasdaq1",
             10,
             {"mnuORCL", "mnuCOMS", "mnuCSCO", "mnuWCOM", "mnuINTC", "mnuMSFT"},
             {19, 20, 21, 22, 23, 24}},
        };
        for (const Menu& menu : menus)
            for (std::size_t i = 0; i < menu.items.size(); ++i)
                QTest::newRow(menu.items[i])
                    << QString::fromLatin1(menu.window) << menu.button << menu.ids[i];
    }

    void everyInstrumentItemOpensItsWindowWithTheInstrument() {
        QFETCH(QString, window);
        QFETCH(int, button);
        QFETCH(int, id);
        g_calls.clear();
        menuItem(*m_window, QTest::currentDataTag())->trigger();
        QCOMPARE(activeChildName(*m_window), window);
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(id));
        QCOMPARE(disabledViewButtons(*m_window), QStringList{QString::number(button)});
        // The window loaded, then the refresh cycle ran in order on it.
        QCOMPARE(g_calls, QStringList({"load " + window, "activate", "resetView",
                                       QStringLiteral("bind %1").arg(id), "plot", "signal"}));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(m_window->childArea()->subWindowList().size(), 1);
    }

    void usChfSelectsIdTwelveInTheCurrencyWindow() {
        menuItem(*m_window, "CHF")->trigger();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("Cur"));
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(12));
    }

    // KO and MO share the window Nyse1. Choosing the second doesn't reuse the open window: it is
    // closed first and a new one is made, and then the new id is in place.
    void sameWindowAgainUnloadsAndReloadsIt() {
        menuItem(*m_window, "mnuKO")->trigger();
        g_calls.clear();
        menuItem(*m_window, "mnuMO")->trigger();
        QCOMPARE(g_calls.mid(0, 2), QStringList({"unload Nyse1", "load Nyse1"}));
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(14));
    }

    // The bind step throws, yet the plot and signal steps must still run, the chosen id must stay
    // and the hourglass must be gone. An exception in one routine may not cut off the rest of the
    // cycle.
    void failingRoutineIsPassedOver() {
        g_failing = QStringLiteral("bind");
        menuItem(*m_window, "mnuIBM")->trigger();
        QVERIFY(!g_calls.contains(QStringLiteral("bind 16")));
        QCOMPARE(g_calls.mid(g_calls.size() - 2), QStringList({"plot", "signal"}));
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(16));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void withoutMarketWindowsTheCommandStillSetsButtonsAndPointer() {
        m_window->navigator().setMarketWindowFactory({});
        menuItem(*m_window, "DAX")->trigger();
        QCOMPARE(activeChildName(*m_window), QString());
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(6));
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"6"});
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void viewButtonOpensWindowWithoutSelection() {
        qrx::appState().currentInstrumentId = 3;
        m_window->toolbar()->button(8)->trigger();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("Nyse1"));
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(3));
        QVERIFY(!g_calls.contains(QStringLiteral("resetView")));
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"8"});
        // The window shown clears the pointer on activation; the fake doesn't, so the
        // hourglass set by the click is still the click's.
        qrx::appState().currentInstrumentId = 0;
    }

    void helpFilesButtonClosesChildAndStaysDisabled() {
        menuItem(*m_window, "mnuKO")->trigger();
        m_window->toolbar()->button(12)->trigger();
        QCOMPARE(activeChildName(*m_window), QString());
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"12"});
        QVERIFY(m_window->commonDialog()->viewer()->isVisible());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        menuItem(*m_window, "mnuORCL")->trigger();
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"10"});
    }

    void signalBoardFollowsTheOneChildRule() {
        qrx::MainToolbar* bar = m_window->toolbar();
        bar->button(qrx::MainToolbar::kSignalBoardButton)->trigger();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("SignalBoard"));
        QCOMPARE(m_window->childArea()->subWindowList().size(), 1);
        QCOMPARE(m_window->navigator().activeChild()->parentWidget()->windowTitle(),
                 QStringLiteral("Signal Board"));
        // None of the six is the board's: all enabled, the board's own disabled.
        QCOMPARE(disabledViewButtons(*m_window), QStringList());
        QVERIFY(!bar->isButtonEnabled(qrx::MainToolbar::kSignalBoardButton));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // Any other navigation command closes the board and enables its button.
        menuItem(*m_window, "mnuKO")->trigger();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("Nyse1"));
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"8"});
        QVERIFY(bar->isButtonEnabled(qrx::MainToolbar::kSignalBoardButton));

        // Ctrl+B, from anywhere in the main window.
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        g_calls.clear();
        QTest::keyClick(m_window.get(), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(activeChildName(*m_window), QStringLiteral("SignalBoard"));
        QCOMPARE(g_calls, QStringList{"unload Nyse1"});
        QCOMPARE(disabledViewButtons(*m_window), QStringList());

        bar->button(12)->trigger();
        QCOMPARE(activeChildName(*m_window), QString());
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"12"});
        QVERIFY(bar->isButtonEnabled(qrx::MainToolbar::kSignalBoardButton));
    }

    // Enter on a row runs that instrument's menu command: the board closes, its window
    // opens with the instrument, and the buttons follow as after the menu item.
    void enterOnTheBoardOpensTheInstrumentAsItsMenuItemDoes() {
        m_window->navigator().openSignalBoard();
        auto* board = qobject_cast<qrx::SignalBoardWindow*>(m_window->navigator().activeChild());
        QVERIFY(board);
        board->setCurrentInstrument(12);
        g_calls.clear();
        QTest::keyClick(board->view(), Qt::Key_Return);
        QTRY_COMPARE(activeChildName(*m_window), QStringLiteral("Cur"));
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(12));
        QCOMPARE(g_calls.mid(g_calls.size() - 4),
                 QStringList({"resetView", "bind 12", "plot", "signal"}));
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"4"});
        QVERIFY(m_window->toolbar()->isButtonEnabled(qrx::MainToolbar::kSignalBoardButton));
        QCOMPARE(m_window->childArea()->subWindowList().size(), 1);
    }

    // Keys typed ahead reach the board before the first choice has run (two Enters, key
    // repeat, Enter then a view button's key): each command runs whole, one after the
    // other, and a choice whose board has closed meanwhile goes with it.
    void boardChoicesNeverRunInsideAnotherCommand_data() {
        QTest::addColumn<QList<int>>("keys"); // Enter on an instrument's row; 0: Ctrl+Shift+C
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<int>("chosen"); // the current instrument after them
        QTest::newRow("Enter twice on a row")
            << QList<int>{12, 12} << "Cur" << QStringList{"4"} << 12;
        QTest::newRow("Enter on two rows")
            << QList<int>{16, 12} << "Nyse1" << QStringList{"8"} << 16;
        QTest::newRow("Enter, then Ctrl+Shift+C")
            << QList<int>{16, 0} << "Cur" << QStringList{"4"} << 0;
    }

    void boardChoicesNeverRunInsideAnotherCommand() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, opens);
        QFETCH(QStringList, disabled);
        QFETCH(int, chosen);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->navigator().openSignalBoard();
        auto* board = qobject_cast<qrx::SignalBoardWindow*>(m_window->navigator().activeChild());
        QVERIFY(board);
        g_calls.clear();
        for (int id : keys) {
            if (id == 0) {
                QTest::keyClick(m_window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
                continue;
            }
            board->setCurrentInstrument(qint16(id));
            QTest::keyClick(board->view(), Qt::Key_Return);
        }
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(activeChildName(*m_window), opens);
        QCOMPARE(m_window->childArea()->subWindowList().size(), 1);
        QCOMPARE(g_calls.filter(QStringLiteral("load ")).size(), 1);
        QCOMPARE(disabledViewButtons(*m_window), disabled);
        QVERIFY(m_window->toolbar()->isButtonEnabled(qrx::MainToolbar::kSignalBoardButton));
        QCOMPARE(qrx::appState().currentInstrumentId, qint16(chosen));
    }

    // A request from outside any command that arrives while one runs, or while a modal
    // window is open: a choice on the board and a track record asked for are dropped, the
    // notification's "show" is held until it may run; none opens a second window or
    // replaces the window under the notice.
    void requestsDuringACommandAreDroppedOrHeld_data() {
        QTest::addColumn<QString>("request"); // board choice, track record, notification
        QTest::addColumn<QString>("during");  // command (a menu item), modal (a dialog)
        QTest::addColumn<QString>("shownFirst");
        QTest::addColumn<QString>("shownAfter");
        for (const char* request : {"board choice", "track record"}) {
            QTest::addRow("%s in a command", request) << request << "command"
                                                      << "SignalBoard"
                                                      << "Nyse1";
            QTest::addRow("%s in a modal window", request) << request << "modal"
                                                           << "SignalBoard"
                                                           << "SignalBoard";
        }
        QTest::newRow("notification in a command") << "notification"
                                                   << "command"
                                                   << "Main1"
                                                   << "SignalBoard";
        QTest::newRow("notification in a modal window") << "notification"
                                                        << "modal"
                                                        << "Nyse1"
                                                        << "SignalBoard";
    }

    void requestsDuringACommandAreDroppedOrHeld() {
        QFETCH(QString, request);
        QFETCH(QString, during);
        QFETCH(QString, shownFirst);
        QFETCH(QString, shownAfter);
        qrx::Navigator& navigator = m_window->navigator();
        m_window->forecastNews().setNotifier(std::make_unique<qrx::DesktopNotifier>(QString()));
        if (shownFirst == QLatin1String("SignalBoard"))
            navigator.openSignalBoard();
        else if (shownFirst == QLatin1String("Nyse1"))
            menuItem(*m_window, "mnuKO")->trigger();
        QCOMPARE(activeChildName(*m_window), shownFirst);

        // Posted now, so that it arrives within the command's or the dialog's own pass
        // through events.
        if (request == QLatin1String("board choice")) {
            emit navigator.signalBoard()->instrumentChosen(12);
        } else if (request == QLatin1String("track record")) {
            qrx::requestTrackRecord(12);
        } else {
            qrx::DesktopNotifier* notifier = &m_window->forecastNews().notifier();
            QMetaObject::invokeMethod(
                notifier, [notifier] { emit notifier->defaultActionInvoked(); },
                Qt::QueuedConnection);
        }
        if (during == QLatin1String("command")) {
            menuItem(*m_window, "mnuKO")->trigger();
        } else {
            QDialog notice(m_window.get());
            QMetaObject::invokeMethod(&notice, &QDialog::accept, Qt::QueuedConnection);
            notice.exec();
        }
        QCOMPARE(m_window->childArea()->subWindowList().size(), 1);

        QTest::qWait(150); // a request held looks again every 50 ms
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(activeChildName(*m_window), shownAfter);
        QCOMPARE(m_window->childArea()->subWindowList().size(), 1);
    }

    void helpItemLeavesChildAndButtonsAlone() {
        menuItem(*m_window, "GBP")->trigger();
        menuItem(*m_window, "QRXHELP")->trigger();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("Cur"));
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"4"});
        QCOMPARE(m_window->commonDialog()->helpFile(), qrx::appState().appFolder + "QUORAX.hlp");
        QCOMPARE(m_window->commonDialog()->helpCommand(), 3);
    }

    void missingHelpFileIsReportedByTheViewer() {
        menuItem(*m_window, "QRXHELP")->trigger();
        qrx::HelpViewer* viewer = m_window->commonDialog()->viewer();
        QVERIFY(viewer && viewer->isVisible());
        const QString text = viewer->browser()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("can't be opened")), qPrintable(text));
        QVERIFY(text.contains(qrx::helpFilePath()));
        QCOMPARE(activeChildName(*m_window), QStringLiteral("Main1"));
        QCOMPARE(disabledViewButtons(*m_window), QStringList());
    }

    void helpFileIsShownAtItsContents() {
        // Copies the real help file to the place where the program looks for it, before the click
        // that opens it.
        QFile::copy(QStringLiteral(QRX_HELP_SOURCE), qrx::helpFilePath());
        m_window->toolbar()->button(12)->trigger();
        const QString text = m_window->commonDialog()->viewer()->browser()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Contents")), qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("Updating the forecast file")));
    }

    void webItemShowsDownloadAndOkBringsBackStartUpWindow() {
        menuItem(*m_window, "Web")->trigger();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("DownLoad"));
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"2"});
        auto* download = m_window->findChild<qrx::DownLoadWindow*>(QStringLiteral("DownLoad"));
        QCOMPARE(download->parentWidget()->windowTitle(),
                 QStringLiteral("Down Load from QUORAX Website"));

        // Web again: the open window closes (button 2 enabled) and opens afresh.
        int enabledByClose = 0;
        connect(m_window->toolbar()->button(2), &QAction::changed, this, [&] {
            if (m_window->toolbar()->isButtonEnabled(2))
                ++enabledByClose;
        });
        menuItem(*m_window, "Web")->trigger();
        QCOMPARE(enabledByClose, 1);
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"2"});
        QCOMPARE(m_window->childArea()->subWindowList().size(), 1);

        auto* current = qobject_cast<qrx::DownLoadWindow*>(m_window->navigator().activeChild());
        QVERIFY(current);
        current->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        QCOMPARE(activeChildName(*m_window), QStringLiteral("Main1"));
        QCOMPARE(disabledViewButtons(*m_window), QStringList());
    }

    void downloadTextsAndPlace() {
        m_window->show();
        m_window->toolbar()->button(2)->trigger();
        auto* download = qobject_cast<qrx::DownLoadWindow*>(m_window->navigator().activeChild());
        QVERIFY(download);
        QCOMPARE(download->findChild<QLabel*>(QStringLiteral("SSPanel1"))->text(),
                 QStringLiteral("4 Easy Steps for Connection to Download."));
        QCOMPARE(download->findChild<QLabel*>(QStringLiteral("SSPanel2(0)"))->text(),
                 QStringLiteral("1. Open Your Internet Connection And Use Your Browser. "));
        QVERIFY(download->findChild<QLabel*>(QStringLiteral("SSPanel2(1)"))
                    ->text()
                    .startsWith(QStringLiteral("2. Connect to http://quorax.example")));
        QCOMPARE(download->findChild<QLabel*>(QStringLiteral("SSPanel2(2)"))->text(),
                 QStringLiteral("3. Go to the Download Area 'Download QRX.NTW'."));
        QVERIFY(download->findChild<QLabel*>(QStringLiteral("SSPanel2(3)"))
                    ->text()
                    .startsWith(QStringLiteral(
                        "4. Download the newest File named ' QRXmmddyy.ZIP ' where")));
        QWidget* frame = download->parentWidget();
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // The frame is centred across the screen and its middle sits at a third of the height. On
        // a 1920 x 1080 screen a 400 x 300 frame would be placed at 960 - 200 = 760 and 360 - 150
        // = 210.
        QCOMPARE(frame->pos(), QPoint(screen.width() / 2 - frame->width() / 2,
                                      screen.height() / 3 - frame->height() / 2));
        // A navigation command closes it and enables its button before disabling its own.
        menuItem(*m_window, "AEX")->trigger();
        QCOMPARE(disabledViewButtons(*m_window), QStringList{"6"});
    }

    void aboutBoxIsModelessAndSingle() {
        menuItem(*m_window, "About")->trigger();
        menuItem(*m_window, "About")->trigger();
        const auto boxes = m_window->findChildren<qrx::AboutBox*>();
        // Two commands were given, so a count of 1 shows that the second reused the open box.
        QCOMPARE(boxes.size(), 1);
        qrx::AboutBox* box = boxes.first();
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->objectName(), QStringLiteral("About1"));
        QCOMPARE(box->windowTitle(), QStringLiteral(" "));
        QCOMPARE(box->findChild<QLabel*>("Label1")->text(),
                 QStringLiteral("Artificial Neural Network"));
        QCOMPARE(box->findChild<QLabel*>("Label2")->text(),
                 QStringLiteral("Financial Forecasting Systems"));
        QCOMPARE(qrx::AboutBox::contactLines().size(), 17);
        // A contact line may hold an "@" only if it ends in ".example", which keeps real mail
        // addresses out of the box.
        for (const QString& line : qrx::AboutBox::contactLines())
            QVERIFY2(!line.contains(QLatin1Char('@')) || line.endsWith(QStringLiteral(".example")),
                     qPrintable(line));
        // Closing by the window system is refused; the OK button closes it.
        box->close();
        QVERIFY(box->isVisible());
        // A QPointer turns null when its object is destroyed, which tells a deleted box from one
        // that is merely hidden.
        QPointer<qrx::AboutBox> guard(box);
        box->findChild<QPushButton*>(QStringLiteral("Command3D1"))->click();
        QVERIFY(!box->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        menuItem(*m_window, "About")->trigger();
        QCOMPARE(m_window->findChildren<qrx::AboutBox*>().size(), 1);
    }

    void exitProgramEndsAtOnce() {
        menuItem(*m_window, "mnuKO")->trigger();
        g_calls.clear();
        // The optional tells "never called" from "called with status 0", which a plain int
        // starting at 0 could not do.
        std::optional<int> status;
        // The handler records the status instead of ending the process, so the test can go on. The
        // previous one is put back right after the click, because this lambda refers to a local
        // variable.
        auto previous = qrx::setProgramEndHandler([&](int s) { status = s; });
        m_window->toolbar()->button(14)->trigger();
        qrx::setProgramEndHandler(previous);
        QCOMPARE(status, std::optional<int>(0));
        // Like every click, it first closes the active child; nothing runs after that.
        QCOMPARE(g_calls, QStringList{"unload Nyse1"});
    }

private:
    // Members are destroyed in reverse order, so the window goes before the folder it uses, the
    // same order as in cleanup().
    std::unique_ptr<TempDir> m_folder;
    std::unique_ptr<qrx::MainWindow> m_window;
};

QTEST_MAIN(NavigationTest)
#include "NavigationTest.moc"
