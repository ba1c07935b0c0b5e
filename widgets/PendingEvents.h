#pragma once

namespace qrx {

/// Lets the window system handle the events waiting at this moment, once: windows
/// repaint and lay out, while a click or key press made meanwhile waits until the running
/// command has ended, so no command runs nested inside another. The pass is a
/// NestedEventPass.
void runPendingEventsOnce();

/// Marks, for as long as it lives, a pass through events nested inside a running command
/// or a window's own handling (a pending-events pass, a drag's own event loop), so that
/// work that must not change what that command reads waits for its end.
class NestedEventPass {
public:
    NestedEventPass();
    ~NestedEventPass();
    NestedEventPass(const NestedEventPass&) = delete;
    NestedEventPass& operator=(const NestedEventPass&) = delete;
};

/// True while a NestedEventPass lives, on the user-interface thread.
bool nestedEventPassRunning();

} // namespace qrx
