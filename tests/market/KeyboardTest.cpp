// Every command from the keyboard alone, on the real windows: keys go where the focus is
// (or to the open menu), as a user's would; no mouse event is sent.

#include "MainWindowProbe.h"
#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "market/SignalBoardWindow.h"
#include "shell/AboutBox.h"
#include "shell/CommonDialog.h"
#include "shell/HelpViewer.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "support/MarketForecastFile.h"
#include "widgets/ButtonRow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFocusFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <optional>

using namespace qrx;

namespace {

// The menus' access keys, left to right, and their items' keys, top to bottom: the key map
// that the help page lists.
struct MenuKeys {
    char menu;
    const char* items;
};
constexpr MenuKeys kMenuKeys[] = {
    {'D', "W"}, {'C', "DJGNCA"}, {'I', "SDFAON"}, {'N', "KMGIXW"}, {'A', "OCSWIM"}, {'H', "HA"},
};

// The toolbar's buttons and their shortcuts.
struct ButtonKey {
    int button;
    const char* key;
    const char* opens; ///< the child window it opens
};
constexpr ButtonKey kViewKeys[] = {
    {2, "Ctrl+Shift+D", "DownLoad"}, {4, "Ctrl+Shift+C", "Cur"},      {6, "Ctrl+Shift+I", "Indx"},
    {8, "Ctrl+Shift+N", "Nyse1"},    {10, "Ctrl+Shift+A", "Nasdaq1"},
};

Qt::Key letterKey(char letter) {
    return Qt::Key(Qt::Key_A + (QChar(QLatin1Char(letter)).toUpper().unicode() - 'A'));
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { resetAppState(); }

    void f10OpensTheFirstMenuAndTheArrowsGoOn();
    void accessKeysReachEveryCommandOfEveryMenu();
    void viewShortcutsRunTheirButtonsOnlyWhileEnabled_data();
    void viewShortcutsRunTheirButtonsOnlyWhileEnabled();
    void f1OpensTheHelpAsTheHelpFilesButton();
    void ctrlQEndsTheProgramAsTheExitButton();
    void tabSpaceAndArrowsChooseTheInstrument();
    void tabGoesThroughThePartsInOrder();
    void aChoiceFromTheMenusOrTheBoardFocusesItsButton();
    void ctrlNumberChoosesByTheButtonsPlace_data();
    void ctrlNumberChoosesByTheButtonsPlace();
    void helpPageListsEveryKey();

private:
    /// Presses a key where a user's key press goes: the open menu, else the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void press(const char* sequence);
    void activateMainWindow();
    void activate(QWidget* window);

    MainWindowOnOneFile m_main;
};

void KeyboardTest::initTestCase() {
    writeMarketForecastFile(m_main.filePath(), 8);
    m_main.readFile();
}

void KeyboardTest::init() {
    m_main.startWindow();
    activateMainWindow();
}

void KeyboardTest::cleanup() {
    m_main.closeWindow();
}

void KeyboardTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The offscreen platform makes an open menu the active window and does not give the
    // activation back when it closes, as a desktop does.
    QWidget* active = QApplication::activeWindow();
    if (!QApplication::activePopupWidget() && active && !active->isVisible())
        activateMainWindow();
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QVERIFY2(target, "no window takes the key");
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void KeyboardTest::press(const char* sequence) {
    const QKeyCombination key = QKeySequence(QLatin1String(sequence))[0];
    press(key.key(), key.keyboardModifiers());
}

// What the window system does when the user comes back to the main window (Alt+Tab).
void KeyboardTest::activateMainWindow() {
    m_main.window->show();
    activate(m_main.window.get());
}

void KeyboardTest::activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

void KeyboardTest::f10OpensTheFirstMenuAndTheArrowsGoOn() {
    press(Qt::Key_F10);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(open);
    QCOMPARE(open->objectName(), QStringLiteral("DownL"));
    // On to Currencies, its fifth item (US$-CHF), chosen.
    press(Qt::Key_Right);
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("Currencies"));
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(activeMarketWindow(*m_main.window));
    QCOMPARE(activeChildName(*m_main.window), QStringLiteral("Cur"));
    QCOMPARE(appState().currentInstrumentId, qint16(12));
    // Escape closes the menu that F10 opened and leaves everything as it was.
    press(Qt::Key_F10);
    QVERIFY(QApplication::activePopupWidget());
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(appState().currentInstrumentId, qint16(12));
}

void KeyboardTest::accessKeysReachEveryCommandOfEveryMenu() {
    const QList<QAction*> menus = m_main.window->menuBar()->actions();
    QCOMPARE(menus.size(), int(std::size(kMenuKeys)));
    for (int m = 0; m < menus.size(); ++m) {
        QMenu* menu = menus.at(m)->menu();
        const QByteArray items(kMenuKeys[m].items);
        QCOMPARE(menu->actions().size(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QAction* item = menu->actions().at(i);
            const QByteArray what =
                menu->objectName().toLatin1() + '/' + item->objectName().toLatin1();
            bool triggered = false;
            const auto connection =
                connect(item, &QAction::triggered, this, [&triggered] { triggered = true; });
            press(letterKey(kMenuKeys[m].menu), Qt::AltModifier);
            QVERIFY2(QApplication::activePopupWidget() == menu, what.constData());
            press(letterKey(items.at(i)));
            disconnect(connection);
            QVERIFY2(triggered, what.constData());
            QVERIFY2(!QApplication::activePopupWidget(), what.constData());

            const QString name = item->objectName();
            if (name == QLatin1String("Web")) {
                QCOMPARE(activeChildName(*m_main.window), QStringLiteral("DownLoad"));
            } else if (name == QLatin1String("QRXHELP")) {
                QVERIFY(m_main.window->commonDialog()->viewer()->isVisible());
                m_main.window->commonDialog()->viewer()->close();
                activateMainWindow();
            } else if (name == QLatin1String("About")) {
                QPointer<AboutBox> about = m_main.window->aboutBox();
                QVERIFY(about && about->isVisible());
                activate(about.data()); // shown modeless, the box takes the keys
                press(Qt::Key_Escape);  // the box's own key for OK
                QTRY_VERIFY(!about || !about->isVisible());
                activateMainWindow();
            } else {
                const auto instrument = std::find_if(
                    instruments().begin(), instruments().end(),
                    [&](const Instrument& i) { return name == QLatin1String(i.menuName); });
                QVERIFY(instrument != instruments().end());
                QVERIFY2(activeMarketWindow(*m_main.window), what.constData());
                QCOMPARE(activeChildName(*m_main.window), marketObjectName(instrument->window));
                QCOMPARE(appState().currentInstrumentId, instrument->id);
            }
        }
    }
}

void KeyboardTest::viewShortcutsRunTheirButtonsOnlyWhileEnabled_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("opens");
    for (const ButtonKey& view : kViewKeys)
        QTest::newRow(view.key) << view.button << QString::fromLatin1(view.key)
                                << QString::fromLatin1(view.opens);
}

void KeyboardTest::viewShortcutsRunTheirButtonsOnlyWhileEnabled() {
    QFETCH(int, button);
    QFETCH(QString, key);
    QFETCH(QString, opens);
    QCOMPARE(m_main.window->toolbar()->button(button)->shortcut(), QKeySequence(key));
    appState().currentInstrumentId = 7;
    press(key.toLatin1().constData());
    QPointer<QWidget> shown = m_main.window->navigator().activeChild();
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), opens);
    QCOMPARE(disabledViewButtons(*m_main.window), QStringList{QString::number(button)});
    QCOMPARE(appState().currentInstrumentId, qint16(7)); // as the button: no instrument chosen
    if (auto* market = qobject_cast<MarketWindow*>(shown.data()))
        QVERIFY(market->prompt()->isVisible());

    // While its button is disabled the key does nothing: the window stays, not reloaded.
    press(key.toLatin1().constData());
    QCOMPARE(m_main.window->navigator().activeChild(), shown.data());
    QCOMPARE(disabledViewButtons(*m_main.window), QStringList{QString::number(button)});
}

void KeyboardTest::f1OpensTheHelpAsTheHelpFilesButton() {
    press("Ctrl+Shift+C");
    QVERIFY(activeMarketWindow(*m_main.window));
    press(Qt::Key_F1);
    HelpViewer* viewer = m_main.window->commonDialog()->viewer();
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(m_main.window->commonDialog()->helpFile(), appState().appFolder + "QUORAX.hlp");
    QCOMPARE(m_main.window->commonDialog()->helpCommand(), CommonDialog::kHelpContents);
    // As the Help Files button: the child closed, its button disabled until the next
    // navigation command, so F1 again does nothing.
    QCOMPARE(activeChildName(*m_main.window), QString());
    QCOMPARE(disabledViewButtons(*m_main.window), QStringList{"12"});
    viewer->close();
    activateMainWindow();
    press(Qt::Key_F1);
    QVERIFY(!viewer->isVisible());
    press("Ctrl+Shift+D");
    press(Qt::Key_F1);
    QVERIFY(viewer->isVisible());
}

void KeyboardTest::ctrlQEndsTheProgramAsTheExitButton() {
    press(Qt::Key_N, Qt::AltModifier);
    press(Qt::Key_K);
    QPointer<MarketWindow> market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    std::optional<int> status;
    auto previous = setProgramEndHandler([&](int s) { status = s; });
    press("Ctrl+Q");
    setProgramEndHandler(previous);
    QCOMPARE(status, std::optional<int>(kExitProgramStatus));
    QVERIFY(!market); // closed first, as every toolbar click does
}

void KeyboardTest::tabSpaceAndArrowsChooseTheInstrument() {
    press("Ctrl+Shift+N"); // NYSE, without a choice
    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    QVERIFY(!market->state().dataBound);
    // The focus starts on the first instrument button; Space presses it.
    QCOMPARE(QApplication::focusWidget(), market->buttonRow().current());
    QCOMPARE(market->toolbar()->widgetForAction(market->toolbarButton(1)),
             QApplication::focusWidget());
    press(Qt::Key_Space);
    QCOMPARE(appState().currentInstrumentId, qint16(13));
    QVERIFY(market->statisticsGrid()->isVisible());
    // Right twice, Enter: the third button; Left goes round to the last.
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    QCOMPARE(appState().currentInstrumentId, qint16(15));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Space);
    QCOMPARE(appState().currentInstrumentId, qint16(18));
    // Tab leaves the row and Shift+Tab comes back to the button pressed last.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), market->statisticsGrid()->view());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(),
             market->toolbar()->widgetForAction(market->toolbarButton(6)));
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    QCOMPARE(appState().currentInstrumentId, qint16(14));
}

void KeyboardTest::tabGoesThroughThePartsInOrder() {
    press(Qt::Key_A, Qt::AltModifier);
    press(Qt::Key_I); // INTC
    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    QCOMPARE(appState().currentInstrumentId, qint16(23));
    QWidget* button = market->buttonRow().current();
    QCOMPARE(button, QApplication::focusWidget());
    const QList<QWidget*> order{market->statisticsGrid()->view(), market->adviceGrid()->view(),
                                market->chartWidget(), button};
    for (QWidget* next : order) {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        // One visible focus mark, round the part with the focus (a grid's caption too).
        QList<QFocusFrame*> marks;
        for (QFocusFrame* mark : market->findChildren<QFocusFrame*>())
            if (mark->isVisible())
                marks << mark;
        QCOMPARE(marks.size(), 1);
        QWidget* part = qobject_cast<DataGrid*>(next->parentWidget()) ? next->parentWidget() : next;
        QCOMPARE(marks.first()->widget(), part);
        QVERIFY(marks.first()->geometry().contains(part->geometry()));
    }
    // Enter in the statistics grid charts the current cell's column.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), market->statisticsGrid()->view());
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    QCOMPARE(market->state().selectedStatistic, QStringLiteral("Close"));
}

// The window opens with the chosen instrument's button current and focused, so Space
// reloads what is shown rather than the first instrument.
void KeyboardTest::aChoiceFromTheMenusOrTheBoardFocusesItsButton() {
    press(Qt::Key_N, Qt::AltModifier);
    press(Qt::Key_I); // IBM, the fourth button of Stocks NYSE
    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    QCOMPARE(QApplication::focusWidget(),
             market->toolbar()->widgetForAction(market->toolbarButton(4)));
    QCOMPARE(market->buttonRow().current(), QApplication::focusWidget());
    appState().currentInstrumentId = 0;
    press(Qt::Key_Space);
    QCOMPARE(appState().currentInstrumentId, qint16(16));

    // US$-JPY from the board: the third button of the currency window.
    press("Ctrl+B");
    auto* board = qobject_cast<SignalBoardWindow*>(m_main.window->navigator().activeChild());
    QVERIFY(board);
    board->setCurrentInstrument(2);
    press(Qt::Key_Return);
    QTRY_VERIFY(activeMarketWindow(*m_main.window));
    market = activeMarketWindow(*m_main.window);
    QCOMPARE(activeChildName(*m_main.window), QStringLiteral("Cur"));
    QCOMPARE(QApplication::focusWidget(),
             market->toolbar()->widgetForAction(market->toolbarButton(3)));
    appState().currentInstrumentId = 0;
    press(Qt::Key_Space);
    QCOMPARE(appState().currentInstrumentId, qint16(2));
}

void KeyboardTest::ctrlNumberChoosesByTheButtonsPlace_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<QList<int>>("ids"); // chosen by Ctrl+1 to Ctrl+6
    QTest::newRow("Cur") << "Ctrl+Shift+C" << QList<int>{1, 3, 2, 4, 12, 5};
    QTest::newRow("Indx") << "Ctrl+Shift+I" << QList<int>{6, 7, 8, 9, 10, 11};
    QTest::newRow("Nasdaq1") << "Ctrl+Shift+A" << QList<int>{19, 20, 21, 22, 23, 24};
}

void KeyboardTest::ctrlNumberChoosesByTheButtonsPlace() {
    QFETCH(QString, view);
    QFETCH(QList<int>, ids);
    press(view.toLatin1().constData());
    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    for (int place = 6; place >= 1; --place) {
        press(Qt::Key(Qt::Key_0 + place), Qt::ControlModifier);
        QCOMPARE(appState().currentInstrumentId, qint16(ids.at(place - 1)));
        QVERIFY(market->statisticsGrid()->isVisible());
        // The button chosen is the row's stop of the Tab chain from now on, and has the
        // focus that another button of the row had.
        QWidget* button = market->toolbar()->widgetForAction(market->toolbarButton(place));
        QCOMPARE(market->buttonRow().current(), button);
        QCOMPARE(QApplication::focusWidget(), button);
    }
    // From anywhere in the window; the focus stays where it was, though the cycle hides
    // the grids for a moment.
    for (QWidget* part :
         {market->chartWidget(), static_cast<QWidget*>(market->statisticsGrid()->view())}) {
        part->setFocus(Qt::TabFocusReason);
        press(Qt::Key_5, Qt::ControlModifier);
        QCOMPARE(appState().currentInstrumentId, qint16(ids.at(4)));
        QCOMPARE(QApplication::focusWidget(), part);
        press(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(appState().currentInstrumentId, qint16(ids.at(1)));
    }
}

void KeyboardTest::helpPageListsEveryKey() {
    QFile file(QStringLiteral(QRX_HELP_SOURCE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const auto start = html.indexOf(QStringLiteral("<a name=\"keyboard\">"));
    QVERIFY2(start >= 0, "no page of keys");
    const QString page = html.mid(start, html.indexOf(QStringLiteral("<h2"), start + 1) - start);
    // Each key as <kbd>key</kbd>, a menu item's letter followed by the item's caption.
    QStringList keys{"F10",   "Ctrl+1", "Ctrl+6", "Tab",       "Shift+Tab", "Space",
                     "Enter", "Ctrl+B", "Home",   "+",         "-",         "Left",
                     "Right", "Menu",   "Ctrl+C", "Shift+F10", "Ctrl+Enter"};
    for (int b = 2; b <= qrx::MainToolbar::kButtonCount; b += 2)
        keys << m_main.window->toolbar()->button(b)->shortcut().toString();
    for (QAction* menu : m_main.window->menuBar()->actions()) {
        keys << QKeySequence::mnemonic(menu->text()).toString();
        for (QAction* item : menu->menu()->actions()) {
            const QString letter = QKeySequence::mnemonic(item->text()).toString().mid(4);
            QVERIFY2(letter.size() == 1, qPrintable(item->text()));
            keys << letter + QStringLiteral("</kbd> ") + item->iconText().toHtmlEscaped();
        }
    }
    for (const QString& key : keys)
        QVERIFY2(page.contains(QStringLiteral("<kbd>") + key), qPrintable(key));
}

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
