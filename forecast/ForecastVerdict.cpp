#include "forecast/ForecastVerdict.h"

namespace qrx {

std::optional<ForecastAge> ForecastVerdict::age() const {
    if (!ageDays)
        return std::nullopt;
    return judgeForecastAge(*ageDays);
}

bool ForecastVerdict::usable() const {
    const auto judged = age();
    return judged && *judged != ForecastAge::FutureDated;
}

ForecastVerdict judgeForecast(const Value& versionNumber, const std::optional<QDate>& newestDate,
                              QDate today) {
    ForecastVerdict verdict;
    verdict.otherVersion = namesOtherVersion(versionNumber);
    if (newestDate)
        verdict.ageDays = forecastAgeDays(*newestDate, today);
    return verdict;
}

} // namespace qrx
