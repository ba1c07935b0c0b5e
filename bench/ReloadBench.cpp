// qrx-bench-reload: a trader's day on the large demo file, in process, through the real
// start-up and navigation on the platform Qt picks (QT_QPA_PLATFORM=offscreen).
//
//   qrx-bench-reload [--runs N]
//   qrx-bench-reload --peak
//
// For each run (default 5), in a fresh folder holding the large demo file (ten years)
// dated today:
//  - start-up: MainWindow::load, the whole start-up to the start-up window shown;
//  - first window: the menu command of the first instrument (DEM) given at once after the
//    start-up, from the click to the window filled (the end of its refresh cycle);
//  - first window, 1 s later: the same in a second start-up, the click a second after it;
//  - rest of the file: in a third start-up, the wait for the statistics and advice right
//    after it (ForecastSession::readAll), which the first window waits for;
//  - later window: the next instrument's menu command in the same run;
//  - new file shown: a second large demo file copied over QRX.ntw by cp while the window
//    is open, from cp's end (the file's last write) to the window filled from it
//    (ForecastUpdates::forecastSwitched, emitted once the window's cycle has run).
// The figures are medians, in milliseconds. With --peak, one run only, and the process's
// peak memory (VmHWM) after the start-up, after the first window and after the new file is
// shown; the reading process and the program's copy of the file come on top of it. The same source
// builds on a program without ForecastUpdates (an older build), which then has no figure for the
// new file.

#include "core/AppState.h"
#include "forecast/ForecastSession.h"
#include "market/MarketWindowFactory.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "tools/demo/DemoForecast.h"
#include "tools/demo/ForecastWriter.h"
#include "widgets/LegacyFonts.h"

#if __has_include("shell/ForecastUpdates.h")
#include "shell/ForecastUpdates.h"
#define QRX_BENCH_RELOAD 1
#endif

#include "bench/Median.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qrx;

namespace {

/// The peak resident memory of this process so far, in KiB.
long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool g_printPeaks = false;

void printPeak(const char* stage) {
    if (g_printPeaks)
        std::printf("peak memory after %s: %ld KiB\n", stage, peakKiB());
}

double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

void writeLargeDemo(const QString& path, std::uint64_t seed) {
    forecastwriter::DemoOptions options;
    options.years = 10;
    options.seed = seed;
    forecastwriter::writeForecast(path, forecastwriter::generateDemo(options));
    // A file written moments ago may still be being written: the program waits for it
    // to stay unchanged a while. A downloaded file has long done so.
    QThread::msleep(300);
}

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Run {
    double startUp = 0;
    double rest = -1; ///< the wait for the rest of the file right after the start-up
    double firstWindow = 0;
    double laterWindow = 0;
    double newFileShown = -1;
};

/// One start-up on the folder, then the first instrument's window `pauseMs` after it.
Run runOnce(const QString& folder, int pauseMs, const QString& newer, bool waitForRest = false) {
    Run run;
    resetAppState();
    auto window = std::make_unique<MainWindow>();
    window->navigator().setMarketWindowFactory(marketWindowFactory());
    QElapsedTimer timer;
    timer.start();
    if (!window->load(folder))
        return run;
    run.startUp = msSince(timer);
    printPeak("the start-up");
    if (waitForRest) {
        timer.restart();
        appState().session->readAll();
        run.rest = msSince(timer);
    }
    if (pauseMs > 0)
        waitMs(pauseMs);
    auto* dem = window->findChild<QAction*>(QStringLiteral("DEM"));
    auto* jpy = window->findChild<QAction*>(QStringLiteral("JPY"));
    timer.restart();
    dem->trigger();
    run.firstWindow = msSince(timer);
    printPeak("the first window");
    timer.restart();
    if (jpy)
        jpy->trigger();
    run.laterWindow = msSince(timer);
#ifdef QRX_BENCH_RELOAD
    if (!newer.isEmpty()) {
        bool shown = false;
        QObject::connect(&window->forecastUpdates(), &ForecastUpdates::forecastSwitched,
                         [&] { shown = true; });
        QProcess cp;
        cp.start(QStringLiteral("cp"), {newer, folder + QStringLiteral("/QRX.ntw")});
        cp.waitForFinished(-1);
        timer.restart();
        while (!shown && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (shown)
            run.newFileShown = msSince(timer);
        printPeak("the new file shown");
    }
#else
    Q_UNUSED(newer);
#endif
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetAppState();
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int runs = 5;
    if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    registerLegacyFontSubstitutes();

    QTemporaryDir spare;
    const QString newer = spare.filePath(QStringLiteral("newer.ntw"));
    writeLargeDemo(newer, 2);
    if (argc >= 2 && std::strcmp(argv[1], "--peak") == 0) {
        g_printPeaks = true;
        QTemporaryDir folder;
        writeLargeDemo(folder.filePath(QStringLiteral("QRX.ntw")), 1);
        runOnce(folder.path(), 1000, newer);
        return 0;
    }

    std::vector<double> startUp, rest, first, firstLater, later, shown;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir folder;
        writeLargeDemo(folder.filePath(QStringLiteral("QRX.ntw")), 1);
        const Run atOnce = runOnce(folder.path(), 0, QString());
        QTemporaryDir folder2;
        writeLargeDemo(folder2.filePath(QStringLiteral("QRX.ntw")), 1);
        const Run paused = runOnce(folder2.path(), 1000, newer);
        QTemporaryDir folder3;
        writeLargeDemo(folder3.filePath(QStringLiteral("QRX.ntw")), 1);
        rest.push_back(runOnce(folder3.path(), 0, QString(), true).rest);
        startUp.push_back(atOnce.startUp);
        first.push_back(atOnce.firstWindow);
        firstLater.push_back(paused.firstWindow);
        later.push_back(atOnce.laterWindow);
        later.push_back(paused.laterWindow);
        if (paused.newFileShown >= 0)
            shown.push_back(paused.newFileShown);
        std::printf("run %d: start-up %.1f, first window %.1f (1 s later %.1f), later window "
                    "%.1f, new file shown %.1f ms\n",
                    i + 1, atOnce.startUp, atOnce.firstWindow, paused.firstWindow,
                    atOnce.laterWindow, paused.newFileShown);
    }
    std::printf("platform %s, %d runs, medians:\n", qPrintable(QGuiApplication::platformName()),
                runs);
    std::printf("start-up (MainWindow::load):            %8.1f ms\n", median(startUp));
    std::printf("rest of the file, waited for at once:   %8.1f ms\n", median(rest));
    std::printf("first window, clicked at once:          %8.1f ms\n", median(first));
    std::printf("first window, clicked 1 s after:        %8.1f ms\n", median(firstLater));
    std::printf("later window:                           %8.1f ms\n", median(later));
    if (!shown.empty())
        std::printf("new file's last write to window filled: %8.1f ms\n", median(shown));
    else
        std::printf("new file's last write to window filled: never (only after a restart)\n");
    return 0;
}
