/*
 * Checks the stop profit and stop loss levels worked out from one row of figures, and the four
 * text lines made from them. Most tests vary a single example row, so that a changed figure can be
 * followed from the input through the rounded stop and re-entry levels to the wording. The levels
 * are compared in ten-thousandths, because the two decimals of the text hide differences that
 * decide which wording is used. The remaining tests cover negative levels, unknown signs and the
 * locale's decimal separator.
 */
#include "signals/StopLevels.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

// Passed to each call explicitly, so the expected decimal points don't depend on the machine's
// locale.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// C 1.7, D 0.01, P 0.02, L -0.012, H 0.5: the row of the worked example.
constexpr StopLevelInput kExampleRow{1.7, 0.01, 0.02, -0.012, 0.5};

struct LinesCase {
    MarketKind window;
    const char* sign;
    std::array<const char*, 4> lines;
};

TEST(StopLevels, WorkedExampleInEveryWindow) {
    // Order of the lines: profit stop, profit re-entry, loss stop, loss re-entry.
    const std::array<const char*, 4> buy = {
        "Stop Profit  >= 01.73",
        "BUY Again   <= 01.73  -  Or BUY Again  >= 01.74",
        "Stop Loss    <= 01.68",
        "BUY Again   >= 01.68  -  Or BUY Again  <= 01.65",
    };
    // For SELL the sides are mirrored: profit is taken below the close of 1.70 and the loss stop
    // lies above it.
    const std::array<const char*, 4> sell = {
        "Stop Profit  <= 01.67",
        "SELL Again  <= 01.67  -  Or SELL Again  >= 01.68",
        "Stop Loss    >= 01.72",
        "SELL Again  >= 01.72  -  Or SELL Again  <= 01.70",
    };
    // Indx has its own wording, with single spaces around the dash and after the second "Again".
    // The numbers are the same in every window.
    const LinesCase cases[] = {
        {MarketKind::Cur, "B", buy},
        {MarketKind::Nyse1, "B", buy},
        {MarketKind::Nasdaq1, "B", buy},
        {MarketKind::Cur, "S", sell},
        {MarketKind::Nyse1, "S", sell},
        {MarketKind::Nasdaq1, "S", sell},
        {MarketKind::Indx,
         "B",
         {"Stop Profit  >= 01.73", "BUY Again   <= 01.73 - Or BUY Again >= 01.74",
          "Stop Loss    <= 01.68", "BUY Again   >= 01.68 - Or BUY Again <= 01.65"}},
        {MarketKind::Indx,
         "S",
         {"Stop Profit  <= 01.67", "SELL Again  <= 01.67 - Or SELL Again >= 01.68",
          "Stop Loss    >= 01.72", "SELL Again  >= 01.72 - Or SELL Again <= 01.70"}},
    };
    for (const auto& c : cases) {
        const auto levels = computeStopLevels(kExampleRow, c.sign, c.window, kEnglish);
        ASSERT_TRUE(levels);
        // An ASSERT, because the loop below indexes four lines and must not run on a shorter list.
        ASSERT_EQ(levels->lines.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(levels->lines[i], QLatin1String(c.lines[i]))
                << marketObjectName(c.window).toStdString() << " " << c.sign << " line " << i;
    }
}

TEST(StopLevels, WorkedExampleLevels) {
    const auto buy = computeStopLevels(kExampleRow, "B", MarketKind::Cur, kEnglish);
    ASSERT_TRUE(buy);
    // 1.7 + 0.01 + 0.02 = 1.73. The re-entry level moves from there by (0.01 - 0.012) * 0.5 =
    // -0.001, to 1.729.
    EXPECT_EQ(buy->profit.stop.tenThousandths(), 17300);
    EXPECT_EQ(buy->profit.reentry.tenThousandths(), 17290);
    EXPECT_TRUE(buy->profit.reentryBelowStop); // though both show as 01.73
    // With re-entry below the stop, the far level lies above it by the size of L: 1.73 + 0.012.
    EXPECT_DOUBLE_EQ(buy->profit.far, 1.742);
    // 1.7 - 0.01 - 0.012 = 1.678. On the loss side the same 0.001 is added, so re-entry at 1.679
    // is above the stop, and the far level drops by twice 0.012 to 1.654.
    EXPECT_EQ(buy->loss.stop.tenThousandths(), 16780);
    EXPECT_EQ(buy->loss.reentry.tenThousandths(), 16790);
    EXPECT_FALSE(buy->loss.reentryBelowStop);
    EXPECT_DOUBLE_EQ(buy->loss.far, 1.654);

    const auto sell = computeStopLevels(kExampleRow, "S", MarketKind::Indx, kEnglish);
    ASSERT_TRUE(sell);
    // Mirrored stops: 1.7 - 0.01 - 0.02 = 1.67 for profit and 1.7 + 0.01 + 0.012 = 1.722 for loss.
    // The re-entry shifts keep their BUY directions, -0.001 and +0.001.
    EXPECT_EQ(sell->profit.stop.tenThousandths(), 16700);
    EXPECT_EQ(sell->profit.reentry.tenThousandths(), 16690);
    EXPECT_DOUBLE_EQ(sell->profit.far, 1.682);
    EXPECT_EQ(sell->loss.stop.tenThousandths(), 17220);
    EXPECT_EQ(sell->loss.reentry.tenThousandths(), 17230);
    EXPECT_DOUBLE_EQ(sell->loss.far, 1.698);
}

// With H of 0 the re-entry level equals the stop: "otherwise" form, far level below S.
TEST(StopLevels, ReentryEqualToStopTakesTheOtherForm) {
    const StopLevelInput row{1.7, 0.01, 0.02, -0.012, 0.0};
    const auto buy = computeStopLevels(row, "B", MarketKind::Cur, kEnglish);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->profit.reentry, buy->profit.stop);
    EXPECT_FALSE(buy->profit.reentryBelowStop);
    EXPECT_DOUBLE_EQ(buy->profit.far, 1.73 - 2 * 0.02);
    EXPECT_EQ(buy->lines[1], "BUY Again   >= 01.73  -  Or BUY Again  <= 01.69");
    EXPECT_DOUBLE_EQ(buy->loss.far, 1.678 - 2 * 0.012);
    EXPECT_EQ(buy->lines[3], "BUY Again   >= 01.68  -  Or BUY Again  <= 01.65");
}

// S and R are rounded to four decimals before the comparison and before R and A use S:
// a swing below half a ten-thousandth leaves R equal to S.
TEST(StopLevels, FormIsChosenOnFourDecimalValues) {
    // 1.73 - 0.00004 = 1.72996, which rounds back to 1.7300. Compared unrounded, re-entry would
    // count as below the stop and the other wording would appear.
    const StopLevelInput tinySwing{1.7, 0.01, 0.02, -0.01008, 0.5}; // (D+L)H = -0.00004
    const auto buy = computeStopLevels(tinySwing, "B", MarketKind::Cur, kEnglish);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->profit.reentry, buy->profit.stop);
    EXPECT_FALSE(buy->profit.reentryBelowStop);

    const StopLevelInput fourthDecimal{1.7, 0.01, 0.02, -0.0102, 0.5}; // (D+L)H = -0.0001
    const auto next = computeStopLevels(fourthDecimal, "B", MarketKind::Cur, kEnglish);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->profit.reentry.tenThousandths(), 17299);
    EXPECT_TRUE(next->profit.reentryBelowStop);
    EXPECT_EQ(next->lines[1], "BUY Again   <= 01.73  -  Or BUY Again  >= 01.74");

    // S itself is rounded before use: C + |D| + P = 1.70006 gives S 1.7001, A from 1.7001.
    const StopLevelInput roundedStop{1.7, 0.00003, 0.00003, -0.01, 0.0};
    const auto rounded = computeStopLevels(roundedStop, "B", MarketKind::Cur, kEnglish);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->profit.stop.tenThousandths(), 17001);
    EXPECT_DOUBLE_EQ(rounded->profit.far, 1.7001 - 2 * 0.00003);
}

TEST(StopLevels, NegativeLevelsKeepTwoIntegerDigits) {
    // 0.1 - 0.2 - 0.4 = -0.5. The minus sign comes in addition to the two integer digits, giving
    // -00.50.
    const StopLevelInput row{0.1, 0.2, 0.4, -0.3, 0.5};
    const auto sell = computeStopLevels(row, "S", MarketKind::Cur, kEnglish);
    ASSERT_TRUE(sell);
    EXPECT_EQ(sell->profit.stop.tenThousandths(), -5000);
    EXPECT_EQ(sell->lines[0], "Stop Profit  <= -00.50");
}

// The sign must be exactly "B" or "S". Lower case, longer words and the empty text give no result
// at all, not a default direction.
TEST(StopLevels, OtherSignLettersGiveNoLines) {
    for (const char* sign : {"", "b", "s", "X", "Buy"})
        EXPECT_FALSE(computeStopLevels(kExampleRow, sign, MarketKind::Cur, kEnglish)) << sign;
}

// Only the separator follows the locale; the words stay English.
TEST(StopLevels, DecimalSeparatorFromTheLocale) {
    const auto buy = computeStopLevels(kExampleRow, "B", MarketKind::Indx, QLocale("de_DE"));
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->lines[1], "BUY Again   <= 01,73 - Or BUY Again >= 01,74");
}

} // namespace
} // namespace qrx
