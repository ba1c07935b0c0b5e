#include "widgets/MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace qrx {

namespace {
bool g_busy = false;
}

void setMousePointer(Pointer pointer) {
    const bool busy = pointer == Pointer::Busy;
    if (busy == g_busy)
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_busy = busy;
}

void prepareBusyPointer() {
    if (g_busy)
        return;
    // Qt keeps the pointer it made for each shape, so the later setting asks nothing.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::restoreOverrideCursor();
}

Pointer mousePointer() {
    return g_busy ? Pointer::Busy : Pointer::Default;
}

} // namespace qrx
