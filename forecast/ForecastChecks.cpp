#include "forecast/ForecastChecks.h"

#include <limits>

namespace qrx {

bool namesOtherVersion(const Value& versionNumber) {
    if (versionNumber.isNull())
        return false;
    return versionNumber.toText() != QLatin1String(kProgramVersion);
}

std::optional<QDate> newestForecastDate(const Recordset& statistics) {
    const auto rows = statistics.rows();
    const int column = rows->columnIndex(QStringLiteral("Date"));
    if (column < 0)
        throw DbError(
            QStringLiteral("The table %1 has no column Date.").arg(statistics.sourceName()));
    std::optional<QDate> newest;
    const int count = rows->rowCount();
    for (int row = 0; row < count; ++row) {
        const Value cell = rows->value(row, column);
        if (cell.isNull())
            continue;
        const QDate date = cell.toDate();
        if (!newest || date > *newest)
            newest = date;
    }
    return newest;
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
