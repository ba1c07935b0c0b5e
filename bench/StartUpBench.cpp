// qrx-bench-startup: how fast the program is ready, against a plain Qt main window with an
// empty multiple-document area, and the peak memory of each.
//
// Whole processes: the real program (a copy of build/bin's quorax with its reading process
// and help file, beside the large demo file dated today, so that no notice waits) and a
// plain window (qrx-plain-window, which links Qt Widgets alone), each started as a process
// of its own and timed from its start until it settles: until its threads, and those of
// the processes it started, have used no processor time for 300 ms. The time is when they
// last used any. Peak memory is the process's VmHWM once settled, plus what it held outside
// it: the most private memory seen in each process it started (its reading process, which
// runs beside it; the libraries it maps are the program's too and are counted once; and,
// where no session bus runs, the process Qt forks to look for one, whose copy-on-write
// view of its parent counts in full, for the plain window too) and the anonymous memory
// files it holds open (a copy of the forecast file, where it made one).
//
// In process: from creating the main window to the start-up window `Main1` painted, and
// the file's share of it alone (open, version, newest date).
//
// Every run is a process of its own, so that each starts cold in memory and its peak is its
// own; the figures are medians.
//
// Usage: qrx-bench-startup [--runs N] [--folder DIR] [--program DIR]
//   --folder DIR receives QRX.ntw (the large demo file); a temporary folder by default.
//   --program DIR holds the quorax, qrx-reader and QUORAX.hlp to time as whole processes
//   (an older build, say); this program's folder by default.

#include "core/AppState.h"
#include "forecast/ForecastChecks.h"
#include "forecast/ForecastSession.h"
#include "market/MarketWindowFactory.h"
#include "shell/Clock.h"
#include "shell/ForecastStartUp.h"
#include "shell/MainWindow.h"
#include "shell/Navigator.h"
#include "shell/ProgramEnd.h"
#include "shell/StartUpWindow.h"
#include "tools/demo/DemoForecast.h"
#include "widgets/LegacyFonts.h"
#include "widgets/Pictures.h"

#include "bench/Median.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using qrx::median;

namespace {

// The clock is set to the file's newest date, so that no notice appears.
const QDate kNewest(2024, 3, 13);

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

/// The processes a process has started that still run.
std::vector<qint64> childrenOf(qint64 pid) {
    std::vector<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : list.readAll().split(' '))
            if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                children.push_back(id);
    }
    return children;
}

/// The processor time all threads of a process have used so far, in nanoseconds, or -1
/// once it has ended.
qint64 processorTimeNs(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists())
        return -1;
    qint64 total = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

/// A figure in KiB from a process's status ("VmHWM:", say), or -1.
long statusKiBOf(qint64 pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return -1;
}

/// Peak resident memory of a process, in KiB.
long peakKiBOf(qint64 pid) {
    return statusKiBOf(pid, "VmHWM:");
}

/// The size of the anonymous memory files a process holds open, in KiB: memory it holds
/// that its resident size does not count while they are not mapped.
long memoryFilesKiBOf(qint64 pid) {
    long kib = 0;
    const QString folder = QStringLiteral("/proc/%1/fd/").arg(pid);
    for (const QString& fd :
         QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(folder + fd);
        char target[256] = {};
        struct stat st {};
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 &&
            std::strncmp(target, "/memfd:", 7) == 0 && ::stat(link.constData(), &st) == 0)
            kib += long(st.st_size / 1024);
    }
    return kib;
}

/// The memory a process has that no other shares (its heap and stacks, not the program
/// and libraries it maps), in KiB: for a helper process, what it adds to its parent's.
long privateKiBOf(qint64 pid) {
    return statusKiBOf(pid, "RssAnon:");
}

struct Settled {
    double ms = 0;
    double kib = 0;         ///< everything below together
    double ownKiB = 0;      ///< the process's own peak resident memory
    double childrenKiB = 0; ///< the private memory of the processes it started, added up
    double filesKiB = 0;    ///< anonymous memory files held open
};

/// Starts a program and waits until it has used no processor time for 300 ms; then reads
/// its peak memory and ends it. Fails when it ends by itself first.
bool runUntilSettled(const QString& program, const QStringList& arguments, Settled* settled) {
    constexpr qint64 kStillNs = 300'000'000;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    const qint64 pid = process.processId();
    qint64 lastCpu = -1, lastChangeNs = 0;
    std::map<qint64, long> childPeaks; // the most private memory seen in each
    std::map<qint64, qint64> childCpu; // the last processor time seen of each
    for (;;) {
        QThread::usleep(2000);
        for (const qint64 child : childrenOf(pid)) {
            if (const long peak = privateKiBOf(child); peak > 0)
                childPeaks[child] = std::max(childPeaks[child], peak);
            if (const qint64 used = processorTimeNs(child); used > 0)
                childCpu[child] = used;
        }
        qint64 cpu = processorTimeNs(pid);
        for (const auto& [child, used] : childCpu)
            cpu += used;
        const qint64 now = clock.nsecsElapsed();
        if (cpu < 0 || process.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "%s ended before it settled\n", qPrintable(program));
            return false;
        }
        if (cpu != lastCpu) {
            lastCpu = cpu;
            lastChangeNs = now;
        } else if (now - lastChangeNs >= kStillNs) {
            break;
        }
    }
    settled->ms = lastChangeNs / 1e6;
    settled->ownKiB = double(peakKiBOf(pid));
    for (const auto& [child, peak] : childPeaks)
        settled->childrenKiB += double(peak);
    settled->filesKiB = double(memoryFilesKiBOf(pid));
    settled->kib = settled->ownKiB + settled->childrenKiB + settled->filesKiB;
    process.kill();
    process.waitForFinished(10000);
    return true;
}

/// A folder that holds a copy of the program, the programs it starts and its help file,
/// beside which the forecast file is written: the program reads the file next to itself.
bool prepareProgramFolder(const QString& folder, const QString& bin) {
    for (const QString& name :
         {QStringLiteral("quorax"), QStringLiteral("qrx-reader"), QStringLiteral("QUORAX.hlp")}) {
        const QString from = bin + QLatin1Char('/') + name;
        const QString to = folder + QLatin1Char('/') + name;
        if (!QFile::exists(from))
            continue; // the reading process is optional for older builds
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return false;
    }
    return QFile::exists(folder + QStringLiteral("/quorax"));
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
        if (!qrx::newestForecastDate(*session->database()))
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
        qrx::ForecastStartUp::startReadingAhead(folder); // as the program does
        const auto picturesAhead = qrx::StartUpWindow::drawPicturesAhead();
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
    std::printf("%.3f %ld %.3f\n", ms, peakKiBOf(QCoreApplication::applicationPid()), builtMs);
    return 0;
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
    QString programSource = QCoreApplication::applicationDirPath();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--folder") == 0)
            folder = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--program") == 0)
            programSource = QString::fromLocal8Bit(argv[i + 1]);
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

    // The whole program, as a user starts it, with a file dated today.
    QTemporaryDir programDir;
    options.newest = QDate::currentDate();
    forecastwriter::writeForecast(programDir.filePath(QStringLiteral("QRX.ntw")),
                                  forecastwriter::generateDemo(options));
    if (!prepareProgramFolder(programDir.path(), programSource)) {
        std::fprintf(stderr, "could not copy the program next to the forecast file\n");
        return 1;
    }
    std::vector<double> plainSettledMs, plainSettledKiB, programSettledMs, programSettledKiB;
    std::vector<double> programOwnKiB, programChildrenKiB, programFilesKiB;
    for (int i = 0; i < runs; ++i) {
        Settled plainRun, programRun;
        if (!runUntilSettled(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/qrx-plain-window"),
                             {}, &plainRun) ||
            !runUntilSettled(programDir.filePath(QStringLiteral("quorax")), {}, &programRun))
            return 1;
        plainSettledMs.push_back(plainRun.ms);
        plainSettledKiB.push_back(plainRun.kib);
        programSettledMs.push_back(programRun.ms);
        programSettledKiB.push_back(programRun.kib);
        programOwnKiB.push_back(programRun.ownKiB);
        programChildrenKiB.push_back(programRun.childrenKiB);
        programFilesKiB.push_back(programRun.filesKiB);
    }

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
    std::printf("whole processes, from start until settled (no processor time for 300 ms):\n");
    const double plainSettled = median(plainSettledMs), programSettled = median(programSettledMs);
    const double plainPeak = median(plainSettledKiB), programPeak = median(programSettledKiB);
    std::printf("plain window             %10.1f ms   peak %8.0f KiB\n", plainSettled, plainPeak);
    std::printf("QUORAX                   %10.1f ms   peak %8.0f KiB\n", programSettled,
                programPeak);
    std::printf("  of which its own        %8.0f KiB, the processes it started %.0f KiB, its copy "
                "of the file %.0f KiB\n",
                median(programOwnKiB), median(programChildrenKiB), median(programFilesKiB));
    std::printf("time ratio               %10.2f     (aim: at most 1.30)\n",
                programSettled / plainSettled);
    std::printf("memory over plain        %10.0f KiB   = %.2f x the file (aim: at most 2.00)\n",
                programPeak - plainPeak, (programPeak - plainPeak) / fileKiB);
    std::printf("in process:\n");
    std::printf("plain window to painted  %10.1f ms   peak %8.0f KiB\n", plainMs, plainKiB);
    std::printf("QUORAX to Main1 painted  %10.1f ms   peak %8.0f KiB\n", quoraxMs, quoraxKiB);
    std::printf("of which MAIN built      %10.1f ms   (the main window's constructor)\n",
                median(quorax.builtMs));
    std::printf("of which the file alone  %10.1f ms   peak %8.0f KiB (open, version, newest "
                "date; no windows)\n",
                median(session.ms), median(session.kib));
    std::printf("time ratio               %10.2f\n", quoraxMs / plainMs);
    std::printf("memory over plain        %10.0f KiB   = %.2f x the file\n", quoraxKiB - plainKiB,
                (quoraxKiB - plainKiB) / fileKiB);
    return 0;
}
