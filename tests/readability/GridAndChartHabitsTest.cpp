// The grids and the chart of a market window as keyboard and mouse users of any desktop
// expect them: no selection that the user didn't make, the charted statistic marked in
// its header, charting and the grid menu from the keyboard, whole texts on request, and
// the chart copied as a picture.
#include "charts/Graph.h"
#include "core/AppState.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "support/MarketForecastFile.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

using namespace qrx;

namespace {

// Must be called before the action that opens the box: a modal box runs its own event loop, and
// the timer fires inside it and accepts the box. If no message box is active by then, nothing is
// closed.
void closeMessageBoxSoon() {
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
}

// The cast is unchecked and relies on the window's chart widget being a Graph.
QString chartTitle(const MarketWindow& window) {
    return static_cast<const Graph*>(window.chartWidget())->shownTitle();
}

} // namespace

class GridAndChartHabitsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath("QRX.ntw");
        // The 30 written here fixes the row numbers used below: the newest date is row 29 of the
        // statistics grid.
        writeMarketForecastFile(path, 30);
        // The reset comes first so that it can't undo the folder and session set after it.
        resetAppState();
        appState().appFolder = m_dir.path() + u'/';
        appState().session = ForecastSession::open(path);
    }
    // Runs while the temporary folder still exists, since m_dir removes it only when the test
    // object is destroyed.
    void cleanupTestCase() { resetAppState(); }

    void init() {
        m_window = std::make_unique<MarketWindow>(MarketKind::Nyse1);
        m_window->resize(1000, 700);
        m_window->show();
        // Focus, mouse and geometry checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->clickToolbarButton(1);
        QTRY_VERIFY(m_window->adviceGrid()->isVisible());
    }
    // Destroying the window keeps marks, focus and selections from leaking into the next test.
    void cleanup() { m_window.reset(); }

    void adviceGridShowsNoSelectionUntilTheUserMakesOne() {
        QTableView* advice = m_window->adviceGrid()->view();
        QVERIFY(!advice->selectionModel()->hasSelection());
        // The view's current index and the grid's current row are separate things: the view has
        // none, while the grid reports row 0.
        QVERIFY(!advice->currentIndex().isValid());
        QCOMPARE(m_window->adviceGrid()->currentRow(), 0); // the source's row all the same
        // A second cycle must not bring a selection along either.
        m_window->clickToolbarButton(2);
        QVERIFY(!advice->selectionModel()->hasSelection());
        // The statistics grid still shows the newest date as its current row.
        QCOMPARE(m_window->statisticsGrid()->currentRow(), 29);

        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view.
        QTest::mouseClick(advice->viewport(), Qt::LeftButton, {},
                          advice->visualRect(advice->model()->index(1, 0)).center());
        QCOMPARE(m_window->adviceGrid()->selectedRows(), QList<int>{1});
    }

    void theChartedStatisticIsMarkedUntilTheNetProfitChartReturns() {
        DataGrid* grid = m_window->statisticsGrid();
        QCOMPARE(grid->markedColumn(), -1); // the net-profit chart
        // Emitting the header's signal stands in for a click on that column.
        emit grid->view()->horizontalHeader()->sectionClicked(3);
        QCOMPARE(grid->markedColumn(), 3);
        // Together these two lines require a mark in front of the name without fixing which one;
        // an unmarked column shows the bare name.
        QVERIFY(grid->headerText(3).endsWith(QStringLiteral("DailyProfit")));
        QVERIFY(grid->headerText(3) != QStringLiteral("DailyProfit"));
        QCOMPARE(grid->headerText(4), QStringLiteral("NetProfit"));

        closeMessageBoxSoon(); // Sign is refused and the chart stays
        emit grid->view()->horizontalHeader()->sectionClicked(2);
        QCOMPARE(grid->markedColumn(), 3);

        m_window->activateView(); // blank: nothing charted
        QCOMPARE(grid->markedColumn(), -1);
        emit grid->view()->horizontalHeader()->sectionClicked(12);
        QCOMPARE(grid->markedColumn(), 12);
        m_window->clickToolbarButton(3); // the next cycle charts the net profit again
        QVERIFY(chartTitle(*m_window).endsWith(QStringLiteral(" - Net Profit")));
        QCOMPARE(grid->markedColumn(), -1);
    }

    void enterOrSpaceChartsTheCurrentColumn_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("statistic");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 4 << "NetProfit";
        // The keypad's Enter is a key code of its own, so it has its own row beside Return.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 9 << "HitRatio";
        QTest::newRow("Space") << int(Qt::Key_Space) << 12 << "AvgProfit";
    }

    void enterOrSpaceChartsTheCurrentColumn() {
        QFETCH(int, key);
        QFETCH(int, column);
        QFETCH(QString, statistic);
        QTableView* view = m_window->statisticsGrid()->view();
        view->setFocus();
        // The current cell's column, not its row, picks the statistic; row 29 is the last one.
        view->setCurrentIndex(view->model()->index(29, column));
        // A real keypad Enter arrives with the keypad modifier, so the simulated one carries it
        // too.
        QTest::keyClick(view, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The key has to update three places in step: the window's state, the chart's title and
        // the header mark.
        QCOMPARE(m_window->state().selectedStatistic, statistic);
        QVERIFY(chartTitle(*m_window).endsWith(QStringLiteral(" - ") + statistic));
        QCOMPARE(m_window->statisticsGrid()->markedColumn(), column);
    }

    void theMenuKeyAndShiftF10OpenTheGridAndChartMenus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theMenuKeyAndShiftF10OpenTheGridAndChartMenus() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        for (DataGrid* grid : {m_window->statisticsGrid(), m_window->adviceGrid()}) {
            grid->view()->setFocus();
            QTest::keyClick(grid->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QTRY_VERIFY(grid->menu()->isVisible());
            grid->menu()->close();
        }
        // The chart's one command, Copy Chart, is as near to the keys as the grids' are.
        auto* chart = static_cast<Graph*>(m_window->chartWidget());
        chart->setFocus();
        QTest::keyClick(chart, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(chart->menu()->isVisible());
        chart->menu()->close();
    }

    // An advice line wider than what the grid shows of it: the tooltip and Copy give it whole.
    void aCutAdviceLineCanBeReadWhole() {
        DataGrid* grid = m_window->adviceGrid();
        QTableView* view = grid->view();
        const QString line = view->model()->index(0, 0).data().toString();
        // Makes sure the column itself holds the whole line, so any cut after the resize comes
        // from the edge of the view.
        QVERIFY(view->columnWidth(0) >= view->fontMetrics().horizontalAdvance(line));
        grid->resize(60, grid->height());                      // the view's edge now cuts the line
        QTRY_VERIFY(view->horizontalScrollBar()->isVisible()); // scrolls to its end
        // A point near the cell's corner stays in sight; the centre of a long line could lie
        // outside the narrowed grid.
        const QPoint inCell = view->visualRect(view->model()->index(0, 0)).topLeft() + QPoint(5, 5);
        // Sent directly to the viewport, so the test needn't hover and wait for the tooltip delay.
        QHelpEvent help(QEvent::ToolTip, inCell, view->viewport()->mapToGlobal(inCell));
        QApplication::sendEvent(view->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), line);

        view->selectRow(0);
        grid->copySelection();
        QVERIFY(QApplication::clipboard()->text().contains(line));
    }

    void theChartCopiesAsAPicture() {
        auto* chart = static_cast<Graph*>(m_window->chartWidget());
        // Clears the clipboard so that an earlier picture can't make the test pass.
        QApplication::clipboard()->clear();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                                chart->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(chart, &click);
        QTRY_VERIFY(chart->menu()->isVisible());
        // Relies on the copy command being the first in the chart's menu; an action put before it
        // breaks this test.
        chart->menu()->actions().first()->trigger();
        chart->menu()->close();
        const QImage picture = QApplication::clipboard()->image();
        // Compares only the size with the chart's, not the drawn content.
        QCOMPARE(picture.size(), chart->size());
    }

    void theReadOutNamesTheYear() {
        auto* chart = static_cast<Graph*>(m_window->chartWidget());
        const int y = chart->axisRect()->rect().center().y();
        // The axis turns coordinate 1 into a pixel, so the point stays right when the chart's size
        // or range changes. The height is the middle of the plot area.
        const QString first = chart->toolTipAt(QPoint(int(chart->xAxis->coordToPixel(1)), y));
        // The anchors make the whole text match: the date with a four-digit year, then a value
        // with exactly four decimals. -0.1234 fits, 0.12 doesn't.
        QVERIFY2(QRegularExpression(QStringLiteral("^14-Jul-1997: -?\\d+\\.\\d{4}$"))
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
    }

    // Both charts of the window zoom about the pointer and return to the drawing as opened.
    void bothChartsZoomAndReturnOnDoubleClick() {
        auto* chart = static_cast<Graph*>(m_window->chartWidget());
        DataGrid* grid = m_window->statisticsGrid();
        for (const int column : {-1, 3}) { // the net profit, then DailyProfit
            if (column >= 0)
                emit grid->view()->horizontalHeader()->sectionClicked(column);
            QCOMPARE(chart->shownKeys(), wholeHistory(30));
            const QPoint at(int(chart->xAxis->coordToPixel(10)),
                            chart->axisRect()->rect().center().y());
            QWheelEvent wheel(QPointF(at), chart->mapToGlobal(QPointF(at)), QPoint(),
                              QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(chart, &wheel);
            QVERIFY(chart->isZoomed());
            QVERIFY(chart->toolTipAt(at).startsWith(QStringLiteral("23-Jul")));
            QTest::mouseDClick(chart, Qt::LeftButton, {}, at);
            QVERIFY(!chart->isZoomed());
        }
    }

private:
    // Declared before m_window and so destroyed after it, which keeps the folder in place as long
    // as a window exists.
    QTemporaryDir m_dir;
    std::unique_ptr<MarketWindow> m_window;
};

// Creates the QApplication and runs the private slots, with init and cleanup around each test and
// data row. The moc file is included below because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(GridAndChartHabitsTest)
#include "GridAndChartHabitsTest.moc"
