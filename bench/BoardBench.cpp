// qrx-bench-board: times opening the signal board against a market window's refresh cycle.
//
//   qrx-bench-board FILE [--repeat N]
//
// Opens FILE as the forecast file (its folder as the application folder) and shows the main
// window at 1280 by 1000. Then, N times each (default 5) after one warm-up that reads the
// file's rows: the signal board's toolbar button, from the click to the filled and painted
// board; the menu item US$-DM, from the click to the filled market window; and the refresh
// cycle of that window's toolbar button 1 alone; the track record's toolbar button (US$-DM's),
// from the click to the filled and painted window, over that market window and over the board
// (as the board's Ctrl+Enter opens it). Medians are reported, with the peak memory
// (resident set) that the first board and the first market window add to a process that has
// read the rows. The figures of both windows are computed ahead in the background, as the
// start-up does; the time that takes is reported apart, with one record computed alone. Runs on the
// platform Qt picks (QT_QPA_PLATFORM=offscreen or xcb under Xvfb).

#include "bench/BenchWindows.h"
#include "market/MarketWindow.h"
#include "market/MarketWindowFactory.h"
#include "market/SignalBoardWindow.h"
#include "marketsession/ForecastFigures.h"
#include "marketsession/InstrumentRecord.h"
#include "marketsession/SignalBoardModel.h"
#include "shell/ForecastStartUp.h"
#include "shell/MainToolbar.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "widgets/LegacyFonts.h"

#include "bench/Median.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qrx;

namespace {

constexpr qint16 kBenchInstrument = 1; // US$-DM, the menu item timed

/// A field of /proc/self/status in kB (VmRSS, VmHWM).
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

/// Starts a new peak of the resident set at its present size (Linux: clear_refs 5).
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

/// The peak the action adds above the resident set before it, in kB.
template <typename Action> long addedPeakKb(Action&& action) {
    QApplication::processEvents();
    resetPeak();
    const long before = statusKb("VmRSS:");
    action();
    QApplication::processEvents();
    return statusKb("VmHWM:") - before;
}

/// Milliseconds from the action's start until the events it posted, its painting
/// included, have run.
template <typename Action> double timed(Action&& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto arguments = benchArguments(argc, argv, "qrx-bench-board");
    if (!arguments)
        return 2;
    registerLegacyFontSubstitutes();
    try {
        openBenchSession(arguments->file);
        MainWindow window;
        window.navigator().setMarketWindowFactory(marketWindowFactory());
        window.resize(1280, 1000);
        window.show();
        window.navigator().showStartUpWindow();
        QApplication::processEvents();

        const double ahead = timed([&] {
            computeFiguresAheadOf(appState().session, arguments->file, QLocale());
            keptFigures(appState().session, QLocale());
        });
        QAction* boardButton = window.toolbar()->button(MainToolbar::kSignalBoardButton);
        QAction* recordButton = window.toolbar()->button(MainToolbar::kTrackRecordButton);
        auto* marketItem = window.findChild<QAction*>(QStringLiteral("DEM"));
        const double readRows = timed([] { ForecastStartUp::readRestOfForecast(); });
        std::vector<double> oneRecord;
        for (int i = 0; i < arguments->repeat; ++i)
            oneRecord.push_back(timed(
                [&] { instrumentRecord(appState().session, arguments->file, kBenchInstrument); }));
        const long boardPeak = addedPeakKb([&] { boardButton->trigger(); });
        const long marketPeak = addedPeakKb([&] { marketItem->trigger(); });

        std::vector<double> board, market, cycle, record, recordOverBoard;
        for (int i = 0; i < arguments->repeat; ++i) {
            board.push_back(timed([&] { boardButton->trigger(); }));
            market.push_back(timed([&] { marketItem->trigger(); }));
            auto* open = qobject_cast<MarketWindow*>(window.navigator().activeChild());
            if (!open)
                throw std::runtime_error("the market window did not open");
            cycle.push_back(timed([&] { open->clickToolbarButton(1); }));
            record.push_back(timed([&] { recordButton->trigger(); }));
            boardButton->trigger();
            QApplication::processEvents();
            recordOverBoard.push_back(
                timed([&] { window.navigator().openTrackRecordOf(kBenchInstrument); }));
        }
        boardButton->trigger();
        auto* shown = qobject_cast<SignalBoardWindow*>(window.navigator().activeChild());
        const int rows = shown ? shown->model()->rowCount() : 0;
        std::vector<double> refill;
        for (int i = 0; shown && i < arguments->repeat; ++i)
            refill.push_back(timed([&] { shown->refill(); }));

        std::printf("platform %s, %d runs, the file's rows read in %.2f ms\n",
                    qPrintable(QGuiApplication::platformName()), arguments->repeat, readRows);
        std::printf("signal board, click to filled window (%d rows): median %.2f ms, max %.2f ms\n",
                    rows, median(board), *std::max_element(board.begin(), board.end()));
        std::printf("signal board refilled in place: median %.2f ms\n", median(refill));
        std::printf("market window US$-DM, menu click to filled window: median %.2f ms\n",
                    median(market));
        std::printf("market window refresh cycle (toolbar button 1): median %.2f ms\n",
                    median(cycle));
        std::printf("track record US$-DM, toolbar click to filled window: median %.2f ms, "
                    "max %.2f ms\n",
                    median(record), *std::max_element(record.begin(), record.end()));
        std::printf("track record US$-DM over the signal board: median %.2f ms, max %.2f ms\n",
                    median(recordOverBoard),
                    *std::max_element(recordOverBoard.begin(), recordOverBoard.end()));
        std::printf("figures of all 24 computed ahead (in the background): %.2f ms; one "
                    "instrument's record alone: median %.2f ms\n",
                    ahead, median(oneRecord));
        std::printf("peak memory added: signal board %ld kB, market window %ld kB\n", boardPeak,
                    marketPeak);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qrx-bench-board: %s\n", error.what());
        return 1;
    }
    return 0;
}
