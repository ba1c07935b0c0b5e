#pragma once

#include "forecast/Database.h"

#include <QDate>
#include <optional>

namespace qrx {

/// The version this program is; `VerNo` in the forecast file names the newest published one.
inline constexpr const char* kProgramVersion = "1.000";

/// True when `VerNo` names a version other than this program's. The comparison is of the
/// texts, character for character ("1.0" and "" differ); a Null names none.
bool namesOtherVersion(const Value& versionNumber);

/// The column of the statistics table that dates each row.
inline constexpr const char* kForecastDateColumn = "Date";

/// The greatest calendar date in column `Date` over all rows of the statistics table
/// (`stat`), any time of day dropped; Null dates take no part. Nothing when the table has
/// no row, only Null dates, or a column of another type than dates. Throws DbError when
/// the table or column is missing.
std::optional<QDate> newestForecastDate(const Database& database);

/// Whole days from the newest forecast date to today (negative when the forecast is dated
/// later); nothing when the count doesn't fit a 16-bit integer.
std::optional<qint16> forecastAgeDays(QDate newest, QDate today);

/// What the age of the forecast asks of the start-up.
enum class ForecastAge {
    Current,    ///< 0 or 1 day: no notice
    Outdated,   ///< 2 days or more: the update notice, then go on
    FutureDated ///< below 0: the clock notice, then the end
};
ForecastAge judgeForecastAge(qint16 ageDays);

} // namespace qrx
