// The signal panel through a real market window: the refresh cycle on the signal fixture,
// then what the window's controls show.

#include "SignalFixture.h"
#include "charts/ChartControl.h"
#include "core/AppState.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "market/MarketSignalPanelView.h"
#include "market/MarketWindow.h"
#include "signals/SignalColour.h"

#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace qrx;

namespace {

// Reads the colour from the widget's own palette, which is where the tests look for the BUY blue
// and the SELL red.
QColor titleColour(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

// Panels 0 to 3 in order: the profit stop, its re-entry line, the loss stop, its re-entry line.
// The expected lists below rely on that order.
QStringList stopLines(const MarketWindow& window) {
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << window.stopLevelPanel(i)->text();
    return lines;
}

} // namespace

// Qt Test runs initTestCase first, then the test slots in the order declared, then
// cleanupTestCase. The slots share one fixture file and one application state, while each builds
// its own window.
class SignalPanelWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stockWindowShowsCaptionsLinesAndLayout();
    void sellSignalColoursOnlyTheFrameTitle();
    void instrumentWithoutRowsLeavesTheResetWindow();

private:
    SignalPanelOutcome runCycle(MarketWindow& window, qint16 id);
    // Holds the fixture file behind the open session. It lives as long as the test object, so
    // cleanupTestCase has reset the application state before the folder is deleted.
    QTemporaryDir m_dir;
};

void SignalPanelWindowTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The expected texts use US dates and a decimal point, so the default locale is fixed rather
    // than taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString path = m_dir.filePath("QRX.ntw");
    // The file has to be written before the session further down can open it.
    signalfixture::signalFixture().write(path);
    resetAppState();
    appState().appFolder = m_dir.path() + u'/';
    appState().session = ForecastSession::open(path);
}

void SignalPanelWindowTest::cleanupTestCase() {
    resetAppState();
}

// The cycle as the window runs it, ending in the signal panel.
SignalPanelOutcome SignalPanelWindowTest::runCycle(MarketWindow& window, qint16 id) {
    // The instrument id reaches the window only through appState(), since none of these calls
    // takes it as an argument. It must therefore be set before the data is bound.
    window.resetView();
    appState().currentInstrumentId = id;
    window.bindInstrumentData();
    window.plotNetProfit();
    return showMarketSignalPanel(window);
}

void SignalPanelWindowTest::stockWindowShowsCaptionsLinesAndLayout() {
    MarketWindow window(MarketKind::Nyse1);
    // isVisible() on a child is true only while its window is shown too, so the visibility checks
    // below need the window on screen first.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(runCycle(window, 13), SignalPanelOutcome::Shown);

    QCOMPARE(window.signalFrame()->title(), QString("7/18/97  Close  Basic Signal: BUY 01.70"));
    QCOMPARE(titleColour(window.signalFrame()), QColor(0, 0, 255));
    QCOMPARE(window.adviceGrid()->caption(), QString("NEXT BASIC Signal At: 7/21/97  Close "));
    QCOMPARE(window.stopLevelFrame()->title(),
             QString("SP/SL Current Period: 7/18/97  Close  7/21/97  Close "));
    // The same four lines that StopLevelsTest expects for a BUY on its example row, here read back
    // from the panels.
    QCOMPARE(stopLines(window), QStringList({
                                    "Stop Profit  >= 01.73",
                                    "BUY Again   <= 01.73  -  Or BUY Again  >= 01.74",
                                    "Stop Loss    <= 01.68",
                                    "BUY Again   >= 01.68  -  Or BUY Again  <= 01.65",
                                }));

    QVERIFY(window.statisticsGrid()->isVisible());
    QVERIFY(window.adviceGrid()->isVisible());
    QVERIFY(window.stopLevelFrame()->isVisible());
    // The mode is 2 once the panel is shown; the instrument without rows ends at 1.
    QCOMPARE(window.chart().property(ChartProperty::DrawMode).toInt(), 2);
    QCOMPARE(window.statisticsGrid()->columnWidth(0), 1000);
    QCOMPARE(window.statisticsGrid()->columnWidth(11), 1200);
    QCOMPARE(window.statisticsGrid()->columnNumberFormat(1), QString("###0.0000"));
    QCOMPARE(window.statisticsGrid()->columnNumberFormat(15), QString("###0.0000"));
    QCOMPARE(window.adviceGrid()->columnWidth(0), 3900);
    QCOMPARE(window.adviceGrid()->rowHeight(), 250);
    QCOMPARE(window.statisticsGrid()->currentRow(), 0); // the newest row, the only one
}

void SignalPanelWindowTest::sellSignalColoursOnlyTheFrameTitle() {
    MarketWindow window(MarketKind::Cur);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Taken before the cycle, so the later comparison proves that the SELL red did not reach the
    // grid's caption.
    const QColor textColour = titleColour(window.adviceGrid());
    QCOMPARE(runCycle(window, 4), SignalPanelOutcome::Shown);

    QCOMPARE(window.signalFrame()->title(), QString("7/17/97  16PM EDT  Basic Signal: SELL 01.70"));
    QCOMPARE(titleColour(window.signalFrame()), QColor(255, 0, 0));
    QCOMPARE(titleColour(window.adviceGrid()), textColour);
    QCOMPARE(window.stopLevelPanel(1)->text(),
             QString("SELL Again  <= 01.67  -  Or SELL Again  >= 01.68"));
    // Cur keeps its stored formats.
    QVERIFY(window.statisticsGrid()->columnNumberFormat(1) != QString("###0.0000"));
}

void SignalPanelWindowTest::instrumentWithoutRowsLeavesTheResetWindow() {
    MarketWindow window(MarketKind::Indx);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Instrument 6 fills and shows the controls first. Without it, the empty texts and hidden
    // grids checked below could simply be controls that were never filled.
    QCOMPARE(runCycle(window, 6), SignalPanelOutcome::Shown);
    QCOMPARE(runCycle(window, 7), SignalPanelOutcome::NoStatisticsRow);

    QVERIFY(window.signalFrame()->title().isEmpty());
    QVERIFY(window.adviceGrid()->caption().isEmpty());
    QCOMPARE(stopLines(window), QStringList({"", "", "", ""}));
    // These checks mean something only because the window itself is shown; in a hidden window they
    // would pass for every child.
    QVERIFY(!window.statisticsGrid()->isVisible());
    QVERIFY(!window.adviceGrid()->isVisible());
    QVERIFY(!window.stopLevelFrame()->isVisible());
    QCOMPARE(window.chart().property(ChartProperty::DrawMode).toInt(), 1);
}

// Supplies the QApplication that widgets need and runs the slots. The .moc include goes with it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(SignalPanelWindowTest)
#include "SignalPanelWindowTest.moc"
