#pragma once

#include <QString>
#include <functional>

class QFontMetrics;
class QFontMetricsF;

namespace qrx {

/// Whether every digit of the font takes the same advance, as tabular figures do: then
/// texts that differ only in their digits are equally wide.
bool hasTabularDigits(const QFontMetrics& metrics);

/// The width in pixels of the widest of `count` texts in a font: what a grid column needs
/// to show every cell whole. In a font whose digits are all equally wide, texts that
/// differ only in their digits are shaped once, so that a column of thousands of numbers
/// costs a handful of shapings.
int widestTextPixels(const QFontMetrics& metrics, int count,
                     const std::function<QString(int)>& textAt);

/// The same in the font's exact advances, rounded up to whole pixels. A style lays a cell's
/// text out in those and elides it when it is wider than its room by any fraction, as on a
/// scaled screen, where advances are seldom whole pixels.
int widestTextPixels(const QFontMetricsF& metrics, int count,
                     const std::function<QString(int)>& textAt);

} // namespace qrx
