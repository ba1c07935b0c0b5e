#include "widgets/ScreenPlacement.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

namespace qrx {

QPoint centredPlace(QSize screen, QSize window) {
    return {screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height() / 2};
}

QPoint downloadPlace(QSize screen, QSize window) {
    return {screen.width() / 2 - window.width() / 2, screen.height() / 3 - window.height() / 2};
}

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen this size stands in, so centring still works.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

QPoint centredOnScreen(QSize window) {
    return centredPlace(screenSize(), window);
}

void showMaximizedInPlace(QWidget* child) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
        sub->showMaximized();
    else if (child->isWindow())
        child->showMaximized();
}

} // namespace qrx
