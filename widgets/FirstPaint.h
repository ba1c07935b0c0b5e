#pragma once

class QWidget;

namespace qrx {

/// Makes a window's drawing memory ready before its first paint. The window and its
/// backing store are created at the window's present size, and a thread of its own maps
/// the backing store's pages while the program goes on building the window's contents.
/// Otherwise the first paint stops at every fresh page of a full-screen window (over a
/// thousand page faults, which on some machines cost more than the painting).
///
/// Only the pages are mapped; their contents stay as they are, so a paint under way is
/// never disturbed, and a window resized before it is painted simply gets new memory.
/// Call it on a top-level window that is not shown yet.
void prepareFirstPaint(QWidget* window);

} // namespace qrx
