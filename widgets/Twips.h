#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

class QWidget;

namespace qrx {

/// Places and sizes of the windows are given in twips: 1440 to the logical inch.
inline constexpr int kTwipsPerInch = 1440;

/// Pixels for a length in twips at a screen's logical resolution (dots per inch).
inline int twipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

/// Twips for a length in pixels; the inverse of twipsToPixels up to rounding.
inline int pixelsToTwips(int pixels, double dpi) {
    return static_cast<int>(std::lround(pixels * kTwipsPerInch / dpi));
}

// Conversions at the logical resolution of the screen the widget is on: x and width
// horizontally, y and height vertically.
int twipsX(const QWidget* widget, int twips);
int twipsY(const QWidget* widget, int twips);
QPoint twipsPoint(const QWidget* widget, int left, int top);
QSize twipsSize(const QWidget* widget, int width, int height);
QRect twipsRect(const QWidget* widget, int left, int top, int width, int height);

} // namespace qrx
