#pragma once

namespace qrx {

/// Lets the window system handle the events waiting at this moment, once: windows
/// repaint and lay out, while a click or key press made meanwhile waits until the running
/// command has ended, so no command runs nested inside another.
void runPendingEventsOnce();

} // namespace qrx
