#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace qrx {

/// Top-left place of a window centred on the screen: half the screen less half the window,
/// in each direction.
QPoint centredPlace(QSize screen, QSize window);
/// Place of the download window inside the main window: a third of the screen's height
/// less half the window's height; centred across.
QPoint downloadPlace(QSize screen, QSize window);

/// centredPlace on the primary screen's full size.
QPoint centredOnScreen(QSize window);
/// The primary screen's full size in pixels.
QSize screenSize();

/// Maximises a child window of the main window: its sub-window within the main window's
/// area, or the window itself where it stands alone (as in a test); a widget that is
/// neither stays as it is.
void showMaximizedInPlace(QWidget* child);

} // namespace qrx
