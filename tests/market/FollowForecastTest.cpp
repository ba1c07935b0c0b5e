// A newer forecast file changes the figures a view shows, not what the trader chose to
// look at: the market window keeps the statistic charted and the part of the history on
// show, the signal board its selection, current cell and the widths given to its columns.

#include "charts/Graph.h"
#include "core/AppState.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/MarketSession.h"
#include "marketsession/SignalBoardModel.h"
#include "tools/demo/ForecastWriter.h"

#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrx;
using forecastwriter::ForecastFixture;

namespace {

constexpr int kIbmButton = 4; // of Nyse1
constexpr qint16 kIbm = 16;
constexpr qint16 kCocaCola = 13;
// A Tuesday: the newer file's newest row, the next day, is a weekday too, so that its
// history is the older one's and one day more.
const QDate kNewest(2024, 3, 12);

int columnOfField(DataGrid& grid, const QString& field) {
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (grid.columnDataField(column).trimmed() == field)
            return column;
    return -1;
}

QList<qint16> selectedInstruments(const SignalBoardWindow& board) {
    QList<qint16> ids;
    for (const QModelIndex& index : board.view()->selectionModel()->selectedRows())
        ids << board.model()->instrumentAt(index.row()).value_or(0);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class FollowForecastTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        ForecastFixture::complete(kNewest, 60, 1).write(path("older"));
        ForecastFixture::complete(kNewest.addDays(1), 61, 7).write(path("newer"));
        // Its history begins after the older file's last weeks.
        ForecastFixture::complete(kNewest.addDays(1), 5, 7).write(path("short"));
    }
    void init() { use("older"); }
    void cleanupTestCase() { resetAppState(); }

    void theMarketWindowKeepsTheStatisticAndThePartOfTheHistory_data() {
        QTest::addColumn<QString>("newer");
        QTest::addColumn<bool>("partKept");
        QTest::newRow("the dates on show are in the newer file") << "newer" << true;
        QTest::newRow("they are not: the whole history") << "short" << false;
    }

    void theMarketWindowKeepsTheStatisticAndThePartOfTheHistory() {
        QFETCH(QString, newer);
        QFETCH(bool, partKept);
        MarketWindow window(MarketKind::Nyse1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.clickToolbarButton(kIbmButton);
        QCOMPARE(appState().currentInstrumentId, kIbm);
        auto* graph = qobject_cast<Graph*>(window.chartWidget());
        emit window.statisticsGrid()->headerClicked(
            columnOfField(*window.statisticsGrid(), QStringLiteral("Close")));
        const QString title = graph->shownTitle();
        QVERIFY2(title.endsWith(QStringLiteral(" - Close")), qPrintable(title));
        graph->zoomAbout(40, 0.2); // points 36 to 47 or so
        const std::optional<DatedPart> before = graph->shownPart();
        const KeyRange keysBefore = graph->shownKeys();
        QVERIFY(before && graph->isZoomed());

        use(newer);
        window.followForecast();

        QCOMPARE(window.session().forecastFile(), path(newer));
        QCOMPARE(graph->shownTitle(), title);
        QCOMPARE(window.state().selectedStatistic, QStringLiteral("Close"));
        QCOMPARE(graph->state().pointCount(), newer == "newer" ? 61 : 5);
        const std::optional<DatedPart> after = graph->shownPart();
        QVERIFY(after);
        QCOMPARE(graph->isZoomed(), partKept);
        if (partKept) {
            QCOMPARE(after->first, before->first);
            QCOMPARE(after->last, before->last);
            // The newer history is the older one and a day more: the same points.
            QVERIFY(graph->shownKeys() == keysBefore);
        }
    }

    // Without a statistic chosen nor a zoom, the window shows the net profit of the whole
    // newer history, as a new choice of the instrument would.
    void aWindowLeftAsItWasShowsTheWholeNetProfit() {
        MarketWindow window(MarketKind::Nyse1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.clickToolbarButton(kIbmButton);
        auto* graph = qobject_cast<Graph*>(window.chartWidget());
        const QString netProfitTitle = graph->shownTitle();
        use("newer");
        window.followForecast();
        QCOMPARE(graph->shownTitle(), netProfitTitle);
        QCOMPARE(graph->state().pointCount(), 61);
        QVERIFY(!graph->isZoomed());
    }

    void theBoardKeepsSelectionCurrentCellAndColumnWidths() {
        SignalBoardWindow board;
        board.resize(1400, 800);
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QTableView* view = board.view();
        const int closeColumn = SignalBoardModel::CloseColumn;
        const int fitted = view->columnWidth(closeColumn);
        view->horizontalHeader()->resizeSection(closeColumn, fitted + 57); // as a drag does
        board.setCurrentInstrument(kIbm);
        const QModelIndex coke = board.model()->index(board.model()->rowOfInstrument(kCocaCola), 0);
        view->selectionModel()->select(coke,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(
            board.model()->index(board.model()->rowOfInstrument(kIbm), closeColumn),
            QItemSelectionModel::NoUpdate);
        const QString closeBefore = board.model()->cellText(board.model()->rowOfInstrument(kIbm),
                                                            SignalBoardModel::CloseColumn);

        use("newer");
        board.followForecast();

        // The figures are the newer file's.
        QVERIFY(board.model()->cellText(board.model()->rowOfInstrument(kIbm),
                                        SignalBoardModel::CloseColumn) != closeBefore);
        QCOMPARE(selectedInstruments(board), QList<qint16>({kCocaCola, kIbm}));
        QCOMPARE(board.currentInstrument(), kIbm);
        QCOMPARE(view->currentIndex().column(), closeColumn);
        QCOMPARE(view->columnWidth(closeColumn), fitted + 57);
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name + ".ntw"); }

    /// The program's forecast from now on, as a switch to a newer file leaves it.
    void use(const QString& name) {
        appState().forecastFile = path(name);
        appState().session = ForecastSession::open(path(name));
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(FollowForecastTest)
#include "FollowForecastTest.moc"
