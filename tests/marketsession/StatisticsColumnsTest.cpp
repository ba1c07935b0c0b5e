#include "core/StatisticsColumns.h"
#include "marketsession/GridLayouts.h"

#include <gtest/gtest.h>

using namespace qrx;

TEST(StatisticsColumns, FieldsFormatsWidthsAndChartStylesByWindow) {
    const QStringList fields = statisticsDataFields();
    ASSERT_EQ(fields.size(), kStatisticsColumnCount);
    EXPECT_EQ(fields[0], "Date");
    EXPECT_EQ(fields[2], "Sign");
    EXPECT_EQ(fields[7], "ProfitPct");
    EXPECT_EQ(fields[8], "TotalDeal");
    EXPECT_EQ(fields[11], "PosTrdRatio");
    EXPECT_EQ(fields[15], "MaxLoss");
    for (int c = 0; c < kStatisticsColumnCount; ++c) {
        const StatisticsColumn& column = statisticsColumns()[std::size_t(c)];
        EXPECT_EQ(column.leftAligned, c == 2) << column.dataField;
        EXPECT_EQ(column.widthTwips, c == 11 ? 1200 : 1000) << column.dataField;
    }

    const auto format = [](int column, MarketKind kind) {
        return statisticsNumberFormat(column, kind);
    };
    EXPECT_EQ(format(1, MarketKind::Cur), "Fixed");
    EXPECT_EQ(format(2, MarketKind::Cur), "Fixed");
    EXPECT_TRUE(format(6, MarketKind::Cur).isEmpty());
    EXPECT_EQ(format(2, MarketKind::Indx), "Standard");
    EXPECT_EQ(format(6, MarketKind::Indx), "Fixed");
    const std::vector<int> fourDecimals{1, 3, 4, 5, 6, 12, 13, 14, 15};
    for (MarketKind stock : {MarketKind::Nyse1, MarketKind::Nasdaq1}) {
        EXPECT_EQ(fourDecimalColumns(stock), fourDecimals);
        for (int c : fourDecimals)
            EXPECT_EQ(format(c, stock), "###0.0000") << fields[c].toStdString();
    }
    EXPECT_TRUE(fourDecimalColumns(MarketKind::Cur).empty());
    EXPECT_TRUE(fourDecimalColumns(MarketKind::Indx).empty());
    for (MarketKind kind : {MarketKind::Cur, MarketKind::Indx, MarketKind::Nyse1}) {
        EXPECT_EQ(format(0, kind), "Short Date");
        EXPECT_EQ(format(8, kind), "General Number");
        for (int c : {7, 9, 10, 11})
            EXPECT_EQ(format(c, kind), "Percent");
    }

    // The grid's layout of each window is the table's.
    for (MarketKind kind : {MarketKind::Cur, MarketKind::Indx, MarketKind::Nasdaq1}) {
        const auto grid = statisticsGridColumns(kind);
        ASSERT_EQ(int(grid.size()), kStatisticsColumnCount);
        for (int c = 0; c < kStatisticsColumnCount; ++c) {
            EXPECT_EQ(grid[std::size_t(c)].dataField, fields[c]);
            EXPECT_EQ(grid[std::size_t(c)].caption, fields[c]);
            EXPECT_EQ(grid[std::size_t(c)].numberFormat, format(c, kind));
            EXPECT_EQ(bool(grid[std::size_t(c)].alignment & Qt::AlignLeft), c == 2);
        }
    }
}
