/*
 * Pins what each market window gets from the shared tables: its traits record, its statistics
 * columns with their number formats, and the right-button action of a control. The tests look each
 * value up by MarketKind and compare it with literals written out here, so a change to a table has
 * to be made here too. The column test also holds the grid layout against the same column
 * functions, so the two cannot drift apart. The tests keep no state of their own and need no
 * set-up.
 */
#include "marketsession/MarketWindowTraits.h"

#include "core/StatisticsColumns.h"
#include "marketsession/GridLayouts.h"

#include <gtest/gtest.h>

using namespace qrx;

TEST(MarketWindowTraits, WindowsDifferOnlyWhereTheTableSays) {
    struct Case {
        MarketKind kind;
        const char* name;
        const char* caption;
        QPoint toolbar, panel, prompt, picture;
        bool rightButton;
    };
    // Equality is exact, so the trailing space in "Currency " belongs to the expected caption.
    // Nyse1 and Nasdaq1 share prompt and picture positions and differ in which part sits at {0,
    // 0}: the toolbar in one, the outer panel in the other.
    const Case cases[] = {
        {MarketKind::Cur, "Cur", "Currency ", {120, 120}, {0, 120}, {1320, 240}, {600, 120}, true},
        {MarketKind::Indx,
         "Indx",
         "Indices",
         {120, 120},
         {0, 120},
         {1800, 240},
         {1080, 120},
         false},
        {MarketKind::Nyse1, "Nyse1", "NYSE", {0, 0}, {0, 120}, {1440, 240}, {720, 120}, true},
        {MarketKind::Nasdaq1,
         "Nasdaq1",
         "NASDAQ",
         {120, 120},
         {0, 0},
         {1440, 240},
         {720, 120},
         true},
    };
    for (const Case& c : cases) {
        const MarketWindowTraits& traits = marketWindowTraits(c.kind);
        // The expectations below don't say which window they belong to; the trace adds the name to
        // each failure.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(traits.objectName, c.name);
        EXPECT_EQ(traits.caption, c.caption);
        EXPECT_EQ(traits.toolbarPos, c.toolbar);
        EXPECT_EQ(traits.outerPanelPos, c.panel);
        EXPECT_EQ(traits.promptPos, c.prompt);
        EXPECT_EQ(traits.picturePos, c.picture);
        EXPECT_EQ(traits.rightButtonOnControls, c.rightButton);
        // This trait has no field in the case table: it is expected to be true for Cur and false
        // for the other three windows.
        EXPECT_EQ(traits.smallFrameCaption, c.kind == MarketKind::Cur);
    }
}

TEST(StatisticsColumns, FieldsFormatsWidthsAndChartStylesByWindow) {
    const QStringList fields = statisticsDataFields();
    // This has to be an ASSERT, because the lines below index the list up to 15 and would run past
    // the end of a shorter one.
    ASSERT_EQ(fields.size(), kStatisticsColumnCount);
    EXPECT_EQ(fields[0], "Date");
    EXPECT_EQ(fields[2], "Sign");
    EXPECT_EQ(fields[7], "ProfitPct");
    EXPECT_EQ(fields[8], "TotalDeal");
    EXPECT_EQ(fields[11], "PosTrdRatio");
    EXPECT_EQ(fields[15], "MaxLoss");
    for (int c = 0; c < kStatisticsColumnCount; ++c) {
        const StatisticsColumn& column = statisticsColumns()[std::size_t(c)];
        // Column 2 is "Sign", the one left-aligned column; column 11, "PosTrdRatio", is the one
        // with the wider 1200.
        EXPECT_EQ(column.leftAligned, c == 2) << column.dataField;
        EXPECT_EQ(column.widthTwips, c == 11 ? 1200 : 1000) << column.dataField;
    }

    const auto format = [](int column, MarketKind kind) {
        return statisticsNumberFormat(column, kind);
    };
    EXPECT_EQ(format(1, MarketKind::Cur), "Fixed");
    EXPECT_EQ(format(2, MarketKind::Cur), "Fixed");
    // An empty string is the expected result here, not a failed lookup: column 6 has no number
    // format in Cur but is "Fixed" in Indx.
    EXPECT_TRUE(format(6, MarketKind::Cur).isEmpty());
    EXPECT_EQ(format(2, MarketKind::Indx), "Standard");
    EXPECT_EQ(format(6, MarketKind::Indx), "Fixed");
    // Vectors compare element by element, so fourDecimalColumns must return these numbers in
    // ascending order. Columns 0, 2 and 7 to 11 are not among them.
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
        // Stops the test before the loop can index past the end of a shorter layout.
        ASSERT_EQ(int(grid.size()), kStatisticsColumnCount);
        for (int c = 0; c < kStatisticsColumnCount; ++c) {
            EXPECT_EQ(grid[std::size_t(c)].dataField, fields[c]);
            EXPECT_EQ(grid[std::size_t(c)].caption, fields[c]);
            EXPECT_EQ(grid[std::size_t(c)].numberFormat, format(c, kind));
            // The alignment is a set of flags that may hold a vertical part too, so the left bit
            // is masked out before it is compared.
            EXPECT_EQ(bool(grid[std::size_t(c)].alignment & Qt::AlignLeft), c == 2);
        }
    }
}

TEST(MarketWindowTraits, RightButtonActsByWindowAndControl) {
    using enum MarketControl;
    using enum RightButtonAction;
    const auto& indx = marketWindowTraits(MarketKind::Indx);
    const auto& cur = marketWindowTraits(MarketKind::Cur);
    struct Case {
        MarketControl control;
        RightButtonAction inCur, inIndx;
    };
    // Panel3D8 is the only control that acts in both windows. The other four acting controls do
    // nothing in Indx, and Other does nothing in either.
    const Case cases[] = {{Frame3D5, Drag, None},      {Toolbar1, Drag, None},
                          {Panel3D8, Drag, Drag},      {TDBGridS1, GridMenu, None},
                          {TDBGridS2, GridMenu, None}, {Other, None, None}};
    for (const Case& c : cases) {
        // The last argument decides whether the table applies at all: 2 yields the listed action,
        // while 1 and 4 yield None for every control.
        EXPECT_EQ(rightButtonAction(cur, c.control, 2), c.inCur);
        EXPECT_EQ(rightButtonAction(indx, c.control, 2), c.inIndx);
        EXPECT_EQ(rightButtonAction(cur, c.control, 1), None);
        EXPECT_EQ(rightButtonAction(cur, c.control, 4), None);
    }
}
