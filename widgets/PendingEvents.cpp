#include "widgets/PendingEvents.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace qrx {

namespace {
int g_nestedEventPasses = 0;
} // namespace

NestedEventPass::NestedEventPass() {
    ++g_nestedEventPasses;
}

NestedEventPass::~NestedEventPass() {
    --g_nestedEventPasses;
}

bool nestedEventPassRunning() {
    return g_nestedEventPasses > 0;
}

void runPendingEventsOnce() {
    const NestedEventPass pass;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qrx
