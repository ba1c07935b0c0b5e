// One judgement of a forecast file's version and newest date, for the start-up's file and
// for each file that replaces it: the notices it brings and whether it can be shown.

#include "forecast/ForecastVerdict.h"
#include "JetFiles.h"

#include <gtest/gtest.h>

using namespace qrx;

TEST(ForecastVerdictTest, VersionAndAgeDecideTheNoticesAndWhetherTheFileIsShown) {
    const QDate today(2024, 3, 13);
    const Value current = Value::text(QStringLiteral("1.000"));
    struct Case {
        const char* name;
        Value version;
        std::optional<QDate> newest;
        bool otherVersion;
        std::optional<qint16> ageDays;
        std::optional<ForecastAge> age;
        bool usable;
    };
    const Case cases[] = {
        {"today", current, today, false, 0, ForecastAge::Current, true},
        {"yesterday", current, today.addDays(-1), false, 1, ForecastAge::Current, true},
        {"two days old", current, today.addDays(-2), false, 2, ForecastAge::Outdated, true},
        {"tomorrow", current, today.addDays(1), false, -1, ForecastAge::FutureDated, false},
        {"no date", current, std::nullopt, false, std::nullopt, std::nullopt, false},
        {"beyond 16 bits of days", current, today.addDays(-40000), false, std::nullopt,
         std::nullopt, false},
        // The version is judged whatever the date: the start-up shows its notice first.
        {"another version, three days old", Value::text(QStringLiteral("1.0")), today.addDays(-3),
         true, 3, ForecastAge::Outdated, true},
        {"another version, dated tomorrow", Value::text(QStringLiteral("2.000")), today.addDays(1),
         true, -1, ForecastAge::FutureDated, false},
        {"an empty version", Value::text(QString()), today, true, 0, ForecastAge::Current, true},
        {"a Null version", Value::null(), today, false, 0, ForecastAge::Current, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForecastVerdict verdict = judgeForecast(c.version, c.newest, today);
        EXPECT_EQ(verdict.otherVersion, c.otherVersion);
        EXPECT_EQ(verdict.ageDays, c.ageDays);
        EXPECT_EQ(verdict.age(), c.age);
        EXPECT_EQ(verdict.usable(), c.usable);
    }
}
