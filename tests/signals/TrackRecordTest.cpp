// The track record: current period, earlier periods' results and drawdowns, on small
// tables of rows, and the reading of those rows from a statistics result.

#include "signals/TrackRecord.h"
#include "core/DbError.h"
#include "forecast/Database.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using qrx::SignalDirection;
using qrx::TrackRow;

namespace {

const QDate kFirst(1997, 7, 1);

/// Rows on consecutive days from kFirst: "B" or "S" per character of `signs`, with the
/// NetProfit given for each (nothing: a Null NetProfit).
std::vector<TrackRow> rowsOf(const std::string& signs,
                             const std::vector<std::optional<double>>& netProfit) {
    std::vector<TrackRow> rows;
    for (std::size_t i = 0; i < signs.size(); ++i)
        rows.push_back({kFirst.addDays(qint64(i)), netProfit[i],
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

// A statistics result as the window's query gives it: Date, Sign, NetProfit among others.
qrx::ResultData statistics(const std::vector<std::vector<qrx::Value>>& rows) {
    qrx::ResultData data;
    data.columnNames = {"Date", "Close", "Sign", "NetProfit"};
    data.columnKinds = {qrx::Value::Kind::DateTime, qrx::Value::Kind::Double,
                        qrx::Value::Kind::Text, qrx::Value::Kind::Double};
    data.rows = rows;
    return data;
}

qrx::Value day(int offset) {
    return qrx::Value::dateTime(qrx::JetDateTime::fromDate(kFirst.addDays(offset)));
}

TEST(TrackRows, NullDateLeftOutNullNetProfitKeptAndSignJudgedAsThePanelDoes) {
    using qrx::Value;
    const auto data = statistics({
        {Value(), Value::real(1), Value::text("B"), Value::real(9)}, // no date
        {day(0), Value::real(1), Value::text("Buy"), Value::real(1)},
        {day(1), Value::real(1), Value::text("b"), Value::real(0.5)}, // lower case: SELL
        {day(2), Value::real(1), Value::text("B"), Value()},          // no NetProfit
        {day(3), Value::real(1), Value(), Value::real(0.8)},          // no Sign: SELL
        {day(4), Value::real(1), Value::text("B"), Value::real(2)},
    });
    const auto rows = qrx::trackRows(data);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].date, kFirst);
    EXPECT_EQ(rows[0].direction, SignalDirection::Buy);
    EXPECT_EQ(rows[1].direction, SignalDirection::Sell);
    EXPECT_EQ(rows[2].date, kFirst.addDays(2));
    EXPECT_EQ(rows[2].netProfit, std::nullopt);
    EXPECT_EQ(rows[2].direction, SignalDirection::Buy);
    EXPECT_EQ(rows[3].direction, SignalDirection::Sell);
    EXPECT_EQ(rows[4].netProfit, 2);

    // The newest row's signal stands without a NetProfit too, and its period begins there,
    // as the board shows it beside that signal.
    const auto newest = qrx::trackRecord(qrx::trackRows(statistics({
        {day(0), Value::real(1), Value::text("S"), Value::real(1)},
        {day(1), Value::real(1), Value::text("B"), Value()},
    })));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->direction, SignalDirection::Buy);
    EXPECT_EQ(newest->since, kFirst.addDays(1));
    EXPECT_EQ(newest->ageRows, 1);
}

TEST(TrackRows, UnreadableRowsNameColumnAndRow) {
    using qrx::Value;
    struct Case {
        std::vector<Value> row;
        const char* message;
    };
    const Case cases[] = {
        {{Value::text("1997-07-01"), Value::real(1), Value::text("B"), Value::real(1)},
         "Date of statistics row 1 is not a date"},
        {{Value::dateTime({1e12}), Value::real(1), Value::text("B"), Value::real(1)},
         "Date of statistics row 1 is out of range"},
        {{day(0), Value::real(1), Value::text("B"), Value::real(std::nan(""))},
         "NetProfit of statistics row 1 (1997-07-01) is not a finite number"},
        {{day(0), Value::real(1), Value::text("B"), Value::text("n/a")},
         "NetProfit of statistics row 1 (1997-07-01) is not a number"},
    };
    for (const Case& c : cases) {
        try {
            qrx::trackRows(statistics({c.row}));
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const qrx::DbError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.message)))
                << error.message().toStdString();
        }
    }

    qrx::ResultData noNetProfit = statistics({});
    noNetProfit.columnNames[3] = "Profit";
    EXPECT_THROW(qrx::trackRows(noNetProfit), qrx::DbError);
}

} // namespace
