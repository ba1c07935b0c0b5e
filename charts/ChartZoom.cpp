#include "charts/ChartZoom.h"

#include <algorithm>
#include <cmath>

namespace qrx {

KeyRange wholeHistory(int points) {
    return {0.5, std::max(points, 1) + 0.5};
}

KeyRange keptWithin(KeyRange wanted, KeyRange whole) {
    const double fewest = std::min(kFewestPointsShown, whole.span());
    double span = std::clamp(wanted.span(), fewest, whole.span());
    const double centre = (wanted.lower + wanted.upper) / 2;
    KeyRange kept{centre - span / 2, centre + span / 2};
    if (kept.lower < whole.lower)
        kept = {whole.lower, whole.lower + span};
    if (kept.upper > whole.upper)
        kept = {whole.upper - span, whole.upper};
    return kept;
}

KeyRange zoomedAbout(KeyRange shown, double centre, double factor, KeyRange whole) {
    const KeyRange scaled{centre - (centre - shown.lower) * factor,
                          centre + (shown.upper - centre) * factor};
    // Cut at the smallest span first, so that the point under the pointer stays put.
    const double fewest = std::min(kFewestPointsShown, whole.span());
    if (scaled.span() < fewest) {
        const double share = shown.span() > 0 ? (centre - shown.lower) / shown.span() : 0.5;
        return keptWithin({centre - fewest * share, centre + fewest * (1 - share)}, whole);
    }
    return keptWithin(scaled, whole);
}

KeyRange pannedBy(KeyRange shown, double points, KeyRange whole) {
    return keptWithin({shown.lower + points, shown.upper + points}, whole);
}

int labelsThatFit(int length, int labelLength, int most) {
    return std::clamp(length / std::max(labelLength, 1), 1, std::max(most, 1));
}

int labelStepFor(KeyRange shown, KeyRange whole, int wholeStep) {
    if (whole.span() <= 0)
        return std::max(wholeStep, 1);
    const double step = std::max(wholeStep, 1) * shown.span() / whole.span();
    return std::max(1, int(std::ceil(step - 1e-9)));
}

std::optional<DatedPart> datedPart(KeyRange shown, const std::vector<QDate>& dates) {
    const int count = static_cast<int>(dates.size());
    const int first = std::max(1, static_cast<int>(std::ceil(shown.lower)));
    const int last = std::min(count, static_cast<int>(std::floor(shown.upper)));
    if (first > last)
        return std::nullopt;
    const QDate& firstDate = dates[static_cast<std::size_t>(first - 1)];
    const QDate& lastDate = dates[static_cast<std::size_t>(last - 1)];
    if (!firstDate.isValid() || !lastDate.isValid())
        return std::nullopt;
    return DatedPart{firstDate, lastDate, first - shown.lower, shown.upper - last};
}

std::optional<KeyRange> partWithDates(const DatedPart& part, const std::vector<QDate>& dates) {
    const auto first = std::find(dates.begin(), dates.end(), part.first);
    const auto last = std::find(dates.rbegin(), dates.rend(), part.last);
    if (first == dates.end() || last == dates.rend())
        return std::nullopt;
    const double firstPoint = static_cast<double>(first - dates.begin()) + 1;
    const double lastPoint = static_cast<double>(dates.rend() - last);
    if (lastPoint < firstPoint)
        return std::nullopt;
    return keptWithin({firstPoint - part.before, lastPoint + part.after},
                      wholeHistory(static_cast<int>(dates.size())));
}

} // namespace qrx
