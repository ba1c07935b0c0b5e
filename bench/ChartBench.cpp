// Times the chart of one instrument's history: loading the points, labels and settings in
// the order the chart routines use, then drawing it (draw mode 2 and a grab of the widget).
// Prints the median of several runs for each size and kind. Runs offscreen by default.
// With --save <folder>, writes the last chart of each size and kind there as a PNG file.

#include "charts/Graph.h"
#include "charts/NetProfitChart.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "marketsession/MarketSession.h"
#include "tools/demo/ForecastWriter.h"

#include "bench/Median.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using qrx::median;

namespace {

using qrx::ChartProperty;

// Both times are in milliseconds. drawMs starts where buildMs ends, so their sum is the whole run.
struct Timing {
    double buildMs = 0;
    double drawMs = 0;
};

// `count` points, one per weekday from 2 January 1990, with a wandering net profit.
struct History {
    // Both lists have the same length, and index i in each is the same day.
    std::vector<double> values;
    std::vector<QString> labels;
};

// Uses no random numbers, so every run of the benchmark charts the same points and timings can be
// compared.
History makeHistory(int count) {
    History history;
    QDate date(1990, 1, 2);
    double profit = 0;
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (int i = 0; i < count; ++i) {
        // A running sum: the first value is 0 + 0.004 = 0.004, and no step is larger than 0.014
        // either way.
        profit += std::sin(i * 0.37) * 0.01 + std::cos(i * 0.011) * 0.004;
        history.values.push_back(profit);
        // The first label is "02-Jan". The locale is fixed so that the month names, and so the
        // text to draw, don't vary with the machine's settings.
        history.labels.push_back(QStringLiteral("%1-%2")
                                     .arg(date.day(), 2, 10, QLatin1Char('0'))
                                     .arg(locale.monthName(date.month(), QLocale::ShortFormat)));
        // A Friday is followed by the Monday three days later: the series starts on a Tuesday, and
        // 5 January leads to 8 January.
        date = date.addDays(date.dayOfWeek() == 5 ? 3 : 1);
    }
    return history;
}

void buildChart(qrx::ChartControl& chart, const History& history, qrx::ChartKind kind) {
    const int count = static_cast<int>(history.values.size());
    chart.setProperty(ChartProperty::PointCount, count);
    chart.setProperty(ChartProperty::SeriesCount, 1);
    // With this on, the loops below write one Value or Label after another without naming the
    // point, so CurrentPoint has to be put back to 1 before each loop.
    chart.setProperty(ChartProperty::AutoInc, 1);
    chart.setProperty(ChartProperty::CurrentSeries, 1);
    chart.setProperty(ChartProperty::CurrentPoint, 1);
    chart.setProperty(ChartProperty::TitleFontSize, 11);
    // The loops run to the count the chart reports, not to the one asked for, and index the
    // history with it, so it must not exceed the history's length.
    const int m = chart.pointCount();
    for (int i = 0; i < m; ++i)
        chart.setProperty(ChartProperty::Value, history.values[i]);
    chart.setProperty(ChartProperty::CurrentPoint, 1);
    for (int i = 0; i < chart.pointCount(); ++i)
        chart.setProperty(ChartProperty::Label, history.labels[i]);
    chart.setProperty(ChartProperty::GridStyle, 1);
    // Keeps to about 15 labels and ticks at either size: the spacing is 173.33 points for 2600 and
    // 1733.33 for 26000. The divisor is a double so that the fraction is kept.
    chart.setProperty(ChartProperty::LabelEvery, count / 15.0);
    chart.setProperty(ChartProperty::TickEvery, count / 15.0);
    chart.setProperty(ChartProperty::LegendStyle, 0);
    chart.setProperty(ChartProperty::MarkerStyle, 0);
    chart.setProperty(ChartProperty::ZeroLine, 1);
    chart.setProperty(ChartProperty::ThickLines, 1);
    chart.setProperty(ChartProperty::Kind, int(kind));
    chart.setProperty(ChartProperty::Title, QStringLiteral("IBM - Net Profit"));
}

/// Times `build` on a blanked chart, then drawing it (draw mode 2 and a grab).
Timing timeBuildAndDraw(qrx::Graph& graph, const std::function<void()>& build) {
    QElapsedTimer timer;
    timer.start();
    build();
    const qint64 built = timer.nsecsElapsed();
    graph.setProperty(ChartProperty::DrawMode, int(qrx::ChartDrawMode::Draw));
    // grab() paints the widget before it returns, so the painting falls inside the timed span, as
    // does the conversion to an image. With 12 ms on the timer after the build and 20 ms here, the
    // result is {12, 8}.
    const QImage image = graph.grab().toImage();
    const qint64 drawn = timer.nsecsElapsed();
    // Checked after the last reading, so it costs no measured time. A failure is only reported;
    // the timings are still returned and counted.
    if (image.isNull() || graph.isBlank())
        std::fprintf(stderr, "chart was not drawn\n");
    return {built / 1e6, (drawn - built) / 1e6};
}

Timing runOnce(qrx::Graph& graph, const History& history, qrx::ChartKind kind) {
    // Blanked before the timer starts, so clearing the previous chart is not counted as build
    // time.
    graph.setProperty(ChartProperty::DrawMode, int(qrx::ChartDrawMode::Blank));
    return timeBuildAndDraw(graph, [&] { buildChart(graph, history, kind); });
}

// The whole net-profit chart of one instrument as the refresh cycle makes it: the rows read
// from Data1 by plotNetProfit, then draw mode 2 and a grab.
Timing runNetProfitOnce(qrx::Graph& graph, qrx::MarketSession& market) {
    graph.setProperty(ChartProperty::DrawMode, int(qrx::ChartDrawMode::Blank));
    // The runs share one recordset, so it is put back to the first row each time, wherever the
    // previous run left it, and outside the timed part.
    market.statisticsSource().recordset()->moveFirst();
    return timeBuildAndDraw(graph, [&] { market.plotNetProfit(16, graph, QLocale::c()); });
}

void timeNetProfitRoutine(qrx::Graph& graph, int count, int runs) {
    // Declared before the market session, so it is destroyed after it: the folder and its file are
    // removed only once the session is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qrx.ntw"));
    forecastwriter::ForecastFixture fixture;
    fixture.addName(16, "IBM");
    fixture.addInstrumentDays(16, QDate(1930, 1, 1), count);
    fixture.write(path);

    qrx::MarketSession market(qrx::ForecastSession::open(path), path);
    // Binds the same id that the fixture was written with and that runNetProfitOnce plots. It must
    // come before the first run, which uses the statistics source.
    market.bindInstrumentData(16);

    runNetProfitOnce(graph, market); // warm-up
    std::vector<double> build, draw, total;
    for (int run = 0; run < runs; ++run) {
        const Timing t = runNetProfitOnce(graph, market);
        build.push_back(t.buildMs);
        draw.push_back(t.drawMs);
        // The total is summed per run, because the median of sums can differ from the sum of
        // medians: builds 1, 2, 9 with draws 9, 2, 1 give a median total of 10, not 4.
        total.push_back(t.buildMs + t.drawMs);
    }
    std::printf("%-6s %7d %5d %10.2f %10.2f %10.2f\n", "rows", count, runs, median(build),
                median(draw), median(total));
}

// The name serves both the table and the saved file's name. Any kind other than bars or area is
// called "line".
const char* kindName(qrx::ChartKind kind) {
    switch (kind) {
    case qrx::ChartKind::Bars:
        return "bars";
    case qrx::ChartKind::Area:
        return "area";
    default:
        return "line";
    }
}

} // namespace

int main(int argc, char** argv) {
    // Has to happen before the QApplication is made, since its constructor picks the platform. A
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // indexOf gives -1 when the option is absent. That, or "--save" as the last argument, leaves
    // the folder empty and nothing is saved.
    const qsizetype saveAt = arguments.indexOf(QStringLiteral("--save"));
    const QString saveFolder =
        saveAt > 0 && saveAt + 1 < arguments.size() ? arguments[saveAt + 1] : QString();

    qrx::Graph graph;
    graph.resize(457, 297); // 6855 by 4455 twips at 15 twips a pixel
    graph.show();

    std::printf("%-6s %7s %5s %10s %10s %10s\n", "kind", "points", "runs", "build ms", "draw ms",
                "total ms");
    for (const int count : {2600, 26000}) {
        const History history = makeHistory(count);
        for (const qrx::ChartKind kind :
             {qrx::ChartKind::Line, qrx::ChartKind::Area, qrx::ChartKind::Bars}) {
            // Fewer runs for the slower size. Both numbers are odd, so each median is a time that
            // was really measured.
            const int runs = count > 10000 ? 9 : 21;
            runOnce(graph, history, kind); // warm-up
            std::vector<double> build, draw, total;
            for (int run = 0; run < runs; ++run) {
                const Timing t = runOnce(graph, history, kind);
                build.push_back(t.buildMs);
                draw.push_back(t.drawMs);
                total.push_back(t.buildMs + t.drawMs);
            }
            // The graph still holds the last run's chart, and this extra grab comes after all
            // timing. A file is named like chart-line-2600.png.
            if (!saveFolder.isEmpty())
                graph.grab().save(QStringLiteral("%1/chart-%2-%3.png")
                                      .arg(saveFolder, kindName(kind))
                                      .arg(count));
            std::printf("%-6s %7d %5d %10.2f %10.2f %10.2f\n", kindName(kind), count, runs,
                        median(build), median(draw), median(total));
        }
    }
    std::printf("net-profit chart read from a forecast file (plotNetProfit, draw, grab):\n");
    for (const int count : {2600, 26000})
        timeNetProfitRoutine(graph, count, count > 10000 ? 9 : 21);
    return 0;
}
