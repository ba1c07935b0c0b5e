// qrx-bench-figures: the start-up until the signal board's and the track records' figures
// are kept, as one process to be timed from outside (its processor time, that of the
// reading processes it waited for included, and its peak memory).
//
//   qrx-bench-figures FOLDER
//
// FOLDER holds QRX.ntw (the large demo file: qrx-demo --large --output FOLDER/QRX.ntw);
// the reading process is this program's neighbour qrx-reader. The whole start-up runs as
// the program runs it (MainWindow::load on FOLDER, notices closed as they open), then the
// program waits for the figures computed in the background and ends. It prints how many
// milliseconds that took and whether the figures were kept. Runs on the platform Qt picks
// (QT_QPA_PLATFORM=offscreen).

#include "core/AppState.h"
#include "marketsession/ForecastFigures.h"
#include "shell/MainWindow.h"
#include "widgets/LegacyFonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

using namespace qrx;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: qrx-bench-figures FOLDER\n");
        return 2;
    }
    registerLegacyFontSubstitutes();
    // A file of another day brings its notice; it is closed as the user would.
    QTimer notices;
    QObject::connect(&notices, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    notices.start(20);

    QElapsedTimer timer;
    timer.start();
    MainWindow window;
    if (!window.load(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "qrx-bench-figures: the start-up ended the program\n");
        return 1;
    }
    const bool kept = keptFigures(appState().session, QLocale()) != nullptr;
    std::printf("start-up until the figures are kept: %.1f ms (%s)\n", timer.nsecsElapsed() / 1e6,
                kept ? "kept" : "none kept");
    return kept ? 0 : 1;
}
