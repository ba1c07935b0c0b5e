// qrx-bench-watch: the processor time the watch on the forecast file costs while nothing
// happens, per idle hour.
//
//   qrx-bench-watch [--seconds N]
//
// In a fresh folder holding a demo forecast file, watched as the program watches it:
//  - one look: the look every ForecastWatcher::kLookEveryMs (the watch checked, the file's
//    version compared), timed over many looks, and that times the looks of an hour;
//  - idle: the process's processor time over N seconds (default 20) of an event loop with
//    the watcher, against the same loop without it (the baseline), each scaled to an hour.

#include "forecast/FileImage.h"
#include "forecast/ForecastWatcher.h"
#include "tools/demo/ForecastWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

using namespace qrx;

namespace {

double processSeconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// Processor seconds the event loop takes over `seconds` of wall-clock time.
double idleSeconds(int seconds) {
    const double before = processSeconds();
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    return processSeconds() - before;
}

} // namespace

int main(int argc, char* argv[]) {
    int seconds = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("QRX.ntw"));
    forecastwriter::ForecastFixture::complete(QDate::currentDate(), 40, 1).write(path);
    const auto inUse = FileImage::hold(path);

    const double hour = 3600.0;
    const double baseline = idleSeconds(seconds);
    auto watcher = std::make_unique<ForecastWatcher>();
    if (!watcher->watch(path, inUse->version(), inUse->contentHash()))
        std::fprintf(stderr, "no kernel watch: %s\n", qPrintable(watcher->failure()));
    const double watched = idleSeconds(seconds);

    constexpr int looks = 20000;
    const double before = processSeconds();
    for (int i = 0; i < looks; ++i)
        watcher->lookAgain();
    const double perLook = (processSeconds() - before) / looks;
    const double looksPerHour = hour * 1000.0 / ForecastWatcher::kLookEveryMs;

    std::printf("one look: %.1f us; %.0f looks an hour: %.3f s of processor time\n", perLook * 1e6,
                looksPerHour, perLook * looksPerHour);
    std::printf("idle event loop, per hour: %.3f s without the watcher (baseline), %.3f s with "
                "it (%.2fx)\n",
                baseline * hour / seconds, watched * hour / seconds,
                baseline > 0 ? watched / baseline : 0.0);
    return 0;
}
