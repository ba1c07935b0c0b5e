#include "widgets/SessionBusAhead.h"

#include <QDBusConnection>

namespace qrx {

// Qt keeps one session bus connection for the process, made once, whichever thread asks.
SessionBusAhead::SessionBusAhead() : m_thread([] { QDBusConnection::sessionBus(); }) {}

SessionBusAhead::~SessionBusAhead() {
    m_thread.join();
}

} // namespace qrx
