#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace qrx {

/// The font families the windows were laid out with. Where the system lacks them, a
/// close family stands in at the same point size and weight.
inline constexpr const char* kSansSerif = "MS Sans Serif";
inline constexpr const char* kSmallFonts = "Small Fonts";
inline constexpr const char* kSerif = "MS Serif";

/// Registers the stand-ins once; call before the first window is built.
void registerLegacyFontSubstitutes();

/// A font of one of the families above (or any other) at a point size and weight.
/// The stand-ins are set slightly condensed, nearer the narrow originals' widths.
QFont legacyFont(const QString& family, double pointSize, bool bold);

/// Gives a widget a font and its text colour (foreground roles of the palette).
void applyLegacyFont(QWidget* widget, const QString& family, double pointSize, bool bold,
                     const QColor& textColor);

/// Sets a widget's background colour, filled in by the widget itself.
void applyBackground(QWidget* widget, const QColor& color);

} // namespace qrx
