#include "forecast/ForecastChecks.h"

#include <limits>

namespace qrx {

bool namesOtherVersion(const Value& versionNumber) {
    if (versionNumber.isNull())
        return false;
    return versionNumber.toText() != QLatin1String(kProgramVersion);
}

std::optional<QDate> newestForecastDate(const Database& database) {
    // The date of the greatest date-and-time is the greatest date: dropping the time of
    // day never reorders two days.
    const Value newest =
        database.greatestValue(QStringLiteral("stat"), QString::fromLatin1(kForecastDateColumn));
    // A column of another type (text, say) holds no date to judge.
    if (newest.kind() != Value::Kind::DateTime)
        return std::nullopt;
    return newest.toDate();
}

std::optional<qint16> forecastAgeDays(QDate newest, QDate today) {
    if (!newest.isValid() || !today.isValid())
        return std::nullopt;
    const qint64 days = newest.daysTo(today);
    if (days < std::numeric_limits<qint16>::min() || days > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(days);
}

ForecastAge judgeForecastAge(qint16 ageDays) {
    if (ageDays < 0)
        return ForecastAge::FutureDated;
    if (ageDays < 2)
        return ForecastAge::Current;
    return ForecastAge::Outdated;
}

} // namespace qrx
