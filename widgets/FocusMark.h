#pragma once

class QWidget;

namespace qrx {

/// Draws a frame in the desktop's highlight colour just outside a control while widget
/// has the keyboard focus: for controls whose own focus mark is faint or missing (a chart,
/// a grid whose current row is always selected, a flat tool button). The control is the
/// widget itself, or around, which holds it (a grid's caption and rows round its view).
/// The frame is made when the widget first takes the focus and goes with the control's
/// parent.
void markFocus(QWidget* widget, QWidget* around = nullptr);

} // namespace qrx
