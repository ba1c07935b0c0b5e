#include "marketsession/InstrumentBinding.h"

#include "MarketForecastFile.h"
#include "core/DbError.h"
#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qrx;

// The texts are compared literally, blanks included: "id = 12" in one query and "id =12" in the
// other are both part of the expectation.
TEST(InstrumentBinding, QueryTextsForId12) {
    // The select list comes from the statistics column table, in the file's own order.
    EXPECT_EQ(statisticsQuery(12),
              "Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,TotalLoss,"
              "TotalDeal,ProfitPct,HitRatio ,PosTrdRatio,DealRatio ,MaxProfit,MaxLoss,"
              "AvgProfit,AvgLoss from STAT where id = 12 order by date");
    EXPECT_EQ(adviceQuery(12), "Select Advice from advice where id =12 order by sortnr");
    EXPECT_TRUE(statisticsQuery(1).endsWith("where id = 1 order by date"));
    EXPECT_TRUE(adviceQuery(24).endsWith("where id =24 order by sortnr"));
}

class BindingOnAFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("qrx.ntw");
        writeMarketForecastFile(path, 5);
    }
    TempDir dir;
    QString path;
    DataSource data1, data2;
    MarketWindowState state;
};

TEST_F(BindingOnAFile, BindsBothSourcesOnTheirFirstRowsAndRefillsGrids) {
    QSignalSpy refilled1(&data1, &DataSource::recordsetChanged);
    QSignalSpy refilled2(&data2, &DataSource::recordsetChanged);
    bindInstrumentData(data1, data2, state, path, 12);

    EXPECT_TRUE(state.dataBound);
    EXPECT_EQ(data1.databaseName(), path);
    EXPECT_EQ(data2.databaseName(), path);
    EXPECT_EQ(data1.recordSource(), statisticsQuery(12));
    EXPECT_EQ(data2.recordSource(), adviceQuery(12));
    EXPECT_EQ(refilled1.count(), 1);
    EXPECT_EQ(refilled2.count(), 1);

    Recordset* stats = data1.recordset();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->data()->rows.size(), 5u);
    EXPECT_EQ(stats->value("Date").toDate(), QDate(1997, 7, 14)); // oldest first
    EXPECT_DOUBLE_EQ(stats->value("close").toDouble(), 12.0);
    Recordset* advice = data2.recordset();
    ASSERT_NE(advice, nullptr);
    ASSERT_EQ(advice->data()->rows.size(), 3u);
    EXPECT_EQ(advice->value("Advice").toText(), adviceLine(12, 1));
    EXPECT_EQ(advice->data()->rows[2][0].toText(), adviceLine(12, 3));
}

TEST_F(BindingOnAFile, ReleaseClosesOnlyWhatWasBound) {
    EXPECT_FALSE(releaseInstrumentData(data1, data2, state));
    bindInstrumentData(data1, data2, state, path, 3);
    auto stats = data1.sharedRecordset();
    ASSERT_TRUE(stats);
    EXPECT_TRUE(releaseInstrumentData(data1, data2, state));
    EXPECT_FALSE(stats->isOpen());
    EXPECT_EQ(data1.recordset(), nullptr);
}

TEST_F(BindingOnAFile, AMissingFileFailsAfterMarkingTheWindowBound) {
    EXPECT_THROW(bindInstrumentData(data1, data2, state, dir.filePath("none.ntw"), 1), DbError);
    EXPECT_TRUE(state.dataBound);
}
