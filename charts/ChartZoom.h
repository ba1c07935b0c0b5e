#pragma once

// The part of the date axis a chart shows while the user explores it: zoomed around a
// point, panned, never beyond the whole history and never narrower than a few points.
// Points are numbered from 1; the whole history of n points is 0.5 to n + 0.5.

#include <QDate>
#include <optional>
#include <vector>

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

/// How many labels fit along `length` pixels when each takes `labelLength` with its gap:
/// at least 1, at most `most`.
int labelsThatFit(int length, int labelLength, int most);

/// The step between labelled points that shows about as many labels in `shown` as the
/// whole history shows with `wholeStep`: at least 1.
int labelStepFor(KeyRange shown, KeyRange whole, int wholeStep);

/// A part of a history named by the dates of its points, so that the same part can be
/// found in another history of the instrument (a newer forecast file's): the first and last
/// point in view, and how far the view reaches before the first and after the last, in
/// points.
struct DatedPart {
    QDate first;
    QDate last;
    double before = 0;
    double after = 0;
};

/// The part `shown` of a history whose point i is of the date dates[i - 1]; nothing when
/// no whole point is in view or a point at either end has no date.
std::optional<DatedPart> datedPart(KeyRange shown, const std::vector<QDate>& dates);

/// The part of a history (dates as above) from the first point of `part`'s first date to
/// the last of its last date, reaching as far beyond them and kept within the history;
/// nothing when either date is not in it.
std::optional<KeyRange> partWithDates(const DatedPart& part, const std::vector<QDate>& dates);

} // namespace qrx
