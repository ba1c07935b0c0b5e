#pragma once

class QWidget;

namespace qrx {

/// Draws the style's focus frame around a widget that paints no focus mark of its own
/// (a chart), while the widget has the keyboard focus. The frame lives and goes with the
/// widget.
void markFocus(QWidget* widget);

} // namespace qrx
