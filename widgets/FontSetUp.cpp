#include "widgets/FontSetUp.h"

#include <fontconfig/fontconfig.h>

namespace qrx {

// Qt takes the configuration fontconfig holds as current, which this loads.
FontSetUpAhead::FontSetUpAhead() : m_thread([] { FcInit(); }) {}

FontSetUpAhead::~FontSetUpAhead() {
    wait();
}

void FontSetUpAhead::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace qrx
