// qrx-plain-window: the start-up benchmark's yardstick, a plain Qt main window with an
// empty multiple-document area. A program of its own that links Qt Widgets alone, so that
// it starts as any small Qt program does.

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[]) {
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    return app.exec();
}
