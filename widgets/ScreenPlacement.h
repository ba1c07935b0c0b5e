#pragma once

#include <QPoint>
#include <QSize>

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

} // namespace qrx
