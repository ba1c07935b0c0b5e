// The track record window on the file worked out by hand (support/RecordFixture.h): its
// texts, and its opening from the toolbar, its key, the signal board and a grid's menu.

#include "MainWindowProbe.h"
#include "charts/RecordChart.h"
#include "core/AppState.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "market/ForecastAgeLabel.h"
#include "market/MarketWindow.h"
#include "market/SignalBoardWindow.h"
#include "market/TrackRecordWindow.h"
#include "marketsession/RecordModels.h"
#include "marketsession/SignalBoardModel.h"
#include "shell/Clock.h"
#include "shell/ForecastNews.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "support/RecordFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QtTest>

using namespace qrx;

namespace {

/// The queued request of a key or menu item, run.
void runQueued() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TrackRecordWindow* openRecord(const MainWindow& window) {
    return qobject_cast<TrackRecordWindow*>(window.navigator().activeChild());
}

QString accessibleText(QAbstractItemView* view, int row, int column) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QString();
}

} // namespace

class TrackRecordTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { resetAppState(); }

    void showsTheRecordWorkedOutByHand();
    void opensFromTheToolbarAndItsKeyOnceChosen();
    void opensFromTheBoardAndAGridMenu();
    void choosingAPeriodShowsItOnBothCharts();
    void aNewFileKeepsTheSortAndTheDatesOnShow();
    void saysTheFilesAgeAndSaysItAgainOnANewDay();

private:
    MainWindowOnOneFile m_main;
};

void TrackRecordTest::initTestCase() {
    QVERIFY(m_main.folder.isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    recordfixture::recordFixture().write(m_main.filePath());
    m_main.readFile();
}

void TrackRecordTest::init() {
    m_main.startWindow();
    m_main.window->resize(1280, 1000);
    m_main.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.window.get()));
}

void TrackRecordTest::cleanup() {
    m_main.closeWindow();
}

void TrackRecordTest::showsTheRecordWorkedOutByHand() {
    m_main.window->navigator().openTrackRecordOf(recordfixture::kId);
    TrackRecordWindow* record = openRecord(*m_main.window);
    QVERIFY(record);
    QCOMPARE(record->windowTitle(), QStringLiteral("Track Record - IBM"));
    QCOMPARE(record->accessibleName(), QStringLiteral("Track Record - IBM"));
    QVERIFY(record->notes()->isHidden());

    auto* periods = record->periodsView();
    QCOMPARE(periods->model()->rowCount(), 4);
    QCOMPARE(accessibleText(periods, 3, RecordPeriodsModel::DirectionColumn),
             QStringLiteral("SELL (open)"));
    QCOMPARE(accessibleText(periods, 1, RecordPeriodsModel::ResultPercentColumn),
             QStringLiteral("4.55%"));
    QCOMPARE(accessibleText(record->monthsView(), 1, 2), QStringLiteral("2.2500"));
    QCOMPARE(accessibleText(record->monthsView(), 1, 3), QStringLiteral("no rows in March 1997"));
    QCOMPARE(accessibleText(record->figuresView(), 5, 0), QStringLiteral("Profit factor"));
    QCOMPARE(accessibleText(record->figuresView(), 5, 1), QStringLiteral("1.0000"));
    QCOMPARE(record->drawdownChart()->accessibleName(), QStringLiteral("Drawdown - IBM"));
    QVERIFY(record->profitChart()->accessibleName().contains(QStringLiteral("IBM")));

    // Ctrl+C copies the periods as the board does: headings, then the rows.
    periods->setFocus();
    periods->setCurrentIndex(periods->model()->index(0, 0));
    QTest::keyClick(periods, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().startsWith(
        QStringLiteral("Direction\tFirst\tLast\tDays\t")));
    QVERIFY(QApplication::clipboard()->text().contains(
        QStringLiteral("\nBUY\t30/12/1996\t31/12/1996\t2\t10.0000\t")));
    // Shift+F10 and the Menu key open the grid's menu, as on every grid and chart.
    for (QWidget* target :
         {static_cast<QWidget*>(periods), static_cast<QWidget*>(record->drawdownChart())}) {
        for (const QKeyCombination key :
             {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
            target->setFocus();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY2(menu, qPrintable(target->objectName()));
            menu->close();
        }
    }
}

void TrackRecordTest::opensFromTheToolbarAndItsKeyOnceChosen() {
    MainToolbar* bar = m_main.window->toolbar();
    QAction* button = bar->button(MainToolbar::kTrackRecordButton);
    QVERIFY(!button->isEnabled()); // no instrument chosen yet
    m_main.window->findChild<QAction*>(QStringLiteral("mnuIBM"))->trigger();
    QVERIFY(button->isEnabled());
    button->trigger();
    TrackRecordWindow* record = openRecord(*m_main.window);
    QVERIFY(record);
    QCOMPARE(record->instrument(), qint16(recordfixture::kId));
    QVERIFY(!button->isEnabled()); // while it is open
    QCOMPARE(button->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));

    // The key is the button's own: from the board, Ctrl+T opens it again.
    bar->button(MainToolbar::kSignalBoardButton)->trigger();
    QVERIFY(button->isEnabled());
    QTest::keySequence(m_main.window.get(), QKeySequence(QStringLiteral("Ctrl+T")));
    QVERIFY(openRecord(*m_main.window));
}

void TrackRecordTest::opensFromTheBoardAndAGridMenu() {
    m_main.window->toolbar()->button(MainToolbar::kSignalBoardButton)->trigger();
    auto* board = qobject_cast<SignalBoardWindow*>(m_main.window->navigator().activeChild());
    QVERIFY(board);
    board->setCurrentInstrument(recordfixture::kId);
    board->view()->setFocus();
    QTest::keyClick(board->view(), Qt::Key_Return, Qt::ControlModifier);
    runQueued();
    TrackRecordWindow* record = openRecord(*m_main.window);
    QVERIFY(record);
    QCOMPARE(record->instrument(), qint16(recordfixture::kId));

    // A market window's statistics grid offers it in its menu.
    m_main.window->findChild<QAction*>(QStringLiteral("mnuIBM"))->trigger();
    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    QMenu* menu = market->statisticsGrid()->menu();
    emit menu->aboutToShow();
    auto* item = menu->findChild<QAction*>(QStringLiteral("trackRecordAction"));
    QVERIFY(item && item->isEnabled());
    item->trigger();
    runQueued();
    QVERIFY(openRecord(*m_main.window));
}

void TrackRecordTest::choosingAPeriodShowsItOnBothCharts() {
    m_main.window->navigator().openTrackRecordOf(recordfixture::kId);
    TrackRecordWindow* record = openRecord(*m_main.window);
    QVERIFY(record);
    RecordChart* profit = record->profitChart();
    RecordChart* drawdown = record->drawdownChart();
    QCOMPARE(profit->shownKeys(), wholeHistory(8));
    profit->setFocus();
    QTest::keyClick(profit, Qt::Key_Plus, Qt::ShiftModifier); // "+" as a keyboard sends it
    QVERIFY(profit->shownKeys().span() < 8);
    QCOMPARE(drawdown->shownKeys(), profit->shownKeys());
    QTest::keyClick(drawdown, Qt::Key_Home);
    QCOMPARE(profit->shownKeys(), wholeHistory(8));
    // Enter on the first period (rows 1 and 2) shows its dates, with some room.
    auto* periods = record->periodsView();
    periods->setFocus();
    periods->setCurrentIndex(periods->model()->index(0, 0));
    QTest::keyClick(periods, Qt::Key_Return);
    QVERIFY(profit->shownKeys().lower < 1.5 && profit->shownKeys().upper >= 2.5);
    QVERIFY(profit->shownKeys().span() < 8);
    QCOMPARE(drawdown->shownKeys(), profit->shownKeys());
}

void TrackRecordTest::aNewFileKeepsTheSortAndTheDatesOnShow() {
    m_main.window->navigator().openTrackRecordOf(recordfixture::kId);
    TrackRecordWindow* record = openRecord(*m_main.window);
    QVERIFY(record);
    record->periodsView()->sortByColumn(RecordPeriodsModel::ResultColumn, Qt::DescendingOrder);
    record->profitChart()->showKeys({2.5, 7.5});
    const KeyRange shown = record->drawdownChart()->shownKeys();
    // The same file read again stands for a new one with the same dates.
    appState().session = ForecastSession::open(m_main.filePath());
    m_main.window->navigator().followForecast();
    QCOMPARE(record->periodsModel()->sortColumn(), int(RecordPeriodsModel::ResultColumn));
    QCOMPARE(record->periodsModel()->cellText(0, RecordPeriodsModel::ResultColumn),
             QStringLiteral("2.7500"));
    QCOMPARE(record->profitChart()->shownKeys(), shown);
    appState().session = m_main.session;
}

void TrackRecordTest::saysTheFilesAgeAndSaysItAgainOnANewDay() {
    // The file's newest row is of 5 February 1997.
    setTodayProvider([] { return QDate(1997, 2, 6); });
    appState().forecastAgeDays = 1;
    appState().forecastFile = m_main.filePath();
    m_main.window->forecastNews().start();
    m_main.window->navigator().openTrackRecordOf(recordfixture::kId);
    TrackRecordWindow* record = openRecord(*m_main.window);
    QVERIFY(record);
    const QString file =
        QStringLiteral("Forecast file \"%1\" of 05/02/1997").arg(appState().forecastFile);
    QCOMPARE(record->forecastAge()->text(), file + QStringLiteral(", 1 day old."));
    QCOMPARE(record->forecastAge()->accessibleName(), record->forecastAge()->text());

    // The program runs on past midnight, twice: from two days on, the age notice's words.
    setTodayProvider([] { return QDate(1997, 2, 8); });
    m_main.window->forecastNews().checkDay();
    setTodayProvider({});
    QCOMPARE(appState().forecastAgeDays, qint16(3));
    QCOMPARE(record->forecastAge()->text(),
             file + QStringLiteral(". The File You Have Is 3 Days Old."));
}

QTEST_MAIN(TrackRecordTest)
#include "TrackRecordTest.moc"
