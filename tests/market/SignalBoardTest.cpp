// The signal board on a small file whose figures are worked out by hand below, then sorted,
// grouped, chosen from and copied with the keys.

#include "core/AppState.h"
#include "forecast/ForecastSession.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/SignalBoardModel.h"
#include "signals/SignalColour.h"
#include "tools/demo/ForecastWriter.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrx;
using forecastwriter::ForecastFixture;
using forecastwriter::StatRow;

namespace {

const QDate kFirst(1997, 7, 1);

// The newest row's values for the stop levels: close C, daily profit D, average profit P,
// average loss L, hit ratio H.
void setNewest(StatRow& row, double d, double p, std::optional<double> l) {
    row.dailyProfit = d;
    row.avgProfit = p;
    row.avgLoss = l;
    row.hitRatio = 0.5;
}

// 1 US$-DEM: nine days, signs B S S B B S S B B, NetProfit as below. The current period is
// the last two rows (since 8 July, age 2). The earlier BUY periods are day 1 (0.2 - 0 =
// 0.2) and days 4-5 (0.0 - 0.1 = -0.1): 2 periods, 1 profitable, mean 0.05. The peak 0.5
// falls to 0.0: the largest drawdown 0.5; the newest row is the peak: now 0. Newest C 1.7,
// D 0.01, P 0.02, L -0.012: stop profit 1.7 + 0.01 + 0.02 = 1.73 (+1.76% of the close),
// stop loss 1.7 - 0.01 - 0.012 = 1.678 (-1.29%).
//
// 13 Coca Cola: SELL throughout, on 1 February, then 7 and 8 July, NetProfit 1.0, 0.5, 0.8:
// since 1 February, age 3, no earlier periods (no mean), drawdowns 0.5 and 0.2. Newest C 50,
// D 0.5, P 1, L -0.8: stop profit 50 - 0.5 - 1 = 48.5 (-3.00%), stop loss 50 + 0.5 + 0.8 =
// 51.3 (+2.60%). The last three months hold only the two July rows.
//
// 20 3 Coms: one BUY row without AvgLoss: a stop profit of 5 + 0.1 + 0.2 = 5.3 and no stop
// loss.
//
// 24 Microsoft: two BUY rows, NetProfit 5 then 4: the curve falls by 1 though it ends
// highest. Newest C 30, D and P both `microsoftStep`: a stop profit of 30 + 2 steps.
//
// Every other instrument has no rows.
ForecastFixture boardFixture(double microsoftStep = 0.3) {
    ForecastFixture fixture;
    fixture.addAllNames();
    const std::string signs = "BSSBBSSBB";
    const double netProfit[] = {0.2, 0.5, 0.1, 0.0, 0.0, 0.6, 0.4, 1.1, 1.3};
    for (int day = 0; day < 9; ++day) {
        StatRow& row = fixture.addStat(1, kFirst.addDays(day), 1.6, std::string(1, signs[day]));
        row.netProfit = netProfit[day];
        if (day == 8) {
            row.close = 1.7;
            setNewest(row, 0.01, 0.02, -0.012);
        }
    }
    fixture.addStat(13, QDate(1997, 2, 1), 40, "S").netProfit = 1.0;
    fixture.addStat(13, QDate(1997, 7, 7), 45, "S").netProfit = 0.5;
    StatRow& coke = fixture.addStat(13, QDate(1997, 7, 8), 50, "S");
    coke.netProfit = 0.8;
    setNewest(coke, 0.5, 1.0, -0.8);
    StatRow& coms = fixture.addStat(20, QDate(1997, 7, 8), 5, "B");
    coms.netProfit = 0.3;
    setNewest(coms, 0.1, 0.2, std::nullopt);
    fixture.addStat(24, QDate(1997, 7, 7), 29, "B").netProfit = 5;
    StatRow& microsoft = fixture.addStat(24, QDate(1997, 7, 8), 30, "B");
    microsoft.netProfit = 4;
    setNewest(microsoft, microsoftStep, microsoftStep, -0.5);
    return fixture;
}

QStringList rowTexts(const SignalBoardModel& model, int row) {
    QStringList texts;
    for (int column = 0; column < SignalBoardModel::ColumnCount; ++column)
        texts << model.cellText(row, column);
    return texts;
}

/// The rows as instrument names, headings in brackets.
QStringList order(const SignalBoardModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << (model.isHeading(row) ? QStringLiteral("[%1]").arg(model.cellText(row, 0))
                                       : model.cellText(row, 0));
    return names;
}

/// The instruments with a figure in `column`, in board order.
QStringList withFigure(const SignalBoardModel& model, int column) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        if (!model.isHeading(row) && !model.cellText(row, column).isEmpty())
            names << model.cellText(row, 0);
    return names;
}

void clickHeader(QTableView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

class SignalBoardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_board.reset(); }
    void cleanupTestCase() { resetAppState(); }

    void showsTheFiguresWorkedOutByHand();
    void missingFiguresAreBlankAndRowsReadAsText();
    void headerClicksSortWithinGroupsAndReverse();
    void keysSortTheCurrentColumnAndDropTheGroups();
    void enterAndDoubleClickChooseTheInstrument();
    void copiesSelectedRowsWithCtrlC();
    void refillKeepsSortAndCurrentInstrument();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SignalBoardWindow> m_board;
};

void SignalBoardTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString path = m_dir.filePath("QRX.ntw");
    boardFixture().write(path);
    resetAppState();
    appState().appFolder = m_dir.path() + u'/';
    appState().forecastFile = path;
    appState().session = ForecastSession::open(path);
}

void SignalBoardTest::init() {
    m_board = std::make_unique<SignalBoardWindow>();
    m_board->resize(1400, 800);
    m_board->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_board.get()));
}

void SignalBoardTest::showsTheFiguresWorkedOutByHand() {
    const SignalBoardModel& model = *m_board->model();
    QCOMPARE(m_board->windowTitle(), QStringLiteral("Signal Board"));
    QCOMPARE(m_board->accessibleName(), QStringLiteral("Signal Board"));
    QCOMPARE(rowTexts(model, model.rowOfInstrument(1)),
             QStringList({"US$-DEM", "BUY", "", "08/07/1997", "2", "1.7000", "1.7300", "+1.76%",
                          "1.6780", "-1.29%", "2", "1", "0.0500", "0.5000", "0.0000", ""}));
    QCOMPARE(rowTexts(model, model.rowOfInstrument(13)),
             QStringList({"Coca Cola", "SELL", "", "01/02/1997", "3", "50.0000", "48.5000",
                          "-3.00%", "51.3000", "+2.60%", "0", "0", "", "0.5000", "0.2000", ""}));
    QCOMPARE(rowTexts(model, model.rowOfInstrument(20)),
             QStringList({"3 Coms", "BUY", "", "08/07/1997", "1", "5.0000", "5.3000", "+6.00%", "",
                          "", "0", "0", "", "0.0000", "0.0000", ""}));

    // The curves: all nine rows of US$-DEM, the two July rows of Coca Cola.
    const auto curve = [&](qint16 id) {
        return model.index(model.rowOfInstrument(id), SignalBoardModel::NetProfitColumn);
    };
    QCOMPARE(curve(1).data(SignalBoardModel::CurveRole).value<QList<double>>(),
             QList<double>({0.2, 0.5, 0.1, 0.0, 0.0, 0.6, 0.4, 1.1, 1.3}));
    QCOMPARE(curve(13).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Net profit from 0.5000 to 0.8000"));
    QCOMPARE(curve(1).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Net profit from 0.2000 to 1.3000"));

    // The signals in the signal panel's colours.
    const auto signal = [&](qint16 id) {
        return model.index(model.rowOfInstrument(id), SignalBoardModel::SignalColumn)
            .data(Qt::ForegroundRole)
            .value<QColor>();
    };
    QCOMPARE(signal(1), signalCaptionColour(SignalDirection::Buy));
    QCOMPARE(signal(13), signalCaptionColour(SignalDirection::Sell));
}

void SignalBoardTest::missingFiguresAreBlankAndRowsReadAsText() {
    const SignalBoardModel& model = *m_board->model();
    // DAX 40 has no rows: its name and nothing else, never a 0.
    const QStringList dax = rowTexts(model, model.rowOfInstrument(6));
    QCOMPARE(dax.first(), QStringLiteral("DAX 40"));
    QCOMPARE(dax.mid(1), QStringList(SignalBoardModel::ColumnCount - 1, QString()));
    QVERIFY(model.index(model.rowOfInstrument(6), 0)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("no rows")));

    // Each cell reads as its text to assistive technology, the curve as a sentence.
    QTableView* view = m_board->view();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QVERIFY(table && table->tableInterface());
    const int row = model.rowOfInstrument(1);
    const auto cellName = [&](int column) {
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    QCOMPARE(cellName(SignalBoardModel::InstrumentColumn), QStringLiteral("US$-DEM"));
    QCOMPARE(cellName(SignalBoardModel::SignalColumn), QStringLiteral("BUY"));
    QCOMPARE(cellName(SignalBoardModel::AgeColumn), QStringLiteral("2"));
    QCOMPARE(cellName(SignalBoardModel::NetProfitColumn),
             QStringLiteral("Net profit from 0.2000 to 1.3000"));
    QCOMPARE(m_board->keepGroups()->accessibleName(), QStringLiteral("Keep groups"));
}

void SignalBoardTest::headerClicksSortWithinGroupsAndReverse() {
    SignalBoardModel& model = *m_board->model();
    QTableView* view = m_board->view();
    // Unsorted: the menus' order under the four headings.
    QCOMPARE(order(model).mid(0, 8), QStringList({"[Currencies]", "US$-DEM", "US$-JPY", "GBP-US$",
                                                  "NZ$-US$", "US$-CHF", "AU$ - US$", "[Indices]"}));
    QCOMPARE(model.rowCount(), 28);

    clickHeader(view, SignalBoardModel::CloseColumn);
    QCOMPARE(model.sortColumn(), int(SignalBoardModel::CloseColumn));
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(order(model).at(0), QStringLiteral("[Currencies]"));
    // Within the Nasdaq group 3 Coms and Microsoft have a close; the others follow in menu
    // order.
    const int nasdaq = int(order(model).indexOf(QStringLiteral("[Stocks Nasdaq]")));
    QCOMPARE(order(model).mid(nasdaq, 4),
             QStringList({"[Stocks Nasdaq]", "3 Coms", "Microsoft", "Oracle"}));
    clickHeader(view, SignalBoardModel::CloseColumn);
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    // Reversed, and a missing close still last.
    QCOMPARE(order(model).mid(nasdaq, 4),
             QStringList({"[Stocks Nasdaq]", "Microsoft", "3 Coms", "Oracle"}));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), int(SignalBoardModel::CloseColumn));
    // Across the groups, once they are dropped.
    m_board->keepGroups()->setChecked(false);
    QCOMPARE(withFigure(model, SignalBoardModel::CloseColumn),
             QStringList({"Coca Cola", "Microsoft", "3 Coms", "US$-DEM"}));
    clickHeader(view, SignalBoardModel::CloseColumn);
    QCOMPARE(withFigure(model, SignalBoardModel::CloseColumn),
             QStringList({"US$-DEM", "3 Coms", "Microsoft", "Coca Cola"}));

    // The curve by the movement it draws: Microsoft's falls, 3 Coms' one point stays level,
    // though Microsoft ends highest and 3 Coms lowest.
    clickHeader(view, SignalBoardModel::NetProfitColumn);
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(withFigure(model, SignalBoardModel::SignalColumn),
             QStringList({"Microsoft", "3 Coms", "Coca Cola", "US$-DEM"}));
    m_board->keepGroups()->setChecked(true);

    // Headings span the row and can't be entered: Up from the first instrument stays there.
    QCOMPARE(view->columnSpan(0, 0), int(SignalBoardModel::ColumnCount));
    m_board->setCurrentInstrument(1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(m_board->currentInstrument(), qint16(1));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(m_board->currentInstrument(), qint16(2));
}

void SignalBoardTest::keysSortTheCurrentColumnAndDropTheGroups() {
    SignalBoardModel& model = *m_board->model();
    QTableView* view = m_board->view();
    view->setFocus();
    m_board->setCurrentInstrument(13);
    for (int i = 0; i < SignalBoardModel::AgeColumn; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), int(SignalBoardModel::AgeColumn));

    // The Menu key opens the grid menu; its Sort item sorts by the current column.
    QTest::keyClick(view, Qt::Key_Menu);
    QTRY_VERIFY(m_board->menu()->isVisible());
    QCOMPARE(m_board->menu()->actions().at(1)->text(), QStringLiteral("&Sort by Age"));
    QTest::keyClick(m_board->menu(), Qt::Key_S);
    QTRY_VERIFY(!m_board->menu()->isVisible());
    QCOMPARE(model.sortColumn(), int(SignalBoardModel::AgeColumn));
    QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
    m_board->sortByCurrentColumn();
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    // Shift+F10 opens the same menu.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(m_board->menu()->isVisible());
    m_board->menu()->close();

    // Without the groups: one list, oldest signal first, the current row kept.
    m_board->keepGroups()->setFocus();
    QTest::keyClick(m_board->keepGroups(), Qt::Key_Space);
    QVERIFY(!model.grouped());
    QCOMPARE(model.rowCount(), 24);
    QCOMPARE(withFigure(model, SignalBoardModel::AgeColumn),
             QStringList({"Coca Cola", "US$-DEM", "Microsoft", "3 Coms"}));
    QCOMPARE(m_board->currentInstrument(), qint16(13));
    QTest::keyClick(m_board->keepGroups(), Qt::Key_Space);
    QCOMPARE(model.rowCount(), 28);
    QCOMPARE(m_board->currentInstrument(), qint16(13));
}

void SignalBoardTest::enterAndDoubleClickChooseTheInstrument() {
    QSignalSpy chosen(m_board.get(), &SignalBoardWindow::instrumentChosen);
    QTableView* view = m_board->view();
    view->setFocus();
    m_board->setCurrentInstrument(13);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    const QModelIndex dax = m_board->model()->index(m_board->model()->rowOfInstrument(6), 0);
    // A double-click is a press, a release, then the second press arriving as a double-click.
    const QPoint daxCell = view->visualRect(dax).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, daxCell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, daxCell);
    QCOMPARE(chosen.size(), 3);
    QCOMPARE(chosen.at(0).at(0).value<qint16>(), qint16(14)); // Philip Morris, below Coca Cola
    QCOMPARE(chosen.at(1).at(0).value<qint16>(), qint16(14));
    QCOMPARE(chosen.at(2).at(0).value<qint16>(), qint16(6));
}

void SignalBoardTest::copiesSelectedRowsWithCtrlC() {
    QTableView* view = m_board->view();
    view->setFocus();
    m_board->setCurrentInstrument(1);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.size(), 4); // header, two rows, the empty text after the last break
    QCOMPARE(lines.at(0).split(u'\t').first(), QStringLiteral("Instrument"));
    QCOMPARE(lines.at(0).split(u'\t').last(), QStringLiteral("Net profit"));
    QCOMPARE(lines.at(1), QStringLiteral("US$-DEM\tBUY\t\t08/07/1997\t2\t1.7000\t1.7300\t+1.76%\t"
                                         "1.6780\t-1.29%\t2\t1\t0.0500\t0.5000\t0.0000\t"
                                         "0.2000 to 1.3000"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("US$-JPY\t\t")));
}

// A new file whose figures stand in another order: the board sorts them as it sorted the
// old ones. Microsoft's stop profit is +2.00% of its close in the first file, +10.00% in
// the new one, on either side of 3 Coms' +6.00%.
void SignalBoardTest::refillKeepsSortAndCurrentInstrument() {
    m_board->view()->sortByColumn(SignalBoardModel::ToStopProfitColumn, Qt::DescendingOrder);
    m_board->setCurrentInstrument(20);
    QCOMPARE(withFigure(*m_board->model(), SignalBoardModel::ToStopProfitColumn),
             QStringList({"US$-DEM", "Coca Cola", "3 Coms", "Microsoft"}));

    const QString newer = m_dir.filePath("newer/QRX.ntw");
    QVERIFY(QDir().mkpath(QFileInfo(newer).path()));
    boardFixture(1.5).write(newer);
    const auto firstFile = appState().session;
    const auto restore = qScopeGuard([&] {
        appState().session = firstFile;
        appState().forecastFile = m_dir.filePath("QRX.ntw");
    });
    appState().session = ForecastSession::open(newer);
    appState().forecastFile = newer;
    m_board->refill();
    QCOMPARE(m_board->model()->sortColumn(), int(SignalBoardModel::ToStopProfitColumn));
    QCOMPARE(m_board->currentInstrument(), qint16(20));
    QCOMPARE(withFigure(*m_board->model(), SignalBoardModel::ToStopProfitColumn),
             QStringList({"US$-DEM", "Coca Cola", "Microsoft", "3 Coms"}));
    QCOMPARE(m_board->model()->cellText(m_board->model()->rowOfInstrument(24),
                                        SignalBoardModel::ToStopProfitColumn),
             QStringLiteral("+10.00%"));
}

QTEST_MAIN(SignalBoardTest)
#include "SignalBoardTest.moc"
