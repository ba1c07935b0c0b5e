// The signal board's track figures and the track record of the same instrument come from
// the same rows: rows without a NetProfit stay in both, as no change of the net profit, so
// that the periods split where the board's do. Checked by hand on a small file and for
// every instrument of it and of the demo file, with and without Null NetProfits.

#include "forecast/ForecastSession.h"
#include "marketsession/ForecastFigures.h"
#include "marketsession/InstrumentRecord.h"
#include "marketsession/RecordModels.h"
#include "marketsession/SignalBoardModel.h"
#include "support/TempDir.h"
#include "tools/demo/DemoForecast.h"
#include "tools/demo/ForecastWriter.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace qrx;

namespace {

const QLocale kBritishLocale(QLocale::English, QLocale::UnitedKingdom);
constexpr qint16 kNullsId = 1;

// Instrument 1, NetProfit Null on the first row, on a period of one row, inside a period,
// at a period's end and on the newest row:
//
//   row  date         sign  net profit  as of
//    1    1 Jul 1997   B     -           0
//    2    2 Jul 1997   B     1.0         1.0
//    3    3 Jul 1997   S     -           1.0
//    4    4 Jul 1997   B     0.5         0.5
//    5    7 Jul 1997   B     -           0.5
//    6    8 Jul 1997   B     1.5         1.5
//    7    9 Jul 1997   S     1.2         1.2
//    8   10 Jul 1997   S     -           1.2
//    9   11 Jul 1997   B     2.0         2.0
//   10   14 Jul 1997   B     -           2.0
//
// Periods: BUY 1-2 (result 1.0), SELL 3 (0), BUY 4-6 (0.5, best 0.5, worst -0.5), SELL 7-8
// (-0.3), BUY 9-10 open (0.8). Rows that left out the Null ones would make BUY 2-6 one
// period and the open one begin on 11 Jul with one row. The deepest drawdown is 0.5, from
// 2 Jul to 4 Jul, recovered two trading days later on 8 Jul.
forecastwriter::ForecastFixture nullsFixture() {
    forecastwriter::ForecastFixture fixture;
    fixture.addAllNames();
    struct Row {
        QDate date;
        const char* sign;
        std::optional<double> netProfit;
    };
    const Row rows[] = {
        {QDate(1997, 7, 1), "B", std::nullopt}, {QDate(1997, 7, 2), "B", 1.0},
        {QDate(1997, 7, 3), "S", std::nullopt}, {QDate(1997, 7, 4), "B", 0.5},
        {QDate(1997, 7, 7), "B", std::nullopt}, {QDate(1997, 7, 8), "B", 1.5},
        {QDate(1997, 7, 9), "S", 1.2},          {QDate(1997, 7, 10), "S", std::nullopt},
        {QDate(1997, 7, 11), "B", 2.0},         {QDate(1997, 7, 14), "B", std::nullopt},
    };
    for (const Row& row : rows) {
        forecastwriter::StatRow& stat = fixture.addStat(kNullsId, row.date, 1.5, row.sign);
        stat.dailyProfit = 0.1;
        stat.netProfit = row.netProfit;
        stat.avgProfit = 0.5;
        stat.avgLoss = -0.5;
        stat.hitRatio = 0.5;
    }
    return fixture;
}

/// The demo file, with the NetProfit of some rows made Null: every 29th row of an
/// instrument and the first row of every third period.
forecastwriter::ForecastContent demoContent(bool withNulls) {
    forecastwriter::DemoOptions options;
    options.newest = QDate(2024, 3, 8);
    forecastwriter::ForecastContent content = forecastwriter::generateDemo(options);
    if (!withNulls)
        return content;
    std::map<int, int> rowsSoFar;
    std::map<int, int> periodsSoFar;
    std::map<int, std::string> lastSign;
    for (forecastwriter::StatRow& row : content.stats) {
        const int index = rowsSoFar[row.id]++;
        const std::string sign = row.sign.value_or("");
        const bool periodBegins = lastSign.count(row.id) && lastSign[row.id] != sign;
        lastSign[row.id] = sign;
        if (periodBegins)
            ++periodsSoFar[row.id];
        if (index % 29 == 0 || (periodBegins && periodsSoFar[row.id] % 3 == 0))
            row.netProfit.reset();
    }
    return content;
}

QStringList periodRow(const RecordPeriodsModel& model, int row) {
    QStringList texts;
    for (int column = 0; column < RecordPeriodsModel::ColumnCount; ++column)
        texts << model.cellText(row, column);
    return texts;
}

/// The board's track figures of an instrument are those of the record's periods.
void expectBoardAgreesWithRecord(const BoardInstrument& board, const InstrumentRecord& record) {
    SCOPED_TRACE("instrument " + std::to_string(record.id));
    ASSERT_TRUE(board.failure.isEmpty()) << board.failure.toStdString();
    const auto& track = board.figures.track;
    ASSERT_EQ(track.has_value(), !record.periods.empty());
    if (!track)
        return;
    const RecordPeriod& open = record.periods.back();
    EXPECT_TRUE(open.open);
    EXPECT_EQ(track->direction, open.direction);
    EXPECT_EQ(track->since, open.first);
    EXPECT_EQ(track->ageRows, open.tradingDays);

    int periods = 0;
    int profitable = 0;
    double sum = 0;
    for (const RecordPeriod& period : record.periods)
        if (!period.open && period.direction == open.direction) {
            ++periods;
            profitable += period.result > 0 ? 1 : 0;
            sum += period.result;
        }
    EXPECT_EQ(track->record.periods, periods);
    EXPECT_EQ(track->record.profitable, profitable);
    if (periods > 0) {
        ASSERT_TRUE(track->record.meanResult);
        EXPECT_EQ(*track->record.meanResult, sum / periods);
    } else {
        EXPECT_FALSE(track->record.meanResult);
    }
    const auto& deepest = record.figures.deepestDrawdown;
    EXPECT_EQ(track->maxDrawdown, deepest ? deepest->depth : 0.0);
    EXPECT_EQ(track->currentDrawdown, record.figures.currentDrawdown);
}

/// For every instrument: the board read on its own and each record read on its own, and
/// the figures computed once for the file, in which both come from one reading.
void expectEveryInstrumentAgrees(const QString& path) {
    SCOPED_TRACE(path.toStdString());
    const std::shared_ptr<ForecastSession> session = ForecastSession::open(path);
    session->readAll();
    const std::vector<BoardInstrument> board = readBoard(session, path, kBritishLocale);
    ASSERT_EQ(board.size(), 24u);
    for (const BoardInstrument& entry : board)
        expectBoardAgreesWithRecord(entry, instrumentRecord(session, path, entry.figures.id));

    const auto figures = computeFiguresNow(session, path, kBritishLocale);
    ASSERT_EQ(figures->board.size(), 24u);
    ASSERT_EQ(figures->records.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        const InstrumentRecord& record = *figures->records[i].record;
        EXPECT_EQ(record.id, board[i].figures.id);
        EXPECT_EQ(record.name, board[i].figures.name);
        EXPECT_EQ(record.periods.size(), instrumentRecord(session, path, record.id).periods.size());
        expectBoardAgreesWithRecord(figures->board[i], record);
    }
}

class BoardAndRecord : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(BoardAndRecord, RowsWithoutANetProfitStayInTheirPeriodsAsNoChange) {
    const QString path = m_dir.filePath(QStringLiteral("QRX.ntw"));
    nullsFixture().write(path);
    const std::shared_ptr<ForecastSession> session = ForecastSession::open(path);
    const InstrumentRecord record = instrumentRecord(session, path, kNullsId);
    ASSERT_EQ(record.rows.size(), 10u);

    RecordPeriodsModel periods;
    periods.setRecord(record, kBritishLocale);
    const std::vector<QStringList> expected = {
        {"BUY", "01/07/1997", "02/07/1997", "2", "1.5000", "1.5000", "1.0000", "66.67%", "1.0000",
         "0.0000", "1.0000"},
        {"SELL", "03/07/1997", "03/07/1997", "1", "1.5000", "1.5000", "0.0000", "0.00%", "0.0000",
         "0.0000", "1.0000"},
        {"BUY", "04/07/1997", "08/07/1997", "3", "1.5000", "1.5000", "0.5000", "33.33%", "0.5000",
         "-0.5000", "1.5000"},
        {"SELL", "09/07/1997", "10/07/1997", "2", "1.5000", "1.5000", "-0.3000", "-20.00%",
         "-0.3000", "-0.3000", "1.2000"},
        {"BUY (open)", "11/07/1997", "14/07/1997", "2", "1.5000", "1.5000", "0.8000", "53.33%",
         "0.8000", "0.8000", "2.0000"},
    };
    ASSERT_EQ(periods.rowCount(), int(expected.size()));
    for (int row = 0; row < periods.rowCount(); ++row)
        EXPECT_EQ(periodRow(periods, row), expected[std::size_t(row)]) << row;

    // No made-up net profit: the drawdown curve has no point where the file has no
    // NetProfit, and no peak or trough is taken there.
    const std::vector<double> drawdown = {NAN, 0, NAN, -0.5, NAN, 0, -0.3, NAN, 0, NAN};
    ASSERT_EQ(record.drawdown.size(), drawdown.size());
    for (std::size_t row = 0; row < drawdown.size(); ++row) {
        EXPECT_EQ(std::isnan(record.drawdown[row]), std::isnan(drawdown[row])) << row;
        if (!std::isnan(drawdown[row]))
            EXPECT_DOUBLE_EQ(record.drawdown[row], drawdown[row]) << row;
    }
    const RecordFigures& f = record.figures;
    EXPECT_EQ(f.netResult, 2.0); // as of the newest row, which has none of its own
    EXPECT_EQ(f.periods, 4);
    EXPECT_EQ(f.profitable, 2);
    ASSERT_TRUE(f.deepestDrawdown);
    EXPECT_EQ(f.deepestDrawdown->depth, 0.5);
    EXPECT_EQ(f.deepestDrawdown->peak, QDate(1997, 7, 2));
    EXPECT_EQ(f.deepestDrawdown->trough, QDate(1997, 7, 4));
    EXPECT_EQ(f.deepestDrawdown->recoveryDays, 2);
    EXPECT_EQ(f.currentDrawdown, 0);
    EXPECT_EQ(recordNotes(record),
              QStringList({"5 rows without a NetProfit: no change counted on those days."}));

    // The board beside it: BUY since 11 Jul for 2 days, after two BUY periods that both
    // gained (1.0 and 0.5).
    const std::vector<BoardInstrument> board = readBoard(session, path, kBritishLocale);
    const auto& track = board[kNullsId - 1].figures.track;
    ASSERT_TRUE(track);
    EXPECT_EQ(track->since, QDate(1997, 7, 11));
    EXPECT_EQ(track->ageRows, 2);
    EXPECT_EQ(track->record.periods, 2);
    EXPECT_EQ(track->record.profitable, 2);
    EXPECT_EQ(track->record.meanResult, 0.75);
    expectBoardAgreesWithRecord(board[kNullsId - 1], record);
}

TEST_F(BoardAndRecord, AgreeForEveryInstrumentOfTheSmallFileAndTheDemoFile) {
    const QString small = m_dir.filePath(QStringLiteral("nulls.ntw"));
    nullsFixture().write(small);
    expectEveryInstrumentAgrees(small);
    for (const bool withNulls : {false, true}) {
        const QString demo = m_dir.filePath(withNulls ? QStringLiteral("demo-nulls.ntw")
                                                      : QStringLiteral("demo.ntw"));
        forecastwriter::writeForecast(demo, demoContent(withNulls));
        expectEveryInstrumentAgrees(demo);
    }
}

} // namespace
