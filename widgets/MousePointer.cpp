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

Pointer mousePointer() {
    return g_busy ? Pointer::Busy : Pointer::Default;
}

} // namespace qrx
