#include "core/TextFormats.h"
#include "core/Value.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

QString cell(const Value& value, const char* format) {
    return formatGridValue(value, QLatin1String(format), kEnglish);
}

// One statistics row as the stock windows, Indx and Cur show it.
TEST(GridFormat, SameRowUnderEachWindowsFormats) {
    EXPECT_EQ(cell(Value::real(1.5), "###0.0000"), "1.5000");
    EXPECT_EQ(cell(Value::real(1.5), "Fixed"), "1.50");
    EXPECT_EQ(cell(Value::real(-0.25), "###0.0000"), "-0.2500");
    EXPECT_EQ(cell(Value::real(-0.25), "Fixed"), "-0.25");
    EXPECT_EQ(cell(Value::real(-0.25), ""), "-0.25");
    EXPECT_EQ(cell(Value::real(0.55), "Percent"), "55.00%");
    EXPECT_EQ(cell(Value::real(17), "General Number"), "17");
    EXPECT_EQ(cell(Value::integer(17), "General Number"), "17");
    EXPECT_EQ(cell(Value::real(12345.5), "Standard"), "12,345.50");
}

// A Single shows the digits it was written with, not those of its float.
TEST(GridFormat, SingleValuesShowTheirOwnDigits) {
    EXPECT_EQ(cell(Value::single(0.3f), ""), "0.3");
    EXPECT_EQ(cell(Value::single(0.3f), "General Number"), "0.3");
    EXPECT_EQ(cell(Value::single(1234.5f), "Standard"), "1,234.50");
    EXPECT_EQ(cell(Value::single(0.125f), "Fixed"), "0.13"); // half away from zero
    EXPECT_EQ(cell(Value::single(1.005f), "Fixed"), "1.01"); // as written, not 1.00499999
    EXPECT_EQ(cell(Value::single(0.55f), "Percent"), "55.00%");
    EXPECT_EQ(cell(Value::single(2.675f), "###0.0000"), "2.6750");
}

TEST(GridFormat, TextNullAndDates) {
    for (const char* format : {"Fixed", "Standard", "Percent", "Short Date", "###0.0000", ""})
        EXPECT_EQ(cell(Value::text("Buy"), format), "Buy") << format;
    EXPECT_EQ(cell(Value::null(), "Fixed"), "");
    EXPECT_EQ(cell(Value::null(), "Short Date"), "");

    const auto friday = Value::dateTime(JetDateTime::fromDate(QDate(1997, 7, 18)));
    EXPECT_EQ(cell(friday, "Short Date"), "7/18/97");
    EXPECT_EQ(cell(friday, "short date"), "7/18/97"); // names match in any case
    EXPECT_EQ(cell(friday, ""), "7/18/97");
    const auto withTime =
        Value::dateTime(JetDateTime::fromDateTime(QDateTime(QDate(1997, 7, 18), QTime(10, 0))));
    EXPECT_EQ(cell(withTime, "Short Date"), "7/18/97");
    EXPECT_EQ(cell(Value::real(35629), "Short Date"), "7/18/97"); // a day count
}

} // namespace
} // namespace qrx
