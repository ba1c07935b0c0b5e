#include "core/Value.h"
#include "core/DbError.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using qrx::Currency;
using qrx::DbError;
using qrx::JetDateTime;
using qrx::Value;

TEST(JetDateTimeTest, DaysAndTimeOfDayAsJetStoresThem) {
    struct Case {
        double days;
        const char* iso;
    };
    const Case cases[] = {
        {0.0, "1899-12-30T00:00:00"},
        {1.25, "1899-12-31T06:00:00"},
        {45359.0 + 14.5 / 24, "2024-03-08T14:30:00"},
        {-1.25, "1899-12-29T06:00:00"}, // negative: the fraction's magnitude is the time
        {-0.5, "1899-12-30T12:00:00"},
        {2.0 - 1e-10, "1900-01-01T00:00:00"}, // rounds to midnight: carries into the next day
        {1.0 + 1.5 / 86400000, "1899-12-31T00:00:00.002"},
    };
    for (const Case& c : cases) {
        const Value v = Value::dateTime(JetDateTime{c.days});
        EXPECT_EQ(v.toDisplayString(), QLatin1String(c.iso)) << c.days;
        EXPECT_EQ(v.toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(v.toDate(), v.toDateTime().date());
    }
    const QDateTime back = QDateTime(QDate(1899, 12, 29), QTime(6, 0), QTimeZone::utc());
    EXPECT_EQ(JetDateTime::fromDateTime(back).days, -1.25);
    EXPECT_EQ(JetDateTime::fromDate(QDate(2024, 3, 8)).days, 45359.0);
}

TEST(ValueTest, NullIsDistinctFromZeroAndEmptyText) {
    EXPECT_NE(Value::null(), Value::integer(0));
    EXPECT_NE(Value::null(), Value::text(QString()));
    EXPECT_NE(Value::integer(0), Value::text(QString()));
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_FALSE(Value::text(QString()).isNull());
    EXPECT_EQ(Value::null().toDisplayString(), QString());
    EXPECT_THROW(Value::null().toDouble(), DbError);
    EXPECT_THROW(Value::null().toText(), DbError);
    EXPECT_THROW(Value::null().toDate(), DbError);
    EXPECT_THROW(Value::real(1.0).toDate(), DbError);
}

TEST(ValueTest, NeutralTextForms) {
    EXPECT_EQ(Value::currency(Currency{35000}).toDisplayString(), QStringLiteral("3.5000"));
    EXPECT_EQ(Value::currency(Currency{-5}).toDisplayString(), QStringLiteral("-0.0005"));
    EXPECT_EQ(Value::currency(Currency{INT64_MIN}).toDisplayString(),
              QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(Value::real(0.1).toDisplayString(), QStringLiteral("0.1"));
    EXPECT_EQ(Value::real(444.555).toDisplayString().toDouble(), 444.555);
    const double third = 1.0 / 3;
    EXPECT_EQ(Value::real(third).toDisplayString().toDouble(), third); // round-trips
    EXPECT_EQ(Value::integer(-7).toText(), QStringLiteral("-7"));
    EXPECT_EQ(Value::boolean(true).toDisplayString(), QStringLiteral("true"));
}

TEST(ValueTest, SingleShowsItsShortestDigitsAndConvertsExactly) {
    struct Case {
        float single;
        const char* text;
    };
    const Case cases[] = {{0.3f, "0.3"},     {0.1f, "0.1"},
                          {-1.25f, "-1.25"}, {16777216.0f, "16777216"},
                          {1e-8f, "1e-08"},  {3.4028235e38f, "3.4028235e+38"},
                          {0.0f, "0"},       {123.456f, "123.456"}};
    for (const Case& c : cases) {
        const Value v = Value::single(c.single);
        EXPECT_EQ(v.kind(), Value::Kind::Single);
        EXPECT_EQ(v.toDisplayString(), QLatin1String(c.text)) << c.text;
        EXPECT_EQ(v.toDouble(), double(c.single)) << c.text; // the float itself, widened
        EXPECT_EQ(float(qrx::singleAsDecimal(c.single)), c.single) << c.text;
    }
    EXPECT_TRUE(Value::single(1).isNumeric());
    EXPECT_NE(Value::single(0.5f), Value::real(0.5)); // a Single stays a Single
}

TEST(ValueTest, NumberConversions) {
    EXPECT_EQ(Value::boolean(true).toDouble(), -1.0); // Jet's True
    EXPECT_EQ(Value::currency(Currency{35000}).toDouble(), 3.5);
    EXPECT_EQ(Value::currency(Currency{25000}).toInteger(), 2); // half to even, like Jet
    EXPECT_EQ(Value::currency(Currency{35000}).toInteger(), 4);
    EXPECT_EQ(Value::real(-2.5).toInteger(), -2);
    EXPECT_EQ(Value::real(2.6).toInteger(), 3);
    EXPECT_EQ(Value::text(QStringLiteral("12.5")).toDouble(), 12.5);
    EXPECT_THROW(Value::text(QStringLiteral("abc")).toDouble(), DbError);
    EXPECT_TRUE(Value::currency(Currency{1}).isNumeric());
    EXPECT_FALSE(Value::dateTime(JetDateTime{1}).isNumeric());
}
