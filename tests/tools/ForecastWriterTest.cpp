/*
 * Checks the tables that ForecastFixture builds in memory, without writing a file. A test adds
 * rows, may ask for changes to the layout, then calls database() and looks at tables, columns,
 * cells and indexes by position or name. Changes are only recorded when asked for and take effect
 * in database(), so a wrong name or an unconvertible value shows up there and not in the call that
 * asked for it.
 */
#include "tools/demo/ForecastWriter.h"

#include <gtest/gtest.h>

namespace forecastwriter {
namespace {

using jetw::ColumnType;

// Compares names exactly, unlike the writer, so a test can tell "STAT" from "stat". The result
// refers into db, which has to outlive it; a temporary passed in lasts only to the end of the full
// expression.
const jetw::Table& table(const jetw::DatabaseContent& db, const std::string& name) {
    for (const auto& t : db.tables)
        if (t.name == name)
            return t;
    throw std::runtime_error("no table " + name);
}

int columnIndex(const jetw::Table& t, const std::string& name) {
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name)
            return int(i);
    return -1;
}

TEST(ForecastWriter, StandardLayout) {
    ForecastFixture f;
    f.addStat(7, QDate(1997, 7, 18), 1.7234, "B").avgLoss.reset();
    f.addAdvice(7, "Hold", 1);
    f.addName(7, "FTSE 100");
    const auto db = f.database();

    ASSERT_EQ(db.tables.size(), 4u);
    const auto& stat = table(db, "stat");
    // The order matters as much as the names, because cells belong to columns by position.
    const char* statColumns[] = {
        "id",          "Date",      "Close",     "Sign",      "DailyProfit", "NetProfit",
        "TotalProfit", "TotalLoss", "TotalDeal", "ProfitPct", "HitRatio",    "PosTrdRatio",
        "DealRatio",   "MaxProfit", "MaxLoss",   "AvgProfit", "AvgLoss"};
    ASSERT_EQ(stat.columns.size(), std::size(statColumns));
    for (std::size_t i = 0; i < stat.columns.size(); ++i)
        EXPECT_EQ(stat.columns[i].name, statColumns[i]);
    EXPECT_EQ(stat.columns[0].type, ColumnType::Long);
    EXPECT_EQ(stat.columns[1].type, ColumnType::DateTime);
    EXPECT_EQ(stat.columns[3].type, ColumnType::Text);
    EXPECT_EQ(stat.columns[16].type, ColumnType::Double);

    const auto& row = stat.rows.at(0);
    EXPECT_EQ(std::get<std::int64_t>(row[0]), 7);
    // 35629 days lie between 30 December 1899, day 0, and 18 July 1997.
    EXPECT_EQ(std::get<jetw::DateTime>(row[1]).days, 35629.0);
    EXPECT_EQ(std::get<double>(row[2]), 1.7234);
    EXPECT_EQ(std::get<std::string>(row[3]), "B");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row[16])); // Null AvgLoss

    const auto& names = table(db, "IDname");
    ASSERT_EQ(names.indexes.size(), 1u);
    EXPECT_EQ(names.indexes[0].name, "IDIDX");
    EXPECT_EQ(names.indexes[0].columns, std::vector<std::string>{"id"});
    EXPECT_EQ(std::get<std::string>(table(db, "Version").rows.at(0).at(0)), "1.000");
    EXPECT_EQ(std::get<std::int64_t>(table(db, "advice").rows.at(0).at(2)), 1);
}

// Combines many changes in one fixture to show that they don't disturb each other. Column changes
// are applied before tables are renamed, so "stat" is still the right name for them after
// renameTable.
TEST(ForecastWriter, DamageOptions) {
    ForecastFixture f;
    f.addStat(1, QDate(1997, 7, 18), 1.5);
    f.addName(1, "US$-DEM");
    f.setVersion(std::nullopt);
    // Written in capitals on purpose: the writer ignores case when it looks up a name.
    f.omitTable("ADVICE");
    f.omitIdIndex();
    f.renameTable("stat", "STAT");
    f.renameColumn("stat", "netprofit", "Netprofit");
    f.retypeColumn("stat", "Close", ColumnType::Text);
    f.retypeColumn("stat", "Date", ColumnType::Text);
    f.omitColumn("IDname", "Name");
    const auto db = f.database();

    ASSERT_EQ(db.tables.size(), 3u);
    const auto& stat = table(db, "STAT");
    EXPECT_EQ(columnIndex(stat, "Netprofit"), 5);
    const int close = columnIndex(stat, "Close");
    EXPECT_EQ(stat.columns[close].type, ColumnType::Text);
    EXPECT_EQ(std::get<std::string>(stat.rows[0][close]), "1.5");
    // A date at midnight becomes its ISO text without a time.
    EXPECT_EQ(std::get<std::string>(stat.rows[0][1]), "1997-07-18");
    const auto& names = table(db, "IDname");
    EXPECT_TRUE(names.indexes.empty());
    EXPECT_EQ(names.columns.size(), 1u);
    // A version of nullopt keeps the row and makes its cell Null; removeVersionRow, below, leaves
    // the table with no row at all.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(table(db, "Version").rows.at(0).at(0)));

    ForecastFixture noRow;
    noRow.removeVersionRow();
    EXPECT_TRUE(table(noRow.database(), "Version").rows.empty());
}

TEST(ForecastWriter, RenamedKeyColumnKeepsItsIndexAndTextBecomesNumber) {
    ForecastFixture f;
    f.addName(3, "GBP-US$");
    f.addAdvice(3, "12", 1);
    f.renameColumn("IDname", "id", "ID");
    f.retypeColumn("advice", "Advice", ColumnType::Double);
    const auto db = f.database();
    // The index names its columns, so it has to follow the rename or it would point at a column
    // that is gone.
    EXPECT_EQ(table(db, "IDname").indexes.at(0).columns, std::vector<std::string>{"ID"});
    EXPECT_EQ(std::get<double>(table(db, "advice").rows.at(0).at(1)), 12.0);

    // The same fixture is used again: its recorded changes still apply, and the new text can't
    // become a Double, so the whole build is refused.
    f.addAdvice(3, "Hold", 2);
    EXPECT_THROW(f.database(), std::invalid_argument);
}

TEST(ForecastWriter, UnknownNamesAreRefused) {
    ForecastFixture f;
    // Accepted here, since the name is checked only when the tables are built.
    f.omitTable("stats");
    EXPECT_THROW(f.database(), std::invalid_argument);
    ForecastFixture g;
    g.renameColumn("stat", "Closing", "x");
    EXPECT_THROW(g.database(), std::invalid_argument);
}

TEST(ForecastWriter, InstrumentDaysAreConsecutive) {
    ForecastFixture f;
    f.addInstrumentDays(16, QDate(1997, 3, 1), 45, 100.0, "S");
    const auto& rows = f.content().stats;
    ASSERT_EQ(rows.size(), 45u);
    // Row 44 is 44 calendar days after row 0, weekends included. Its close is 100 + 0.01 * 44 and
    // its net profit 0.01 * 45.
    EXPECT_EQ(*rows[44].date - *rows[0].date, 44.0);
    EXPECT_DOUBLE_EQ(*rows[44].close, 100.44);
    EXPECT_DOUBLE_EQ(*rows[44].netProfit, 0.45);
    EXPECT_EQ(*rows[0].sign, "S");
    // The time of day is the fraction of the day number, so noon adds 0.5.
    EXPECT_EQ(jetDays(QDate(1997, 7, 18), QTime(12, 0)), 35629.5);
}

TEST(ForecastWriter, CompleteFixtureHasEveryInstrument) {
    const auto f = ForecastFixture::complete(QDate(2024, 5, 17), 2);
    // 24 instruments with two days each.
    EXPECT_EQ(f.content().stats.size(), 48u);
    EXPECT_EQ(f.content().names.size(), 24u);
    EXPECT_EQ(*f.content().stats.back().date, jetDays(QDate(2024, 5, 17)));
    EXPECT_EQ(table(f.database(), "IDname").indexes.size(), 1u);
}

} // namespace
} // namespace forecastwriter
