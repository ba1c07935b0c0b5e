// qrx-bench-cycle: times the refresh cycle of the market windows.
//
//   qrx-bench-cycle FILE [--repeat N]
//
// Opens FILE as the forecast file (its folder as the application folder), shows the four
// market windows and runs, for every instrument, the cycle that a toolbar button runs:
// ResetView to the filled grids (ResetView, BindInstrumentData) and the whole cycle
// (with PlotNetProfit and ShowSignalPanel). Each instrument is timed N times (default 5)
// after one warm-up cycle that loads the file; the median of each is reported.
// Runs on the platform Qt picks (QT_QPA_PLATFORM=offscreen or xcb under Xvfb).

#include "bench/BenchWindows.h"
#include "core/AppState.h"
#include "core/InstrumentCatalogue.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "market/MarketWindow.h"
#include "widgets/LegacyFonts.h"

#include "bench/Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

using namespace qrx;

namespace {

double elapsedMs(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// The user-interface thread's own processor time: on a busy machine the wall clock also
// counts the time other programs had the processor.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Timing {
    int id = 0;
    int rows = 0;
    double reset = 0;      ///< ResetView alone (two passes of pending events)
    double toGrids = 0;    ///< ResetView to the filled grids
    double toGridsCpu = 0; ///< the same in processor time of the thread
    double whole = 0;      ///< the whole cycle, chart and signal panel included
};

Timing timeInstrument(MarketWindow& window, const Instrument& instrument, int repeat) {
    std::vector<double> reset;
    std::vector<double> toGrids;
    std::vector<double> toGridsCpu;
    std::vector<double> whole;
    Timing timing{instrument.id};
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        window.resetView();
        reset.push_back(elapsedMs(timer));
        appState().currentInstrumentId = instrument.id;
        window.bindInstrumentData();
        toGrids.push_back(elapsedMs(timer));
        toGridsCpu.push_back(threadCpuMs() - cpuStart);
        window.plotNetProfit();
        window.showSignalPanel();
        whole.push_back(elapsedMs(timer));
        timing.rows = window.statisticsGrid()->model()->rowCount();
    }
    timing.reset = median(reset);
    timing.toGrids = median(toGrids);
    timing.toGridsCpu = median(toGridsCpu);
    timing.whole = median(whole);
    return timing;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto arguments = benchArguments(argc, argv, "qrx-bench-cycle");
    if (!arguments)
        return 2;
    const QString file = arguments->file;
    const int repeat = arguments->repeat;

    registerLegacyFontSubstitutes();
    try {
        openBenchSession(file);
        auto windows = showAllMarketWindows();

        QElapsedTimer first;
        first.start();
        windows[MarketKind::Cur]->clickToolbarButton(1); // loads the file into memory
        std::printf("first cycle (file load included): %.2f ms\n", elapsedMs(first));

        std::vector<Timing> timings;
        std::printf("%4s %6s %10s %12s %12s %10s\n", "id", "rows", "reset ms", "to grids ms",
                    "(cpu ms)", "whole ms");
        for (const Instrument& instrument : instruments()) {
            const Timing t = timeInstrument(*windows[instrument.window], instrument, repeat);
            std::printf("%4d %6d %10.3f %12.3f %12.3f %10.3f\n", t.id, t.rows, t.reset, t.toGrids,
                        t.toGridsCpu, t.whole);
            timings.push_back(t);
        }
        std::vector<double> toGrids, toGridsCpu, whole;
        for (const Timing& t : timings) {
            toGrids.push_back(t.toGrids);
            toGridsCpu.push_back(t.toGridsCpu);
            whole.push_back(t.whole);
        }
        const auto slowest =
            std::max_element(timings.begin(), timings.end(), [](const Timing& a, const Timing& b) {
                return a.toGrids < b.toGrids;
            });
        std::printf("platform %s, %d runs per instrument\n",
                    qPrintable(QGuiApplication::platformName()), repeat);
        std::printf("ResetView to filled grids: median %.3f ms, slowest id %d (%d rows) %.3f ms\n",
                    median(toGrids), slowest->id, slowest->rows, slowest->toGrids);
        std::printf(
            "ResetView to filled grids, thread processor time: median %.3f ms, max %.3f ms\n",
            median(toGridsCpu), *std::max_element(toGridsCpu.begin(), toGridsCpu.end()));
        std::printf("whole cycle: median %.3f ms, max %.3f ms\n", median(whole),
                    *std::max_element(whole.begin(), whole.end()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qrx-bench-cycle: %s\n", error.what());
        return 1;
    }
    return 0;
}
