#include "marketsession/MarketWindowTraits.h"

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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(traits.objectName, c.name);
        EXPECT_EQ(traits.caption, c.caption);
        EXPECT_EQ(traits.toolbarPos, c.toolbar);
        EXPECT_EQ(traits.outerPanelPos, c.panel);
        EXPECT_EQ(traits.promptPos, c.prompt);
        EXPECT_EQ(traits.picturePos, c.picture);
        EXPECT_EQ(traits.rightButtonOnControls, c.rightButton);
        EXPECT_EQ(traits.smallFrameCaption, c.kind == MarketKind::Cur);
    }
}

TEST(MarketWindowTraits, StatisticsColumnsAndFormatsByWindow) {
    const auto& fields = statisticsDataFields();
    EXPECT_STREQ(fields[0], "Date");
    EXPECT_STREQ(fields[2], "Sign");
    EXPECT_STREQ(fields[7], "ProfitPct");
    EXPECT_STREQ(fields[8], "TotalDeal");
    EXPECT_STREQ(fields[11], "PosTrdRatio");
    EXPECT_STREQ(fields[15], "MaxLoss");
    for (int c = 0; c < kStatisticsColumnCount; ++c)
        EXPECT_EQ(statisticsColumnLeftAligned(c), c == 2) << fields[c];

    const auto& cur = marketWindowTraits(MarketKind::Cur).statisticsFormats;
    const auto& indx = marketWindowTraits(MarketKind::Indx).statisticsFormats;
    const auto& nyse = marketWindowTraits(MarketKind::Nyse1).statisticsFormats;
    EXPECT_EQ(cur[1], "Fixed");
    EXPECT_EQ(cur[2], "Fixed");
    EXPECT_TRUE(cur[6].isEmpty());
    EXPECT_EQ(indx[2], "Standard");
    EXPECT_EQ(indx[6], "Fixed");
    for (int c : {1, 3, 4, 5, 6, 12, 13, 14, 15})
        EXPECT_EQ(nyse[c], "###0.0000") << fields[c];
    EXPECT_EQ(nyse, marketWindowTraits(MarketKind::Nasdaq1).statisticsFormats);
    for (const auto* formats : {&cur, &indx, &nyse}) {
        EXPECT_EQ((*formats)[0], "Short Date");
        EXPECT_EQ((*formats)[8], "General Number");
        for (int c : {7, 9, 10, 11})
            EXPECT_EQ((*formats)[c], "Percent");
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
    const Case cases[] = {{Frame3D5, Drag, None},      {Toolbar1, Drag, None},
                          {Panel3D8, Drag, Drag},      {TDBGridS1, GridMenu, None},
                          {TDBGridS2, GridMenu, None}, {Other, None, None}};
    for (const Case& c : cases) {
        EXPECT_EQ(rightButtonAction(cur, c.control, 2), c.inCur);
        EXPECT_EQ(rightButtonAction(indx, c.control, 2), c.inIndx);
        EXPECT_EQ(rightButtonAction(cur, c.control, 1), None);
        EXPECT_EQ(rightButtonAction(cur, c.control, 4), None);
    }
}
