// qrx-bench-signals: times the refresh cycle with the signal panel for every instrument.
//
//   qrx-bench-signals FILE [--repeat N]
//
// Opens FILE as the forecast file (its folder as the application folder), shows the four
// market windows and, for every instrument, times N times (default 5) the whole cycle
// (ResetView, BindInstrumentData, PlotNetProfit, then ShowSignalPanel with its stop
// levels through the window's controls), the signal panel step alone, and the signal
// panel routine on a window-less text view. Prints the median of each per instrument,
// then the median over the instruments and the slowest, and where the signal panel's time
// goes by kind of call on the window.
// Runs on the platform Qt picks (QT_QPA_PLATFORM=offscreen or xcb under Xvfb).

#include "bench/BenchWindows.h"
#include "core/AppState.h"
#include "forecast/ForecastSession.h"
#include "market/DataGrid.h"
#include "market/MarketSignalPanelView.h"
#include "market/MarketWindow.h"
#include "marketsession/MarketSession.h"
#include "signals/SignalPanelTextView.h"
#include "widgets/LegacyFonts.h"

#include "bench/Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qrx;

namespace {

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

/// Passes every call on to a window's view and adds up the time spent in each kind of call.
class TimingView : public SignalPanelView {
public:
    explicit TimingView(SignalPanelView& inner) : m_inner(inner) {}
    std::map<std::string, double> totals;

    void setSignalFrameColour(int v) override {
        timed("captions", [&] { m_inner.setSignalFrameColour(v); });
    }
    void setSignalFrameCaption(const QString& c) override {
        timed("captions", [&] { m_inner.setSignalFrameCaption(c); });
    }
    void setAdviceGridCaption(const QString& c) override {
        timed("captions", [&] { m_inner.setAdviceGridCaption(c); });
    }
    void setPeriodCaption(const QString& c) override {
        timed("captions", [&] { m_inner.setPeriodCaption(c); });
    }
    int statisticsColumnCount() const override { return m_inner.statisticsColumnCount(); }
    void setStatisticsColumnWidth(int c, int t) override {
        timed("column widths", [&] { m_inner.setStatisticsColumnWidth(c, t); });
    }
    void setStatisticsNumberFormat(int c, const QString& f) override {
        timed("number formats", [&] { m_inner.setStatisticsNumberFormat(c, f); });
    }
    void setAdviceColumnWidth(int c, int t) override {
        timed("column widths", [&] { m_inner.setAdviceColumnWidth(c, t); });
    }
    void setAdviceRowHeight(int t) override {
        timed("column widths", [&] { m_inner.setAdviceRowHeight(t); });
    }
    void setStopLine(int i, const QString& t) override {
        timed("stop lines", [&] { m_inner.setStopLine(i, t); });
    }
    void showStatisticsGrid() override {
        timed("show statistics grid", [&] { m_inner.showStatisticsGrid(); });
    }
    void processPendingEvents() override {
        timed("pending events", [&] { m_inner.processPendingEvents(); });
    }
    void showAdviceGrid() override {
        timed("show advice grid", [&] { m_inner.showAdviceGrid(); });
    }
    void drawChart() override {
        timed("draw chart", [&] { m_inner.drawChart(); });
    }
    void showStopLevelFrame() override {
        timed("show frame", [&] { m_inner.showStopLevelFrame(); });
    }

private:
    template <typename F> void timed(const char* what, F call) {
        QElapsedTimer timer;
        timer.start();
        call();
        totals[what] += double(timer.nsecsElapsed()) / 1e6;
    }
    SignalPanelView& m_inner;
};

struct Timing {
    int id = 0;
    int rows = 0;
    double whole = 0; ///< the whole refresh cycle
    double panel = 0; ///< ShowSignalPanel through the window
    double text = 0;  ///< ShowSignalPanel on a text view, no window
};

std::map<std::string, double>& stepTotals() {
    static std::map<std::string, double> totals;
    return totals;
}

Timing timeInstrument(MarketWindow& window, const Instrument& instrument, int repeat) {
    std::vector<double> whole, panel, text;
    Timing timing{instrument.id};
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.resetView();
        appState().currentInstrumentId = instrument.id;
        window.bindInstrumentData();
        window.plotNetProfit();
        const double beforePanel = elapsedMs(timer);
        MarketSignalPanelView windowView(window);
        TimingView view(windowView);
        window.session().showSignalPanel(instrument.id, instrument.window, QLocale(), view);
        for (const auto& [what, ms] : view.totals)
            stepTotals()[what] += ms;
        whole.push_back(elapsedMs(timer));
        panel.push_back(whole.back() - beforePanel);

        SignalPanelTextView textView;
        QElapsedTimer textTimer;
        textTimer.start();
        window.session().showSignalPanel(instrument.id, instrument.window, QLocale(), textView);
        text.push_back(elapsedMs(textTimer));
        timing.rows = window.statisticsGrid()->model()->rowCount();
    }
    timing.whole = median(whole);
    timing.panel = median(panel);
    timing.text = median(text);
    return timing;
}

void printSummary(const char* what, const std::vector<Timing>& timings, double Timing::*field) {
    std::vector<double> values;
    for (const Timing& t : timings)
        values.push_back(t.*field);
    const auto slowest =
        std::max_element(timings.begin(), timings.end(),
                         [&](const Timing& a, const Timing& b) { return a.*field < b.*field; });
    std::printf("%s: median %.3f ms, slowest id %d (%d rows) %.3f ms\n", what, median(values),
                slowest->id, slowest->rows, (*slowest).*field);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto arguments = benchArguments(argc, argv, "qrx-bench-signals");
    if (!arguments)
        return 2;
    const QString file = arguments->file;
    const int repeat = arguments->repeat;

    registerLegacyFontSubstitutes();
    try {
        openBenchSession(file);
        auto windows = showAllMarketWindows();
        timeInstrument(*windows[MarketKind::Cur], instruments()[0], 1); // loads the file
        stepTotals().clear();

        std::vector<Timing> timings;
        std::printf("%4s %6s %10s %10s %10s\n", "id", "rows", "whole ms", "panel ms", "text ms");
        for (const Instrument& instrument : instruments()) {
            const Timing t = timeInstrument(*windows[instrument.window], instrument, repeat);
            std::printf("%4d %6d %10.3f %10.3f %10.3f\n", t.id, t.rows, t.whole, t.panel, t.text);
            timings.push_back(t);
        }
        std::printf("platform %s, %d runs per instrument\n",
                    qPrintable(QGuiApplication::platformName()), repeat);
        printSummary("whole cycle", timings, &Timing::whole);
        printSummary("signal panel through the window", timings, &Timing::panel);
        printSummary("signal panel routine, text view", timings, &Timing::text);
        const double cycles = double(timings.size()) * repeat;
        std::printf("signal panel through the window, mean per cycle by kind of call:\n");
        for (const auto& [what, ms] : stepTotals())
            std::printf("  %-22s %8.3f ms\n", what.c_str(), ms / cycles);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qrx-bench-signals: %s\n", error.what());
        return 1;
    }
    return 0;
}
