#pragma once

namespace qrx {

/// The application-wide mouse pointer: one setting for every window of the program.
enum class Pointer { Default, Busy };

/// Busy shows the hourglass over every window until Default is set again. Setting the
/// same pointer twice changes nothing: at most one override is in place.
void setMousePointer(Pointer pointer);
Pointer mousePointer();

/// Makes the busy pointer ready without showing it, for the windows shown so far. Making
/// it waits for the window system's answer; before a window's first paint that wait is
/// short, after it the window system is still drawing the window.
void prepareBusyPointer();

} // namespace qrx
