#include "core/TextFormats.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

TEST(TextFormats, TwoDecimalsPaddedToTwoIntegerDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.7234, "01.72"},
        {115.4, "115.40"},
        {-0.5, "-00.50"},
        {0, "00.00"},
        {0.125, "00.13"},
        {-0.125, "-00.13"},
        {1.005, "01.01"},
        {2.675, "02.68"},
        {99.995, "100.00"},
        {-0.004, "00.00"},
        {1234567.891, "1234567.89"},
        {9.994999, "09.99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTwoDecimalsPadded(c.value, kEnglish), QLatin1String(c.text)) << c.value;
}

TEST(TextFormats, NamedNumberForms) {
    EXPECT_EQ(formatFourDecimals(1.5, kEnglish), "1.5000");
    EXPECT_EQ(formatFourDecimals(-0.25, kEnglish), "-0.2500");
    EXPECT_EQ(formatFourDecimals(12345.67891, kEnglish), "12345.6789");
    EXPECT_EQ(formatFixed(1.5, kEnglish), "1.50");
    EXPECT_EQ(formatFixed(-0.25, kEnglish), "-0.25");
    EXPECT_EQ(formatFixed(1234567.5, kEnglish), "1234567.50");
    EXPECT_EQ(formatStandard(1234567.5, kEnglish), "1,234,567.50");
    EXPECT_EQ(formatStandard(-123.456, kEnglish), "-123.46");
    EXPECT_EQ(formatStandard(-1234.5, kEnglish), "-1,234.50");
    EXPECT_EQ(formatPercent(0.55, kEnglish), "55.00%");
    EXPECT_EQ(formatPercent(-0.012345, kEnglish), "-1.23%");
    EXPECT_EQ(formatPercent(1, kEnglish), "100.00%");
    EXPECT_EQ(formatGeneralNumber(0.1, kEnglish), "0.1");
    EXPECT_EQ(formatGeneralNumber(42, kEnglish), "42");
    EXPECT_EQ(formatGeneralNumber(1234567, kEnglish), "1234567");
    EXPECT_EQ(formatGeneralNumber(-0.25, kEnglish), "-0.25");
}

TEST(TextFormats, Dates) {
    EXPECT_EQ(shortDateText(QDate(1997, 7, 18), kEnglish), "7/18/97");
    EXPECT_EQ(dayMonthLabel(QDate(1997, 3, 5), kEnglish), "05-Mar");
    EXPECT_EQ(dayMonthLabel(QDate(1997, 12, 12), kEnglish), "12-Dec");
}

// The separators, date form and month names come from the locale passed in, not from
// the C locale the tests run under.
TEST(TextFormats, FollowTheLocaleGiven) {
    const QLocale german("de_DE");
    EXPECT_EQ(formatTwoDecimalsPadded(-0.5, german), "-00,50");
    EXPECT_EQ(formatFourDecimals(1.5, german), "1,5000");
    EXPECT_EQ(formatStandard(1234567.5, german), "1.234.567,50");
    EXPECT_EQ(formatFixed(1234567.5, german), "1234567,50");
    EXPECT_EQ(formatPercent(0.55, german), "55,00%");
    EXPECT_EQ(formatGeneralNumber(1234.25, german), "1234,25");
    EXPECT_EQ(shortDateText(QDate(1997, 7, 18), german), "18.07.97");
    EXPECT_EQ(dayMonthLabel(QDate(1997, 3, 5), german), QStringLiteral("05-M\u00e4rz"));
}

} // namespace
} // namespace qrx
