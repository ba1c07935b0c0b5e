#pragma once

#include <thread>

namespace qrx {

/// Connects to the desktop's session bus in a thread of its own while the windows are
/// made. The accessibility bridge connects to it when the first control reports a change
/// (the first caption set), and the program would wait there: a few milliseconds where the
/// bus runs, longer where it must be looked for and is missing. The bridge then finds the
/// connection made, or its attempt under way. Make it after the application object.
class SessionBusAhead {
public:
    SessionBusAhead();
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead&) = delete;
    SessionBusAhead& operator=(const SessionBusAhead&) = delete;

private:
    std::thread m_thread;
};

} // namespace qrx
