#pragma once

// The part of the date axis a chart shows while the user explores it: zoomed around a
// point, panned, never beyond the whole history and never narrower than a few points.
// Points are numbered from 1; the whole history of n points is 0.5 to n + 0.5.

namespace qrx {

struct KeyRange {
    double lower = 0;
    double upper = 0;
    double span() const { return upper - lower; }
    bool operator==(const KeyRange&) const = default;
};

/// The narrowest view: this many points, or the whole history when it has fewer.
inline constexpr double kFewestPointsShown = 5;

/// The whole history of `points` points.
KeyRange wholeHistory(int points);

/// `wanted` moved and cut to lie within `whole`, and widened about its centre to at
/// least kFewestPointsShown points (or `whole`).
KeyRange keptWithin(KeyRange wanted, KeyRange whole);

/// `shown` scaled by `factor` (below 1 zooms in) about `centre`, which stays at the same
/// place on the axis, then kept within `whole`.
KeyRange zoomedAbout(KeyRange shown, double centre, double factor, KeyRange whole);

/// `shown` moved by `points` (positive: later dates), then kept within `whole`: at either
/// end of the history the view stops there, still as wide.
KeyRange pannedBy(KeyRange shown, double points, KeyRange whole);

/// The step between labelled points that shows about as many labels in `shown` as the
/// whole history shows with `wholeStep`: at least 1.
int labelStepFor(KeyRange shown, KeyRange whole, int wholeStep);

} // namespace qrx
