// The main window's menus and toolbar leading to the real market windows.

#include "MainWindowProbe.h"
#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "forecast/DataSource.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "marketsession/InstrumentBinding.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "support/MarketForecastFile.h"
#include "widgets/MousePointer.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <memory>

using namespace qrx;

class MarketNavigationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { resetAppState(); }
    void menuCommandOpensTheWindowWithItsInstrument_data();
    void menuCommandOpensTheWindowWithItsInstrument();
    void viewButtonOpensTheWindowWithoutAChoice_data();
    void viewButtonOpensTheWindowWithoutAChoice();
    void aMenuCommandClosesTheDownloadWindow();
    void aMenuCommandReloadsTheWindowAlreadyOpen();

private:
    MainWindowOnOneFile m_main;
};

void MarketNavigationTest::initTestCase() {
    writeMarketForecastFile(m_main.filePath(), 20);
    m_main.readFile();
}

void MarketNavigationTest::init() {
    m_main.startWindow();
}

void MarketNavigationTest::cleanup() {
    m_main.closeWindow();
}

// One row per catalogue entry, so an instrument added to the catalogue is tested without a change
// here.
void MarketNavigationTest::menuCommandOpensTheWindowWithItsInstrument_data() {
    QTest::addColumn<int>("id");
    for (const Instrument& instrument : instruments())
        QTest::addRow("%s", instrument.menuCaption) << int(instrument.id);
}

void MarketNavigationTest::menuCommandOpensTheWindowWithItsInstrument() {
    QFETCH(int, id);
    const Instrument instrument = *instrumentById(id);
    m_main.window->findChild<QAction*>(QLatin1String(instrument.menuName))->trigger();

    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    QCOMPARE(market->objectName(), marketObjectName(instrument.window));
    QCOMPARE(appState().currentInstrumentId, qint16(id));
    QCOMPARE(market->statisticsSource()->recordSource(), statisticsQuery(qint16(id)));
    QCOMPARE(market->statisticsGrid()->model()->rowCount(), 20);
    QCOMPARE(market->adviceGrid()->model()->displayText(2, 0), adviceLine(id, 3));
    QVERIFY(market->statisticsGrid()->isVisible());
    QCOMPARE(disabledViewButtons(*m_main.window),
             QStringList{QString::number(groupButton(instrument.window))});
    QCOMPARE(mousePointer(), Pointer::Default);
}

void MarketNavigationTest::viewButtonOpensTheWindowWithoutAChoice_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("Currency Networks") << 4 << "Cur";
    QTest::newRow("Index Networks") << 6 << "Indx";
    QTest::newRow("Stocks  NYSE") << 8 << "Nyse1";
    QTest::newRow("Stocks Nasdaq") << 10 << "Nasdaq1";
}

void MarketNavigationTest::viewButtonOpensTheWindowWithoutAChoice() {
    QFETCH(int, button);
    QFETCH(QString, window);
    appState().currentInstrumentId = 17;
    m_main.window->toolbar()->button(button)->trigger();

    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    QCOMPARE(market->objectName(), window);
    QCOMPARE(appState().currentInstrumentId, qint16(17));
    QVERIFY(market->prompt()->isVisible());
    QCOMPARE(market->prompt()->text(), QString("Chose A Network"));
    QVERIFY(!market->statisticsGrid()->isVisible());
    QVERIFY(!market->state().dataBound);
    QCOMPARE(disabledViewButtons(*m_main.window), QStringList{QString::number(button)});
    QCOMPARE(mousePointer(), Pointer::Default);
}

void MarketNavigationTest::aMenuCommandClosesTheDownloadWindow() {
    m_main.window->toolbar()->button(2)->trigger();
    QCOMPARE(m_main.window->navigator().activeChild()->objectName(), QString("DownLoad"));
    QCOMPARE(disabledViewButtons(*m_main.window), QStringList{"2"});

    m_main.window->findChild<QAction*>("CHF")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MarketWindow* market = activeMarketWindow(*m_main.window);
    QVERIFY(market);
    QCOMPARE(market->objectName(), QString("Cur"));
    QCOMPARE(appState().currentInstrumentId, qint16(12));
    QCOMPARE(disabledViewButtons(*m_main.window), QStringList{"4"});
    QCOMPARE(m_main.window->childArea()->subWindowList().size(), 1);
}

void MarketNavigationTest::aMenuCommandReloadsTheWindowAlreadyOpen() {
    m_main.window->findChild<QAction*>("mnuKO")->trigger();
    QPointer<MarketWindow> first = activeMarketWindow(*m_main.window);
    QVERIFY(first);
    auto stats = first->statisticsSource()->sharedRecordset();
    QVERIFY(stats && stats->isOpen());

    m_main.window->findChild<QAction*>("mnuMO")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first); // unloaded, its close handling released its data
    QVERIFY(!stats->isOpen());
    MarketWindow* second = activeMarketWindow(*m_main.window);
    QVERIFY(second);
    QCOMPARE(second->objectName(), QString("Nyse1"));
    QCOMPARE(appState().currentInstrumentId, qint16(14));
}

QTEST_MAIN(MarketNavigationTest)
#include "MarketNavigationTest.moc"
