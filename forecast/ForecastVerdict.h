#pragma once

#include "core/Value.h"
#include "forecast/ForecastChecks.h"

#include <QDate>
#include <optional>

namespace qrx {

/// What a forecast file's version and newest date ask of the program. One judgement for
/// the start-up's file and for each file that replaces it while the program runs: the
/// start-up shows its notices and ends where it must, a later file is shown with the same
/// notices or refused. UI-free.
struct ForecastVerdict {
    /// `VerNo` names another program version: the new-version notice.
    bool otherVersion = false;
    /// Whole days from the newest forecast date to today, negative for a forecast dated
    /// later; nothing when the file holds no date to judge (none, or one more than 16 bits
    /// of days away), which makes it as unusable as a file that can't be read.
    std::optional<qint16> ageDays;

    /// What the age asks (the update notice, the clock notice); nothing without a date.
    std::optional<ForecastAge> age() const;
    /// The file can be shown: it holds a date and it is not dated later than today.
    bool usable() const;
};

/// Judges a file by its `VerNo` (as stored, perhaps Null) and its newest forecast date
/// (newestForecastDate) against today's date.
ForecastVerdict judgeForecast(const Value& versionNumber, const std::optional<QDate>& newestDate,
                              QDate today);

} // namespace qrx
