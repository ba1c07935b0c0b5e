#include "market/MarketWindow.h"
#include "charts/ChartControl.h"
#include "charts/Graph.h"
#include "core/AppState.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "marketsession/InstrumentBinding.h"
#include "support/MarketForecastFile.h"
#include "widgets/MousePointer.h"
#include "widgets/Twips.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace qrx;

namespace {

// Indexed by the enum value, so the names must stay in the order of MarketKind. The numbers 0 to 3
// in the test tables rely on the same order.
const char* kindName(MarketKind kind) {
    static const char* names[] = {"Cur", "Indx", "Nyse1", "Nasdaq1"};
    return names[int(kind)];
}

// Everything the grids show, row by row, to compare two fillings.
QString gridContent(const MarketWindow& window) {
    // A bar ends each cell and a line break ends each grid, so a value that moves to another cell
    // or grid changes the text.
    QString text;
    for (DataGrid* grid : {window.statisticsGrid(), window.adviceGrid()}) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                text += grid->model()->displayText(r, c) + u'|';
        text += u'\n';
    }
    return text;
}

// Closes the modal message box that a refused statistic opens, once it is up.
void closeMessageBoxSoon(QString* seenText) {
    // Must be called before the click that opens the box, because the click does not return while
    // the box is up; the timer then fires from the box's own event loop. The string has to live
    // until then. If no message box is up, it stays empty.
    QTimer::singleShot(0, [seenText] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *seenText = box->text();
            box->accept();
        }
    });
}

} // namespace

// The window cases share the directory, its file and the session opened in initTestCase; most of
// them build their own window, so grids and window state start fresh.
class MarketWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadShowsThePromptAndNothingElse();
    void layoutFollowsEachWindowsDifferences_data();
    void layoutFollowsEachWindowsDifferences();
    void eachToolbarButtonSelectsItsInstrument_data();
    void eachToolbarButtonSelectsItsInstrument();
    void theSameButtonTwiceGivesTheSameContent();
    void aClickDuringACycleWaitsUntilItEnds();
    void activationBlanksTheChartOnly();
    void unloadReleasesOnlyWhatWasBound();
    void headerClickStoresTheTrimmedDataField_data();
    void headerClickStoresTheTrimmedDataField();
    void rightButtonDragsOrOpensTheGridMenu_data();
    void rightButtonDragsOrOpensTheGridMenu();
    void copyPutsSelectedRowsOnTheClipboard();
    void aFailingStepEndsTheCycleQuietly();

private:
    QTemporaryDir m_dir;
};

void MarketWindowTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The download keeps its upper-case name; the windows ask for "qrx.ntw".
    const QString path = m_dir.filePath("QRX.ntw");
    // With 30 rows the days run from 14 July to 12 August 1997, and the newest is row 29 once
    // sorted.
    writeMarketForecastFile(path, 30);
    resetAppState();
    appState().appFolder = m_dir.path() + u'/';
    appState().session = ForecastSession::open(path);
}

void MarketWindowTest::cleanupTestCase() {
    resetAppState();
}

void MarketWindowTest::loadShowsThePromptAndNothingElse() {
    // Set before the load to show that loading a window leaves the id alone. Id 7 belongs to the
    // Indx window, so a load that picked an instrument of its own would change it.
    appState().currentInstrumentId = 7;
    MarketWindow window(MarketKind::Nyse1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.objectName(), QString("Nyse1"));
    QCOMPARE(window.windowTitle(), QString("NYSE"));
    QCOMPARE(window.prompt()->text(), QString("Chose A Network"));
    QVERIFY(window.prompt()->isVisible());
    QVERIFY(window.picture()->isVisible());
    QVERIFY(!window.statisticsGrid()->isVisible());
    QVERIFY(!window.adviceGrid()->isVisible());
    QVERIFY(!window.stopLevelFrame()->isVisible());
    QVERIFY(window.signalFrame()->title().isEmpty());
    QVERIFY(!window.state().dataBound);
    QCOMPARE(window.state().statRowCount, 0);
    QCOMPARE(appState().currentInstrumentId, qint16(7));
    // Both sources address the forecast session's snapshot from the load on.
    QCOMPARE(window.statisticsSource()->database(), appState().session->database());
    QCOMPARE(window.adviceSource()->database(), appState().session->database());
    for (const char* name : {"Data1", "Data2", "Data3"})
        QVERIFY(window.findChild<DataSource*>(name));
    for (const char* name :
         {"SSPanel1", "Toolbar1", "SSPanel2", "Graph1", "Frame1", "Label1", "Image1", "TDBGridS2",
          "Frame3D2", "Frame3D5", "Panel3D8_0", "Panel3D8_3", "SSFrame1", "TDBGridS1"})
        QVERIFY2(window.findChild<QWidget*>(name), name);
    QCOMPARE(window.findChild<QLabel*>("Panel3D8_2")->property("index").toInt(), 2);
    QCOMPARE(window.statisticsGrid()->caption(), QString("Statistics"));
    // The columns exist before data is bound: 16, one for each field in the statistics query.
    QCOMPARE(window.statisticsGrid()->columnCount(), 16);
    QVERIFY(!window.adviceGrid()->view()->horizontalHeader()->isVisible());
}

// Positions are in twips. The windows share one design, and a row lists only the four controls
// whose place differs between kinds: in Nyse1, for example, the toolbar sits at 0,0, and in
// Nasdaq1 the panel does.
void MarketWindowTest::layoutFollowsEachWindowsDifferences_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("toolbar");
    QTest::addColumn<QPoint>("panel");
    QTest::addColumn<QPoint>("prompt");
    QTest::addColumn<QPoint>("picture");
    QTest::newRow("Cur") << 0 << QPoint(120, 120) << QPoint(0, 120) << QPoint(1320, 240)
                         << QPoint(600, 120);
    QTest::newRow("Indx") << 1 << QPoint(120, 120) << QPoint(0, 120) << QPoint(1800, 240)
                          << QPoint(1080, 120);
    QTest::newRow("Nyse1") << 2 << QPoint(0, 0) << QPoint(0, 120) << QPoint(1440, 240)
                           << QPoint(720, 120);
    QTest::newRow("Nasdaq1") << 3 << QPoint(120, 120) << QPoint(0, 0) << QPoint(1440, 240)
                             << QPoint(720, 120);
}

void MarketWindowTest::layoutFollowsEachWindowsDifferences() {
    QFETCH(int, kind);
    QFETCH(QPoint, toolbar);
    QFETCH(QPoint, panel);
    QFETCH(QPoint, prompt);
    QFETCH(QPoint, picture);
    MarketWindow window(static_cast<MarketKind>(kind));
    // The position is relative to the control's own parent, so the expected points are too.
    const auto at = [&](const char* name) { return window.findChild<QWidget*>(name)->pos(); };
    QCOMPARE(at("Toolbar1"), twipsPoint(&window, toolbar.x(), toolbar.y()));
    QCOMPARE(at("SSPanel1"), twipsPoint(&window, panel.x(), panel.y()));
    QCOMPARE(at("Label1"), twipsPoint(&window, prompt.x(), prompt.y()));
    QCOMPARE(at("Image1"), twipsPoint(&window, picture.x(), picture.y()));
    // From here to Panel3D8_3 the values are the same for the four kinds.
    QCOMPARE(at("Graph1"), twipsPoint(&window, 120, 120));
    QCOMPARE(window.findChild<QWidget*>("TDBGridS1")->size(), twipsSize(&window, 11415, 1695));
    QCOMPARE(at("Panel3D8_3"), twipsPoint(&window, 120, 1200));

    // Name, caption and the signal frame's caption font differ too.
    const char* names[] = {"Cur", "Indx", "Nyse1", "Nasdaq1"};
    const char* captions[] = {"Currency ", "Indices", "NYSE", "NASDAQ"};
    QCOMPARE(window.objectName(), QString::fromLatin1(names[kind]));
    QCOMPARE(window.windowTitle(), QString::fromLatin1(captions[kind]));
    const QFont frameFont = window.findChild<QWidget*>("Frame1")->font();
    QVERIFY(frameFont.bold());
    // Only Cur uses the smaller caption font.
    QCOMPARE(frameFont.pointSizeF(), kind == 0 ? 6.75 : 8.25);
}

void MarketWindowTest::eachToolbarButtonSelectsItsInstrument_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("id");
    // Indexed by kind, then by button minus 1. Cur does not follow id order: its button 2 selects
    // id 3, button 3 id 2, and button 5 id 12. The other three kinds count straight up from 6, 13
    // and 19.
    const int ids[4][6] = {{1, 3, 2, 4, 12, 5},
                           {6, 7, 8, 9, 10, 11},
                           {13, 14, 15, 16, 17, 18},
                           {19, 20, 21, 22, 23, 24}};
    for (int kind = 0; kind < 4; ++kind)
        for (int button = 1; button <= 6; ++button)
            QTest::addRow("%s button %d", kindName(MarketKind(kind)), button)
                << kind << button << ids[kind][button - 1];
}

void MarketWindowTest::eachToolbarButtonSelectsItsInstrument() {
    QFETCH(int, kind);
    QFETCH(int, button);
    QFETCH(int, id);
    // No instrument has id 0, so the id found afterwards can only come from the click.
    appState().currentInstrumentId = 0;
    MarketWindow window(static_cast<MarketKind>(kind));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The click goes to the widget the toolbar made for the action, which tests the path from the
    // mouse to the cycle. Most other cases call clickToolbarButton directly.
    QWidget* pressed = window.toolbar()->widgetForAction(window.toolbarButton(button));
    QVERIFY(pressed);
    QVERIFY(!window.toolbarButton(button)->toolTip().isEmpty());
    QTest::mouseClick(pressed, Qt::LeftButton);

    QCOMPARE(appState().currentInstrumentId, qint16(id));
    QVERIFY(window.state().dataBound);
    QCOMPARE(window.statisticsSource()->recordSource(), statisticsQuery(qint16(id)));
    QCOMPARE(window.adviceSource()->recordSource(), adviceQuery(qint16(id)));
    QCOMPARE(window.statisticsGrid()->model()->rowCount(), 30);
    QCOMPARE(window.adviceGrid()->model()->rowCount(), 3);
    QCOMPARE(window.adviceGrid()->model()->displayText(0, 0), adviceLine(id, 1));
    QCOMPARE(window.state().statRowCount, 30); // taken in Data1's reposition notice
    QVERIFY(!window.prompt()->isVisible());
    QVERIFY(window.statisticsGrid()->isVisible());
    QVERIFY(window.adviceGrid()->isVisible());
    QCOMPARE(window.statisticsGrid()->currentRow(), 29); // the newest row
    QVERIFY(window.signalFrame()->title().contains("Basic Signal:"));
    QVERIFY(window.stopLevelFrame()->isVisible());
    // By now the cycle has run to its end: the chart is drawn and, below, the busy pointer is
    // gone.
    QVERIFY(!qobject_cast<Graph*>(window.chartWidget())->isBlank());
    QCOMPARE(mousePointer(), Pointer::Default);
}

// A second cycle for the same instrument must replace the rows, not add to them, and must leave
// the row count as it was.
void MarketWindowTest::theSameButtonTwiceGivesTheSameContent() {
    MarketWindow window(MarketKind::Cur);
    window.show();
    // Both grids' models stay consistent through the refills of two whole cycles.
    QAbstractItemModelTester statisticsTester(
        window.statisticsGrid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The testers watch the model signals during the refills and abort on an inconsistency, such
    // as rows that change without notice.
    QAbstractItemModelTester adviceTester(window.adviceGrid()->model(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    window.clickToolbarButton(5);
    QCOMPARE(appState().currentInstrumentId, qint16(12));
    const QString first = gridContent(window);
    const int rows = window.state().statRowCount;
    window.clickToolbarButton(5);
    QCOMPARE(gridContent(window), first);
    QCOMPARE(window.state().statRowCount, rows);
    QVERIFY(window.statisticsGrid()->isVisible());
    QVERIFY(!window.prompt()->isVisible()); // only a new load shows it again
}

// A second click from inside a running cycle must neither nest nor get lost. It is remembered, and
// its cycle runs when the first has ended.
void MarketWindowTest::aClickDuringACycleWaitsUntilItEnds() {
    MarketWindow window(MarketKind::Indx);
    window.show();
    QStringList sources;
    bool clicked = false;
    connect(window.statisticsSource(), &DataSource::recordsetChanged, &window, [&] {
        sources << window.statisticsSource()->recordSource();
        // The second cycle raises the same signal, so without this guard the handler would click
        // again each time.
        if (!clicked) {
            clicked = true;
            window.clickToolbarButton(6); // arrives while the first cycle runs
            sources << QStringLiteral("returned");
        }
    });
    window.clickToolbarButton(1);
    // "returned" stands before the second query, so the inner click came back before its own cycle
    // started. Both cycles are over when the outer click returns, as the last id, 11, shows.
    QCOMPARE(sources, QStringList({statisticsQuery(6), "returned", statisticsQuery(11)}));
    QCOMPARE(appState().currentInstrumentId, qint16(11));
    QVERIFY(!window.cycleRunning());
}

// Activating a window that already holds data clears the chart and the busy pointer, but the grids
// keep their 30 rows and stay visible.
void MarketWindowTest::activationBlanksTheChartOnly() {
    MarketWindow window(MarketKind::Nasdaq1);
    window.show();
    window.clickToolbarButton(6);
    auto* graph = qobject_cast<Graph*>(window.chartWidget());
    QVERIFY(graph);
    QVERIFY(!graph->isBlank());
    // Made busy by hand; otherwise the default pointer found below would prove nothing.
    setMousePointer(Pointer::Busy);
    window.activateView();
    QVERIFY(graph->isBlank());
    QCOMPARE(mousePointer(), Pointer::Default);
    QVERIFY(window.statisticsGrid()->isVisible());
    QCOMPARE(window.statisticsGrid()->model()->rowCount(), 30);
}

void MarketWindowTest::unloadReleasesOnlyWhatWasBound() {
    {
        MarketWindow window(MarketKind::Cur);
        window.show();
        window.prompt()->setProperty("probe", 1);
        QVERIFY(window.close());
        // isVisibleTo is needed here: the closed window is hidden, so isVisible would be false for
        // its children whatever their own state.
        QVERIFY(window.prompt()->isVisibleTo(&window)); // no ResetView ran
    }
    MarketWindow window(MarketKind::Cur);
    window.show();
    window.clickToolbarButton(1);
    // Held across the close so the recordsets can be asked afterwards whether they were closed.
    auto stats = window.statisticsSource()->sharedRecordset();
    auto advice = window.adviceSource()->sharedRecordset();
    QVERIFY(stats && advice);
    QVERIFY(window.close());
    QVERIFY(!stats->isOpen());
    QVERIFY(!advice->isOpen());
    // Here data was bound, so closing also reset the view and hid the grid.
    QVERIFY(!window.statisticsGrid()->isVisibleTo(&window));
}

void MarketWindowTest::headerClickStoresTheTrimmedDataField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");
    // The refused column marks fields that cannot be drawn. The click stores their name all the
    // same and only then shows the message.
    QTest::newRow("Date") << "Date"
                          << "Date" << true;
    QTest::newRow("Sign") << "Sign"
                          << "Sign" << true;
    // The blanks must be gone from the stored name, and the trimmed name must still find its
    // chart.
    QTest::newRow("blanks around") << "  NetProfit "
                                   << "NetProfit" << false;
}

void MarketWindowTest::headerClickStoresTheTrimmedDataField() {
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    MarketWindow window(MarketKind::Nyse1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A stored layout whose third column names the field under test.
    auto columns = std::vector<GridTableModel::Column>{
        {"Date", "Date", "Short Date"}, {"Close", "Close", ""}, {field, field, ""}};
    // The layout is set before the click on the toolbar, so the cycle fills the grid with these
    // three columns.
    window.statisticsGrid()->setStoredColumns(columns);
    window.clickToolbarButton(4);

    QString message;
    // Queued only when a box is expected; an accepted field opens none, and the chart title is
    // checked instead.
    if (refused)
        closeMessageBoxSoon(&message);
    QHeaderView* header = window.statisticsGrid()->view()->horizontalHeader();
    // Date already stands in column 0 of this layout; the other fields are reached through the
    // third column.
    const int column = field == "Date" ? 0 : 2;
    // The middle of the header cell, away from its edges, where a press could start a resize. A
    // section that begins at 100 and is 60 wide is clicked at 130.
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);

    QCOMPARE(window.state().selectedStatistic, stored);
    if (refused) {
        QCOMPARE(message, QString("No Graph For This Data Set"));
    } else {
        auto* graph = qobject_cast<Graph*>(window.chartWidget());
        QVERIFY(graph->state().title().endsWith(" - NetProfit"));
    }
}

void MarketWindowTest::rightButtonDragsOrOpensTheGridMenu_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("drags");
    QTest::addColumn<bool>("menu");
    for (int kind : {0, 1}) {
        const bool acts = kind == 0; // Indx acts on its stop-level panels alone
        // For Cur the frame and toolbar drag and the grids open their menu; for Indx those four do
        // nothing. The stop-level panel drags in both, so its row has true and not acts.
        const char* name = kindName(MarketKind(kind));
        QTest::addRow("%s Frame3D5", name) << kind << "Frame3D5" << acts << false;
        QTest::addRow("%s Toolbar1", name) << kind << "Toolbar1" << acts << false;
        QTest::addRow("%s Panel3D8_1", name) << kind << "Panel3D8_1" << true << false;
        QTest::addRow("%s TDBGridS1", name) << kind << "TDBGridS1" << false << acts;
        QTest::addRow("%s TDBGridS2", name) << kind << "TDBGridS2" << false << acts;
    }
}

void MarketWindowTest::rightButtonDragsOrOpensTheGridMenu() {
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(bool, drags);
    QFETCH(bool, menu);
    MarketWindow window(static_cast<MarketKind>(kind));
    QStringList dragged;
    // Replaces the real drag with a record of the control's name, so the test is not held up by a
    // drag in progress.
    window.setDragStarter([&](QWidget* w) { dragged << w->objectName(); });
    window.show();
    // The grids are hidden after a load, so a cycle has to show them before they can take the
    // mouse.
    window.clickToolbarButton(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QWidget* target = window.findChild<QWidget*>(control);
    // A table view gets its mouse events on the viewport, so the release is sent there and not to
    // the DataGrid around it.
    if (auto* grid = qobject_cast<DataGrid*>(target))
        target = grid->view()->viewport();
    // The left release comes first and must do nothing. A single entry in the list afterwards
    // therefore belongs to the right button.
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(target, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(dragged, drags ? QStringList{control} : QStringList{});
    QMenu* gridMenu = nullptr;
    if (auto* grid = window.findChild<DataGrid*>(control))
        gridMenu = grid->menu();
    // Controls that are not grids have no menu to check. An open one is closed so that it does not
    // stay up into the next row.
    if (gridMenu) {
        QCOMPARE(gridMenu->isVisible(), menu);
        gridMenu->close();
    }
}

void MarketWindowTest::copyPutsSelectedRowsOnTheClipboard() {
    // German is the default only while the window is built and filled. The copied text must still
    // carry the decimal comma and the German date, as the grid does, after the default has changed
    // back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MarketWindow window(MarketKind::Nyse1);
    window.show();
    window.activateWindow();
    window.clickToolbarButton(1);
    QLocale::setDefault(QLocale::system());
    QTableView* view = window.statisticsGrid()->view();
    // The cycle leaves the grid on its newest row; clearing the selection keeps that row out of
    // the copy.
    view->selectionModel()->clearSelection();
    view->selectRow(0);
    view->setFocus();
    QTest::keySequence(view, QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 3); // header, one row, and the empty text after the last line
    QVERIFY(lines[0].startsWith("Date\tClose\tSign\tDailyProfit"));
    // Button 1 of Nyse1 is id 13, and row 0 is day 0, so the close is 13 + 0/100.
    QCOMPARE(lines[1].split('\t').at(1), QString("13,0000")); // as the grid shows it
    QCOMPARE(lines[1].split('\t').at(0), QString("14.07.97"));
}

void MarketWindowTest::aFailingStepEndsTheCycleQuietly() {
    // Without a forecast session BindInstrumentData fails: the cycle ends there.
    const auto session = appState().session;
    // The window is built while the session is missing and the session is put back before the
    // click. That the cycle still fails shows that the window uses what it got when it was built.
    appState().session.reset();
    MarketWindow window(MarketKind::Cur);
    appState().session = session;
    window.show();
    // Also an expectation: Qt Test fails the case if this warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cur: No forecast file is open.*"));
    window.clickToolbarButton(2);
    // The id is set before the binding fails and is not taken back; button 2 of Cur is id 3.
    QCOMPARE(appState().currentInstrumentId, qint16(3));
    QVERIFY(window.state().dataBound);
    QVERIFY(!window.statisticsGrid()->isVisible());
    // The steps after the failed one did not run: the grid stays hidden and the chart is not told
    // to draw. The pointer is restored all the same.
    QVERIFY(window.chart().property(ChartProperty::DrawMode).toInt() != int(ChartDrawMode::Draw));
    QCOMPARE(mousePointer(), Pointer::Default);
    // The window counts as bound although no recordset was opened, and closing it must cope with
    // that.
    QVERIFY(window.close());
}

QTEST_MAIN(MarketWindowTest)
#include "MarketWindowTest.moc"
