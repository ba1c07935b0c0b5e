// The track record: current period, earlier periods' results and drawdowns, on small
// tables of rows, and the reading of those rows from a statistics result.

#include "signals/TrackRecord.h"
#include "core/DbError.h"
#include "forecast/Database.h"
#include "signals/StatisticsRows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using qrx::SignalDirection;
using qrx::StatisticsRow;

namespace {

const QDate kFirst(1997, 7, 1);

/// Rows on consecutive days from kFirst: "B" or "S" per character of `signs`, with the
/// NetProfit given for each (nothing: a Null NetProfit).
std::vector<StatisticsRow> rowsOf(const std::string& signs,
                                  const std::vector<std::optional<double>>& netProfit) {
    std::vector<StatisticsRow> rows;
    for (std::size_t i = 0; i < signs.size(); ++i)
        rows.push_back({kFirst.addDays(qint64(i)), 1.0, 0.1, netProfit[i],
                        signs[i] == 'B' ? SignalDirection::Buy : SignalDirection::Sell});
    return rows;
}

struct TrackCase {
    const char* what;
    std::string signs;
    std::vector<std::optional<double>> netProfit;
    SignalDirection direction;
    int sinceDay; ///< index of the row the current period began on
    int ageRows;
    int periods;
    int profitable;
    std::optional<double> meanResult;
    double maxDrawdown;
    double currentDrawdown;
};

TEST(TrackRecord, TableOfCases) {
    const TrackCase cases[] = {
        {"one row", "B", {0.4}, SignalDirection::Buy, 0, 1, 0, 0, std::nullopt, 0, 0},
        {"one long period rising",
         "SSS",
         {1, 2, 3},
         SignalDirection::Sell,
         0,
         3,
         0,
         0,
         std::nullopt,
         0,
         0},
        // Periods of one row each: every result is the change over that one row; the first
        // period's is its NetProfit itself (0 before the first row).
        {"runs of one row",
         "BSBSB",
         {1, 0.5, 1.5, 1, 0.75},
         SignalDirection::Buy,
         4,
         1,
         2,
         2,
         1,
         0.75,
         0.75},
        {"the other direction's periods don't count",
         "SBBSSB",
         {-1, 2, 3, 2.5, 2, 4},
         SignalDirection::Buy,
         5,
         1,
         1,
         1,
         4,
         1,
         0},
        {"a losing earlier period",
         "SSBBSS",
         {1, 2, 1.5, 1, 0.5, 0.75},
         SignalDirection::Sell,
         4,
         2,
         1,
         1,
         2,
         1.5,
         1.25},
        // The running peak starts at the first row, also when it is below 0.
        {"falls from a negative start",
         "BBB",
         {-1, -3, -2},
         SignalDirection::Buy,
         0,
         3,
         0,
         0,
         std::nullopt,
         2,
         1},
        // The newest row's signal begins its period even without a NetProfit, which the
        // drawdowns pass over.
        {"the newest row without a NetProfit",
         "SSB",
         {1, 2, std::nullopt},
         SignalDirection::Buy,
         2,
         1,
         0,
         0,
         std::nullopt,
         0,
         0},
        // A period without a NetProfit is no change: its result 0, not profitable.
        {"an earlier period without a NetProfit",
         "BSBSB",
         {1, 0.5, std::nullopt, 0.8, 2},
         SignalDirection::Buy,
         4,
         1,
         2,
         1,
         0.5,
         0.5,
         0},
        // The running peak starts at the first row that has a NetProfit.
        {"the first rows without a NetProfit",
         "BBS",
         {std::nullopt, -1, -3},
         SignalDirection::Sell,
         2,
         1,
         0,
         0,
         std::nullopt,
         2,
         2},
        {"a new peak after the deepest fall",
         "SBSB",
         {2, 0, 3, 2.5},
         SignalDirection::Buy,
         3,
         1,
         1,
         0,
         -2,
         2,
         0.5},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = rowsOf(c.signs, c.netProfit);
        const auto track = qrx::trackRecord(rows);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->direction, c.direction);
        EXPECT_EQ(track->since, kFirst.addDays(c.sinceDay));
        EXPECT_EQ(track->ageRows, c.ageRows);
        EXPECT_EQ(track->record.periods, c.periods);
        EXPECT_EQ(track->record.profitable, c.profitable);
        ASSERT_EQ(track->record.meanResult.has_value(), c.meanResult.has_value());
        if (c.meanResult)
            EXPECT_DOUBLE_EQ(*track->record.meanResult, *c.meanResult);
        EXPECT_DOUBLE_EQ(track->maxDrawdown, c.maxDrawdown);
        EXPECT_DOUBLE_EQ(track->currentDrawdown, c.currentDrawdown);
    }
}

TEST(TrackRecord, NoRowsGiveNoFigures) {
    EXPECT_FALSE(qrx::trackRecord({}));
}

// A statistics result as the window's query gives it: Date, Close, Sign, DailyProfit and
// NetProfit among others.
qrx::ResultData statistics(const std::vector<std::vector<qrx::Value>>& rows) {
    qrx::ResultData data;
    data.columnNames = {"Date", "Close", "Sign", "DailyProfit", "NetProfit"};
    data.columnKinds = {qrx::Value::Kind::DateTime, qrx::Value::Kind::Double,
                        qrx::Value::Kind::Text, qrx::Value::Kind::Double, qrx::Value::Kind::Double};
    data.rows = rows;
    return data;
}

qrx::Value day(int offset) {
    return qrx::Value::dateTime(qrx::JetDateTime::fromDate(kFirst.addDays(offset)));
}

TEST(StatisticsRows, NullDateLeftOutTheOtherGapsKeptAndCountedSignJudgedAsThePanelDoes) {
    using qrx::Value;
    const Value one = Value::real(1);
    const auto read = qrx::readStatisticsRows(statistics({
        {Value(), one, Value::text("B"), one, Value::real(9)}, // no date
        {day(0), one, Value::text("Buy"), one, Value::real(1)},
        {day(1), Value(), Value::text("b"), Value(), Value::real(0.5)}, // lower case: SELL
        {day(2), Value::text("1.5"), Value::text("B"), one, Value()},   // no NetProfit
        {day(3), one, Value(), one, Value::text("0.8")},                // no Sign: SELL
        {day(4), Value::real(std::nan("")), Value::text(""), one, Value::real(2)},
    }));
    const auto& rows = read.rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].date, kFirst);
    EXPECT_EQ(rows[0].direction, SignalDirection::Buy);
    EXPECT_EQ(rows[1].direction, SignalDirection::Sell);
    EXPECT_EQ(rows[1].close, std::nullopt);
    EXPECT_EQ(rows[1].dailyProfit, std::nullopt);
    EXPECT_EQ(rows[2].date, kFirst.addDays(2));
    EXPECT_EQ(rows[2].netProfit, std::nullopt);
    EXPECT_EQ(rows[2].direction, SignalDirection::Buy);
    EXPECT_EQ(rows[2].close, std::nullopt); // a Close must be a number
    EXPECT_EQ(rows[3].direction, SignalDirection::Sell);
    EXPECT_EQ(rows[3].netProfit, 0.8); // a NetProfit may be a text that reads as one
    EXPECT_EQ(rows[4].close, std::nullopt);
    EXPECT_EQ(rows[4].netProfit, 2);
    const qrx::StatisticsGaps& gaps = read.gaps;
    EXPECT_EQ(gaps.rowsRead, 6);
    EXPECT_EQ(gaps.withoutDate, 1);
    EXPECT_EQ(gaps.withoutNetProfit, 1);
    EXPECT_EQ(gaps.withoutSign, 2);
    EXPECT_EQ(gaps.withoutClose, 3);

    // The newest row's signal stands without a NetProfit too, and its period begins there,
    // as the board shows it beside that signal.
    const auto newest = qrx::trackRecord(
        qrx::readStatisticsRows(statistics({
                                    {day(0), one, Value::text("S"), one, Value::real(1)},
                                    {day(1), one, Value::text("B"), one, Value()},
                                }))
            .rows);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->direction, SignalDirection::Buy);
    EXPECT_EQ(newest->since, kFirst.addDays(1));
    EXPECT_EQ(newest->ageRows, 1);
}

TEST(StatisticsRows, UnreadableRowsNameColumnAndRow) {
    using qrx::Value;
    const Value one = Value::real(1);
    const Value buy = Value::text("B");
    struct Case {
        std::vector<Value> row;
        const char* message;
    };
    const Case cases[] = {
        {{Value::text("1997-07-01"), one, buy, one, one}, "Date of statistics row 1 is not a date"},
        {{Value::dateTime({1e12}), one, buy, one, one}, "Date of statistics row 1 is out of range"},
        {{day(0), one, buy, one, Value::real(std::nan(""))},
         "NetProfit of statistics row 1 (1997-07-01) is not a finite number"},
        {{day(0), one, buy, one, Value::text("n/a")},
         "NetProfit of statistics row 1 (1997-07-01) is not a number"},
    };
    for (const Case& c : cases) {
        try {
            qrx::readStatisticsRows(statistics({c.row}));
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const qrx::DbError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.message)))
                << error.message().toStdString();
        }
    }

    for (int column = 0; column < 5; ++column) {
        qrx::ResultData missing = statistics({});
        const std::string name = missing.columnNames[column].toStdString();
        missing.columnNames[column] = "Other";
        try {
            qrx::readStatisticsRows(missing);
            ADD_FAILURE() << "no error without " << name;
        } catch (const qrx::DbError& error) {
            EXPECT_EQ(error.message().toStdString(),
                      "The statistics rows have no column " + name + ".");
        }
    }
}

} // namespace
