// The watch on the forecast file, without windows: what another program does in the
// file's folder, and which of it brings a whole reading of the file.

#include "forecast/ForecastWatcher.h"
#include "forecast/FileImage.h"
#include "forecast/FileNameWatch.h"
#include "forecast/ForecastSession.h"
#include "support/TempDir.h"
#include "tools/demo/ForecastWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <stop_token>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using forecastwriter::ForecastFixture;
using qrx::ForecastReading;
using qrx::ForecastWatcher;

Q_DECLARE_METATYPE(qrx::ForecastReading)

namespace {

const QDate kNewest(2024, 3, 13);

void run(const QString& command) {
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
}

QString quoted(const QString& path) {
    return u'\'' + path + u'\'';
}

ForecastReading readingAt(const QSignalSpy& spy, qsizetype index) {
    return spy.at(index).at(0).value<ForecastReading>();
}

/// A folder with a forecast file dated `kNewest` (under `name`), and older ones elsewhere.
struct WatchedFolder {
    explicit WatchedFolder(const QString& name = QStringLiteral("QRX.ntw")) {
        path = folder.filePath(name);
        ForecastFixture::complete(kNewest, 5, 1).write(path);
        for (int days : {1, 2})
            ForecastFixture::complete(kNewest.addDays(-days), 5, 1)
                .write(spare.filePath(QStringLiteral("older%1.ntw").arg(days)));
    }
    QString older(int days) const {
        return spare.filePath(QStringLiteral("older%1.ntw").arg(days));
    }
    /// Watches the file at `watched` as the program does after reading it: its version and
    /// the hash of its bytes as they were copied.
    bool watchInUse(const QString& watched) {
        const auto inUse = qrx::FileImage::hold(watched);
        return watcher.watch(watched, inUse->version(), inUse->contentHash());
    }
    bool watchInUse() { return watchInUse(path); }

    TempDir folder;
    TempDir spare;
    QString path;
    ForecastWatcher watcher;
};

} // namespace

class ForecastWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<ForecastReading>(); }

    // What leaves the file as it was, or touches another file, reads nothing; a moved
    // copy that comes back is the same version.
    // Each gives the file a new change time, which the watch sees, but the same bytes.
    void whatLeavesTheFileAsItWasReadsNothing() {
        WatchedFolder w;
        QVERIFY(w.watchInUse());
        QSignalSpy read(&w.watcher, &ForecastWatcher::forecastRead);
        run(QStringLiteral("cp %1 %2/other.ntw; chmod 0600 %3; mv %3 %3.x; mv %3.x %3; "
                           "touch -r %3 %3; ln %3 %2/linked.ntw")
                .arg(quoted(w.older(1)), quoted(w.folder.path()), quoted(w.path)));
        QTest::qWait(600);
        QCOMPARE(read.count(), 0);
    }

    // However another program puts a new file in place, it is read: %F the watched folder,
    // %P the file watched, %D a download folder elsewhere, %1 and %2 files one and two days
    // older. The last reading is of the file named, two days older where the writer puts
    // two files in turn.
    void aReplacementIsReadHoweverItIsPutThere_data() {
        QTest::addColumn<QString>("watchedName"); // "link": QRX.ntw, a link to %D/QRX.ntw
        QTest::addColumn<QStringList>("writers"); // run in turn, each read before the next
        QTest::addColumn<QString>("readName");
        QTest::addColumn<int>("olderDays");
        const QString exact = QStringLiteral("QRX.ntw");
        QTest::newRow("cp -p with the same size and time")
            << exact << QStringList{"touch -r %P %F/time; cp %1 %P; touch -r %F/time %P"} << exact
            << 1;
        QTest::newRow("folder removed, made again, then two files")
            << exact << QStringList{"rm -r %F; mkdir %F; cp %1 %F/QRX.ntw", "cp %2 %F/QRX.ntw"}
            << exact << 2;
        QTest::newRow("folder moved away, a new one made, then two files")
            << exact
            << QStringList{"mv %F %F.old; mkdir %F; cp %1 %F/QRX.ntw.part; "
                           "mv %F/QRX.ntw.part %F/QRX.ntw",
                           "cp %2 %F/QRX.ntw"}
            << exact << 2;
        QTest::newRow("a new download over the link's target")
            << "link" << QStringList{"cp %1 %D/QRX.ntw.part && mv %D/QRX.ntw.part %D/QRX.ntw"}
            << exact << 1;
        QTest::newRow("the link pointed at another file")
            << "link" << QStringList{"cp %1 %D/next.ntw; ln -sf %D/next.ntw %F/QRX.ntw"} << exact
            << 1;
        QTest::newRow("the exact name beside the lower-case one in use")
            << "qrx.ntw" << QStringList{"cp %1 %F/QRX.ntw"} << exact << 1;
    }

    void aReplacementIsReadHoweverItIsPutThere() {
        QFETCH(QString, watchedName);
        QFETCH(QStringList, writers);
        QFETCH(QString, readName);
        QFETCH(int, olderDays);
        const bool link = watchedName == QStringLiteral("link");
        WatchedFolder w(link ? QStringLiteral("QRX.ntw") : watchedName);
        TempDir downloads;
        if (link) {
            QVERIFY(QFile::rename(w.path, downloads.filePath(QStringLiteral("QRX.ntw"))));
            QVERIFY(QFile::link(downloads.filePath(QStringLiteral("QRX.ntw")), w.path));
        }
        QCOMPARE(QFileInfo(w.older(1)).size(), QFileInfo(w.path).size()); // for cp -p
        QVERIFY(w.watchInUse());
        QSignalSpy read(&w.watcher, &ForecastWatcher::forecastRead);
        const QString folder = w.folder.path();
        for (int step = 0; step < writers.size(); ++step) {
            QString command = writers[step];
            command.replace(QStringLiteral("%F"), quoted(folder))
                .replace(QStringLiteral("%P"), quoted(w.path))
                .replace(QStringLiteral("%D"), quoted(downloads.path()))
                .replace(QStringLiteral("%1"), quoted(w.older(1)))
                .replace(QStringLiteral("%2"), quoted(w.older(2)));
            run(command);
            const QDate want = kNewest.addDays(step == 0 ? -1 : -2);
            QTRY_VERIFY_WITH_TIMEOUT(
                read.count() > 0 && readingAt(read, read.count() - 1).newestDate == want, 15000);
        }
        const ForecastReading last = readingAt(read, read.count() - 1);
        QVERIFY2(last.session, qPrintable(last.failure));
        QCOMPARE(last.path, w.folder.filePath(readName));
        QCOMPARE(last.newestDate, std::optional(kNewest.addDays(-olderDays)));
        QTRY_VERIFY_WITH_TIMEOUT(!w.watcher.readingUnderWay(), 15000);
        QTest::qWait(300);
        QCOMPARE(readingAt(read, read.count() - 1).newestDate, last.newestDate);
    }

    // Without the kernel's notices (no inotify instance to be had), a new file is still
    // read: the look every few seconds finds it, and the reason is given.
    void aFileIsReadWhereTheWatchCouldNotBeSetUp() {
        WatchedFolder w;
        const auto inUse = qrx::FileImage::hold(w.path);
        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const struct rlimit few = {256, saved.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
        std::vector<int> fillers;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        const bool watched = w.watcher.watch(w.path, inUse->version(), inUse->contentHash());
        for (int fd : fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY(!watched);
        QVERIFY2(w.watcher.failure().contains(QString::fromLocal8Bit(std::strerror(EMFILE))),
                 qPrintable(w.watcher.failure()));

        QSignalSpy read(&w.watcher, &ForecastWatcher::forecastRead);
        run(QStringLiteral("cp %1 %2").arg(quoted(w.older(1)), quoted(w.path)));
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 3 * ForecastWatcher::kLookEveryMs + 10000);
        QCOMPARE(readingAt(read, 0).newestDate, std::optional(kNewest.addDays(-1)));
    }

    // A reading that waits for a file another program keeps writing (a download written
    // without a pause long enough) ends as soon as the watcher does.
    void theWatcherEndsAtOnceDuringAReadingThatWaits() {
        WatchedFolder w;
        auto watcher = std::make_unique<ForecastWatcher>();
        const auto inUse = qrx::FileImage::hold(w.path);
        QVERIFY(watcher->watch(w.path, inUse->version(), inUse->contentHash()));
        QProcess writer;
        writer.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("cp %1 %2; exec 3>>%2; while :; do printf x >&3; "
                                                  "sleep 0.02; done")
                                       .arg(quoted(w.older(1)), quoted(w.path))});
        QTRY_VERIFY_WITH_TIMEOUT(watcher->readingUnderWay(), 10000);
        QTest::qWait(300);
        QVERIFY(watcher->readingUnderWay()); // still waiting for the file to stop changing
        QElapsedTimer ending;
        ending.start();
        watcher.reset();
        const qint64 endedMs = ending.elapsed();
        writer.kill();
        writer.waitForFinished();
        // Far below the wait it would otherwise finish, however loaded the machine.
        QVERIFY2(std::chrono::milliseconds(endedMs) < qrx::FileImage::kLongestWait / 3,
                 qPrintable(QString::number(endedMs)));
    }

    // The work on a file read whole (the figures worked out for it) is given the reading's
    // stop: a newer file that supersedes it, or the watcher's end as the program quits,
    // stops it. The preparation here waits for nothing but that stop, within a bound that
    // keeps a fault from hanging the test.
    void aPreparationUnderWayIsStoppedBySupersedingOrQuitting() {
        WatchedFolder w;
        auto watcher = std::make_unique<ForecastWatcher>();
        const auto inUse = qrx::FileImage::hold(w.path);
        QVERIFY(watcher->watch(w.path, inUse->version(), inUse->contentHash()));
        std::atomic<int> begun = 0;
        std::atomic<int> stopped = 0;
        watcher->setPreparation([&](const ForecastReading&, std::stop_token stop) {
            ++begun;
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait_for(lock, stop, std::chrono::seconds(30), [] { return false; });
            if (stop.stop_requested())
                ++stopped;
        });
        QSignalSpy read(watcher.get(), &ForecastWatcher::forecastRead);

        run(QStringLiteral("cp %1 %2").arg(quoted(w.older(1)), quoted(w.path)));
        QTRY_COMPARE_WITH_TIMEOUT(begun.load(), 1, 15000);
        run(QStringLiteral("cp %1 %2").arg(quoted(w.older(2)), quoted(w.path)));
        QTRY_COMPARE_WITH_TIMEOUT(begun.load(), 2, 15000); // the newer file's
        QCOMPARE(stopped.load(), 1);
        QCOMPARE(read.count(), 0); // the superseded reading is not told of

        watcher.reset(); // as the program quits
        QCOMPARE(stopped.load(), 2);
    }

    // A copy that arrives while a reading runs brings one more reading after it, unless
    // the first, which waits for the file to stop changing, read it already: the last
    // reading is of the last file, and no file is read twice.
    void aCopyDuringAReadingIsReadAfterIt() {
        WatchedFolder w;
        QVERIFY(w.watchInUse());
        QSignalSpy read(&w.watcher, &ForecastWatcher::forecastRead);
        run(QStringLiteral("cp %1 %2").arg(quoted(w.older(1)), quoted(w.path)));
        QTRY_VERIFY_WITH_TIMEOUT(w.watcher.readingUnderWay(), 10000);
        run(QStringLiteral("cp %1 %2").arg(quoted(w.older(2)), quoted(w.path)));
        const auto last = [&] { return readingAt(read, read.count() - 1); };
        QTRY_VERIFY_WITH_TIMEOUT(read.count() > 0 && !w.watcher.readingUnderWay() &&
                                     last().newestDate == kNewest.addDays(-2),
                                 30000);
        QVERIFY(last().session);
        QCOMPARE(last().path, w.path);
        QTest::qWait(300);
        QVERIFY(read.count() <= 2);
        QCOMPARE(last().newestDate, std::optional(kNewest.addDays(-2)));
        if (read.count() == 2)
            QCOMPARE(readingAt(read, 0).newestDate, std::optional(kNewest.addDays(-1)));
    }

    // The file removed is reported gone, once; one that comes back under another case of
    // its name is read from there.
    void aFileGoneAndBackInAnotherCase() {
        WatchedFolder w;
        QVERIFY(w.watchInUse());
        QSignalSpy read(&w.watcher, &ForecastWatcher::forecastRead);
        run(QStringLiteral("rm %1").arg(quoted(w.path)));
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 10000);
        QVERIFY(readingAt(read, 0).vanished);
        QVERIFY(!readingAt(read, 0).session);
        QVERIFY(readingAt(read, 0).failure.contains(w.path));

        const QString lower = w.folder.filePath(QStringLiteral("qrx.ntw"));
        run(QStringLiteral("cp %1 %2").arg(quoted(w.older(1)), quoted(lower)));
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 2, 30000);
        QCOMPARE(readingAt(read, 1).path, lower);
        QCOMPARE(readingAt(read, 1).newestDate, std::optional(kNewest.addDays(-1)));
        QCOMPARE(w.watcher.path(), lower);
    }

    // The kernel's watch alone, without the look every few seconds: once its folder is
    // gone and back (%F the folder, %G its parent), a file written there is still told of.
    void theKernelsWatchFollowsItsFolder_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("removed and made again") << "rm -r %F; mkdir %F";
        QTest::newRow("moved away and made again") << "mv %F %F.old; mkdir %F";
        QTest::newRow("another renamed into place") << "mv %F %F.old; mkdir %F.new; mv %F.new %F";
        QTest::newRow("removed with its parent, made again") << "rm -r %G; mkdir -p %F";
    }

    void theKernelsWatchFollowsItsFolder() {
        QFETCH(QString, command);
        TempDir top;
        const QString parent = top.filePath(QStringLiteral("g"));
        const QString folder = parent + QStringLiteral("/sub");
        QVERIFY(QDir().mkpath(folder));
        qrx::FileNameWatch watch;
        QVERIFY(watch.watch({{folder, QStringLiteral("QRX.ntw"), true}}));
        QSignalSpy changed(&watch, &qrx::FileNameWatch::changed);
        run(command.replace(QStringLiteral("%F"), quoted(folder))
                .replace(QStringLiteral("%G"), quoted(parent)));
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 5000);
        QTest::qWait(100);
        changed.clear();
        run(QStringLiteral("printf x > %1/qrx.NTW").arg(quoted(folder)));
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 5000);
        QVERIFY(watch.failure().isEmpty());
    }

    // A file replaced between its opening and the start of the watch is read at once.
    void aFileReplacedBeforeTheWatchIsReadAtOnce() {
        WatchedFolder w;
        const qrx::FileVersion opened = qrx::fileVersionAt(w.path);
        run(QStringLiteral("cp %1 %2.part && mv %2.part %2")
                .arg(quoted(w.older(1)), quoted(w.path)));
        QSignalSpy read(&w.watcher, &ForecastWatcher::forecastRead);
        QVERIFY(w.watcher.watch(w.path, opened));
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 30000);
        QCOMPARE(readingAt(read, 0).newestDate, std::optional(kNewest.addDays(-1)));
    }
};

QTEST_GUILESS_MAIN(ForecastWatcherTest)
#include "ForecastWatcherTest.moc"
