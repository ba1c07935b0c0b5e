#pragma once

#include <thread>

namespace qrx {

/// Loads the system's font configuration (fontconfig's files and font caches) in a thread
/// of its own while the program connects to the display, so that it is ready when the
/// first window needs a font; otherwise the first window would wait while it loads.
class FontSetUpAhead {
public:
    FontSetUpAhead();
    ~FontSetUpAhead();
    FontSetUpAhead(const FontSetUpAhead&) = delete;
    FontSetUpAhead& operator=(const FontSetUpAhead&) = delete;

    /// Returns once the configuration is loaded.
    void wait();

private:
    std::thread m_thread;
};

} // namespace qrx
