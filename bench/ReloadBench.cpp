// qrx-bench-reload: a trader's day on the large demo file, in process, through the real
// start-up and navigation on the platform Qt picks (QT_QPA_PLATFORM=offscreen).
//
//   qrx-bench-reload [--runs N]
//
// For each run (default 5), in a fresh folder holding the large demo file (ten years)
// dated today:
//  - start-up: MainWindow::load, the whole start-up to the start-up window shown;
//  - first window: the menu command of the first instrument (DEM) given at once after the
//    start-up, from the click to the window filled (the end of its refresh cycle);
//  - first window, 1 s later: the same in a second start-up, the click a second after it;
//  - later window: the next instrument's menu command in the same run;
//  - new file shown: a second large demo file copied over QRX.ntw by cp while the window
//    is open, from cp's end (the file's last write) to the window filled from it
//    (ForecastUpdates::forecastSwitched, emitted once the window's cycle has run).
// The figures are medians, in milliseconds. The same source builds on a program without
// ForecastUpdates (an older build), which then has no figure for the new file.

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

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    double firstWindow = 0;
    double laterWindow = 0;
    double newFileShown = -1;
};

/// One start-up on the folder, then the first instrument's window `pauseMs` after it.
Run runOnce(const QString& folder, int pauseMs, const QString& newer) {
    Run run;
    resetAppState();
    auto window = std::make_unique<MainWindow>();
    window->navigator().setMarketWindowFactory(marketWindowFactory());
    QElapsedTimer timer;
    timer.start();
    if (!window->load(folder))
        return run;
    run.startUp = msSince(timer);
    if (pauseMs > 0)
        waitMs(pauseMs);
    auto* dem = window->findChild<QAction*>(QStringLiteral("DEM"));
    auto* jpy = window->findChild<QAction*>(QStringLiteral("JPY"));
    timer.restart();
    dem->trigger();
    run.firstWindow = msSince(timer);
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

    std::vector<double> startUp, first, firstLater, later, shown;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir folder;
        writeLargeDemo(folder.filePath(QStringLiteral("QRX.ntw")), 1);
        const Run atOnce = runOnce(folder.path(), 0, QString());
        QTemporaryDir folder2;
        writeLargeDemo(folder2.filePath(QStringLiteral("QRX.ntw")), 1);
        const Run paused = runOnce(folder2.path(), 1000, newer);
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
    std::printf("first window, clicked at once:          %8.1f ms\n", median(first));
    std::printf("first window, clicked 1 s after:        %8.1f ms\n", median(firstLater));
    std::printf("later window:                           %8.1f ms\n", median(later));
    if (!shown.empty())
        std::printf("new file's last write to window filled: %8.1f ms\n", median(shown));
    else
        std::printf("new file's last write to window filled: never (only after a restart)\n");
    return 0;
}
