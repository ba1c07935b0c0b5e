/*
 * Checks the generated demo forecast as data, without writing a file: its dates, the bookkeeping
 * in its rows, price levels, advice lines and repeatability. Each test sets DemoOptions, calls
 * generateDemo and mostly regroups the rows by instrument with rowsById. The newest date is always
 * fixed, so the results don't depend on the day the tests run.
 */
#include "tools/demo/DemoForecast.h"

#include <gtest/gtest.h>

#include <map>

namespace forecastwriter {
namespace {

// Dates are day counts from 30 December 1899; the cast drops any time of day. The row must have a
// date.
QDate dateOf(const StatRow& row) {
    return QDate(1899, 12, 30).addDays(qint64(*row.date));
}

// Keeps the rows of each instrument in the order they were generated, so the tests can check that
// order as well.
std::map<int, std::vector<StatRow>> rowsById(const ForecastContent& content) {
    std::map<int, std::vector<StatRow>> byId;
    for (const StatRow& row : content.stats)
        byId[row.id].push_back(row);
    return byId;
}

const QDate kFriday(2024, 5, 17);

TEST(DemoForecast, TwentyFourInstrumentsOnWeekdaysEndingOnTheNewestDate) {
    DemoOptions options;
    options.newest = kFriday;
    const ForecastContent content = generateDemo(options);

    ASSERT_EQ(content.names.size(), 24u);
    for (int id = 1; id <= 24; ++id) {
        // Names are stored by ascending id, so id 1 is at index 0.
        EXPECT_EQ(content.names[id - 1].id, id);
        EXPECT_FALSE(content.names[id - 1].name->empty());
    }
    EXPECT_EQ(*content.names[7].name, "S&P 500");
    EXPECT_EQ(content.verNo, "1.000");

    const auto byId = rowsById(content);
    ASSERT_EQ(byId.size(), 24u);
    for (const auto& [id, rows] : byId) {
        // Three years hold about 3 * 365 * 5 / 7 = 782 weekdays; the bounds leave room for where
        // the period starts.
        EXPECT_GT(rows.size(), 770u); // three years of weekdays
        EXPECT_LT(rows.size(), 790u);
        EXPECT_EQ(dateOf(rows.back()), kFriday);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            ASSERT_LT(*rows[i - 1].date, *rows[i].date) << id;
            ASSERT_LE(dateOf(rows[i]).dayOfWeek(), 5) << id;
        }
    }
}

TEST(DemoForecast, NewestRowKeepsItsDateOnAWeekend) {
    DemoOptions options;
    options.newest = QDate(2024, 5, 19); // Sunday
    options.tradingDays = 4;
    // Takes a copy of the vector, because the map it comes from is a temporary.
    const auto rows = rowsById(generateDemo(options)).at(3);
    ASSERT_EQ(rows.size(), 4u);
    // The Sunday counts as one of the four rows. The other three are the weekdays before it,
    // Wednesday to Friday, and Saturday is skipped.
    EXPECT_EQ(dateOf(rows[0]), QDate(2024, 5, 15));
    EXPECT_EQ(dateOf(rows[2]), QDate(2024, 5, 17));
    EXPECT_EQ(dateOf(rows[3]), QDate(2024, 5, 19));
}

TEST(DemoForecast, RecordIsConsistentInItself) {
    DemoOptions options;
    options.newest = kFriday;
    const ForecastContent content = generateDemo(options);
    for (const auto& [id, rows] : rowsById(content)) {
        double totalProfit = 0;
        double totalLoss = 0;
        int deals = 0;
        // Recomputes the running figures from the first row on. The first row has no predecessor,
        // so its totals and deal count must be 0.
        for (std::size_t t = 0; t < rows.size(); ++t) {
            const StatRow& r = rows[t];
            ASSERT_TRUE(*r.sign == "B" || *r.sign == "S");
            ASSERT_GT(*r.close, 0);
            if (t > 0) {
                // The day's result belongs to the position held since the previous row. After an
                // "S", a fall from 1.70 to 1.68 is a profit of 0.02.
                const double position = *rows[t - 1].sign == "B" ? 1 : -1;
                ASSERT_NEAR(*r.dailyProfit, position * (*r.close - *rows[t - 1].close), 1e-4);
                (*r.dailyProfit > 0 ? totalProfit : totalLoss) += *r.dailyProfit;
                // A deal is a change of sign between neighbouring rows; the comparison adds 0 or
                // 1.
                deals += *r.sign != *rows[t - 1].sign;
            }
            // The sums add up the stored daily results, not the closes, so the wider tolerance
            // above doesn't build up in them.
            ASSERT_NEAR(*r.totalProfit, totalProfit, 1e-6) << id << " row " << t;
            ASSERT_NEAR(*r.totalLoss, totalLoss, 1e-6);
            // Losses are negative numbers, hence the plus. For the same reason, the largest loss
            // below is less than or equal to the average one.
            ASSERT_NEAR(*r.netProfit, *r.totalProfit + *r.totalLoss, 1e-9);
            ASSERT_EQ(*r.totalDeal, deals);
            // A fraction of the first close, not a number out of 100.
            ASSERT_NEAR(*r.profitPct, *r.netProfit / *rows.front().close, 1e-6);
            for (double ratio : {*r.hitRatio, *r.posTrdRatio, *r.dealRatio}) {
                ASSERT_GE(ratio, 0);
                ASSERT_LE(ratio, 1);
            }
            ASSERT_GE(*r.maxProfit, *r.avgProfit);
            ASSERT_LE(*r.maxLoss, *r.avgLoss);
            ASSERT_LE(*r.avgLoss, 0);
        }
        const StatRow& last = rows.back();
        EXPECT_GT(*last.hitRatio, 0.4) << id;
        EXPECT_GT(*last.avgProfit, 0) << id;
        EXPECT_LT(*last.avgLoss, 0) << id;
    }
}

TEST(DemoForecast, ClosesAtTheInstrumentsLevels) {
    DemoOptions options;
    options.newest = kFriday;
    options.tradingDays = 2;
    const auto byId = rowsById(generateDemo(options));
    // With two trading days, front() is the row just before the newest, so prices are checked
    // close to the newest date.
    EXPECT_NEAR(*byId.at(1).front().close, 1.7, 0.2);    // US$-DEM
    EXPECT_NEAR(*byId.at(2).front().close, 115, 15);     // US$-JPY
    EXPECT_NEAR(*byId.at(6).front().close, 15500, 2000); // DAX 40
    EXPECT_NEAR(*byId.at(13).front().close, 60, 8);      // Coca Cola
}

TEST(DemoForecast, AdviceLinesNumberedFromOne) {
    DemoOptions options;
    options.newest = kFriday;
    options.tradingDays = 5;
    const ForecastContent content = generateDemo(options);
    std::map<int, int> lines;
    for (const AdviceRow& row : content.advice) {
        // The counter starts at 0 for a new id, so each instrument's lines must run 1, 2, 3
        // without gaps, even if instruments were interleaved.
        EXPECT_EQ(row.sortnr, ++lines[row.id]);
        EXPECT_LE(row.advice->size(), 255u);
    }
    ASSERT_EQ(lines.size(), 24u);
    for (const auto& [id, count] : lines) {
        EXPECT_GE(count, 3) << id;
        EXPECT_LE(count, 5) << id;
    }
}

TEST(DemoForecast, SameSeedSameRows) {
    DemoOptions options;
    options.newest = kFriday;
    options.tradingDays = 60;
    const auto first = generateDemo(options);
    const auto second = generateDemo(options);
    ASSERT_EQ(first.stats.size(), second.stats.size());
    for (std::size_t i = 0; i < first.stats.size(); ++i) {
        // Exact equality on purpose: the same options must reproduce the very same values, not
        // merely close ones.
        ASSERT_EQ(first.stats[i].close, second.stats[i].close);
        ASSERT_EQ(first.stats[i].sign, second.stats[i].sign);
        ASSERT_EQ(first.stats[i].netProfit, second.stats[i].netProfit);
    }
    // Relies on the default seed being something other than 2.
    options.seed = 2;
    EXPECT_NE(generateDemo(options).stats.back().close, first.stats.back().close);
}

TEST(DemoForecast, LargeHoldsTenYears) {
    DemoOptions options;
    options.newest = kFriday;
    options.years = 10;
    const auto content = generateDemo(options);
    // Ten years hold about 10 * 365.25 * 5 / 7 = 2609 weekdays for each of the 24 instruments.
    EXPECT_GT(content.stats.size(), 24u * 2600);
    EXPECT_LT(content.stats.size(), 24u * 2620);
}

} // namespace
} // namespace forecastwriter
