// qrx-bench-startup: the time from creating the main window to the start-up window
// `Main1` painted, with the large demo file opened and its date checked, against a plain
// Qt main window with an empty multiple-document area built from the same binary, shown
// and painted; and the peak memory of each. Every run is a child process of its own, so
// that each starts cold in memory and its peak is its own; the figures are medians.
//
// Usage: qrx-bench-startup [--runs N] [--folder DIR]
//   DIR receives QRX.ntw (the large demo file); a temporary folder by default.

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "market/MarketWindowFactory.h"
#include "shell/Clock.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "tools/demo/DemoForecast.h"
#include "widgets/LegacyFonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The clock is set to the file's newest date, so that no notice appears.
const QDate kNewest(2024, 3, 13);

/// Peak resident memory of this process, in KiB.
long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

/// Notes the first paint of the widget with a given object name (or the given widget).
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QString name) : m_name(std::move(name)) {}
    QObject* target = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            (watched == target || (!m_name.isEmpty() && watched->objectName() == m_name)))
            painted = true;
        return false;
    }

private:
    QString m_name;
};

void waitForPaint(const PaintWatch& watch) {
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

/// One child run; prints "<milliseconds> <peak KiB>".
int runChild(const QString& what, const QString& folder, int argc, char* argv[]) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    (void)argc;
    double ms = 0;
    double builtMs = 0; // the main window constructed, before its load
    if (what == QLatin1String("plain")) {
        PaintWatch watch({});
        app.installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        QMainWindow window;
        auto* area = new QMdiArea(&window);
        window.setCentralWidget(area);
        watch.target = area->viewport();
        window.setWindowState(Qt::WindowMaximized);
        window.show();
        waitForPaint(watch);
        ms = timer.nsecsElapsed() / 1e6;
    } else if (what == QLatin1String("session")) {
        // The file's share of the start-up alone: open, version, newest date; no windows.
        QElapsedTimer timer;
        timer.start();
        auto session = qrx::ForecastSession::open(folder + QStringLiteral("/QRX.ntw"));
        session->readVersionNumber();
        if (!qrx::newestForecastDate(session->statistics()))
            return 1;
        ms = timer.nsecsElapsed() / 1e6;
    } else {
        qrx::registerLegacyFontSubstitutes();
        qrx::setTodayProvider([] { return kNewest; });
        bool ended = false;
        qrx::setProgramEndHandler([&](int) { ended = true; });
        PaintWatch watch(QStringLiteral("Main1"));
        app.installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        qrx::MainWindow window;
        window.navigator().setMarketWindowFactory(qrx::marketWindowFactory());
        builtMs = timer.nsecsElapsed() / 1e6;
        const bool goesOn = window.load(folder);
        if (!goesOn || ended) {
            std::fprintf(stderr, "the start-up did not go on with %s\n", qPrintable(folder));
            return 1;
        }
        waitForPaint(watch);
        ms = timer.nsecsElapsed() / 1e6;
    }
    std::printf("%.3f %ld %.3f\n", ms, peakKiB(), builtMs);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    std::vector<double> ms;
    std::vector<double> kib;
    std::vector<double> builtMs;
};

bool runOnce(const QString& what, const QString& folder, Figures* figures) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what, folder});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s run failed\n", qPrintable(what));
        return false;
    }
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 3)
        return false;
    figures->ms.push_back(parts[0].toDouble());
    figures->kib.push_back(parts[1].toDouble());
    figures->builtMs.push_back(parts[2].toDouble());
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argc,
                        argv);

    QCoreApplication app(argc, argv);
    int runs = 7;
    QString folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--folder") == 0)
            folder = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();

    // The large demo file, as qrx-demo --large writes it.
    forecastwriter::DemoOptions options;
    options.newest = kNewest;
    options.years = 10;
    const QString file = folder + QStringLiteral("/QRX.ntw");
    forecastwriter::writeForecast(file, forecastwriter::generateDemo(options));
    const double fileKiB = QFileInfo(file).size() / 1024.0;

    Figures plain, quorax, session;
    for (int i = 0; i < runs; ++i) {
        if (!runOnce(QStringLiteral("plain"), folder, &plain) ||
            !runOnce(QStringLiteral("quorax"), folder, &quorax) ||
            !runOnce(QStringLiteral("session"), folder, &session))
            return 1;
    }
    const double plainMs = median(plain.ms), quoraxMs = median(quorax.ms);
    const double plainKiB = median(plain.kib), quoraxKiB = median(quorax.kib);
    const QByteArray platform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                    ? "xcb on " + qgetenv("DISPLAY")
                                    : qgetenv("QT_QPA_PLATFORM");
    std::printf("platform %s, %d runs each, medians\n", platform.constData(), runs);
    std::printf("forecast file            %10.0f KiB\n", fileKiB);
    std::printf("plain window to painted  %10.1f ms   peak %8.0f KiB\n", plainMs, plainKiB);
    std::printf("QUORAX to Main1 painted  %10.1f ms   peak %8.0f KiB\n", quoraxMs, quoraxKiB);
    std::printf("of which MAIN built      %10.1f ms   (the main window's constructor)\n",
                median(quorax.builtMs));
    std::printf("of which the file alone  %10.1f ms   peak %8.0f KiB (open, version, newest "
                "date; no windows)\n",
                median(session.ms), median(session.kib));
    std::printf("time ratio               %10.2f     (aim: at most 1.30)\n", quoraxMs / plainMs);
    std::printf("memory over plain        %10.0f KiB   = %.2f x the file (aim: at most 3.00)\n",
                quoraxKiB - plainKiB, (quoraxKiB - plainKiB) / fileKiB);
    return 0;
}
