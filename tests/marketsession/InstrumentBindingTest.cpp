#include "marketsession/InstrumentBinding.h"

#include "core/DbError.h"
#include "core/MarketWindowState.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "marketsession/MarketSession.h"
#include "support/MarketForecastFile.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace qrx;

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
        path = dir.filePath("QRX.ntw");
        writeMarketForecastFile(path, 5);
        forecast = ForecastSession::open(path);
        market = std::make_unique<MarketSession>(forecast, path);
    }
    TempDir dir;
    QString path;
    std::shared_ptr<ForecastSession> forecast;
    std::unique_ptr<MarketSession> market;
};

TEST_F(BindingOnAFile, BindsBothSourcesOnTheirFirstRowsAndRefillsGrids) {
    DataSource& data1 = market->statisticsSource();
    DataSource& data2 = market->adviceSource();
    EXPECT_EQ(data1.objectName(), "Data1");
    EXPECT_EQ(data2.objectName(), "Data2");
    EXPECT_EQ(market->chartSource().objectName(), "Data3");
    QSignalSpy refilled1(&data1, &DataSource::recordsetChanged);
    QSignalSpy refilled2(&data2, &DataSource::recordsetChanged);
    market->bindInstrumentData(12);

    EXPECT_TRUE(market->state().dataBound);
    // Both query the start-up's snapshot of the file, not a file read again.
    EXPECT_EQ(data1.database(), forecast->database());
    EXPECT_EQ(data2.database(), forecast->database());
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
    EXPECT_FALSE(market->releaseInstrumentData());
    market->bindInstrumentData(3);
    auto stats = market->statisticsSource().sharedRecordset();
    ASSERT_TRUE(stats);
    EXPECT_TRUE(market->releaseInstrumentData());
    EXPECT_FALSE(stats->isOpen());
    EXPECT_EQ(market->statisticsSource().recordset(), nullptr);
}

TEST_F(BindingOnAFile, RowsAreCountedOnceWhenACountIsPending) {
    market->bindInstrumentData(3);
    Recordset& rows = *market->statisticsSource().recordset();
    rows.moveLast();
    EXPECT_EQ(market->state().statRowCount, 0); // nothing pending
    market->state().rowCountPending = true;
    rows.moveFirst();
    EXPECT_EQ(market->state().statRowCount, 5);
    EXPECT_FALSE(market->state().rowCountPending);
}

TEST(MarketSessionWithoutFile, BindingFailsAfterMarkingTheWindowBound) {
    MarketSession market(nullptr, QString());
    try {
        market.bindInstrumentData(1);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("No forecast file is open")) << e.what();
    }
    EXPECT_TRUE(market.state().dataBound);
}
