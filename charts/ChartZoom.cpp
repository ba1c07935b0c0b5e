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

int labelStepFor(KeyRange shown, KeyRange whole, int wholeStep) {
    if (whole.span() <= 0)
        return std::max(wholeStep, 1);
    const double step = std::max(wholeStep, 1) * shown.span() / whole.span();
    return std::max(1, int(std::ceil(step - 1e-9)));
}

} // namespace qrx
