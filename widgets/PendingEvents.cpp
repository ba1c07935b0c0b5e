/*
 * Handles waiting events in one pass, leaving user input queued.
 */
#include "widgets/PendingEvents.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace qrx {

void runPendingEventsOnce() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qrx
