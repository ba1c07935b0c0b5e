// The watch on the forecast file, without windows: what another program does in the
// file's folder, and which of it brings a whole reading of the file.

#include "forecast/ForecastWatcher.h"
#include "forecast/ForecastSession.h"
#include "support/TempDir.h"
#include "tools/demo/ForecastWriter.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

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

/// A folder with a forecast file dated `kNewest`, watched.
struct WatchedFolder {
    WatchedFolder() {
        path = folder.filePath(QStringLiteral("QRX.ntw"));
        ForecastFixture::complete(kNewest, 5, 1).write(path);
        for (int days : {1, 2})
            ForecastFixture::complete(kNewest.addDays(-days), 5, 1)
                .write(spare.filePath(QStringLiteral("older%1.ntw").arg(days)));
    }
    QString older(int days) const {
        return spare.filePath(QStringLiteral("older%1.ntw").arg(days));
    }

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
    void whatLeavesTheFileAsItWasReadsNothing() {
        WatchedFolder w;
        QVERIFY(w.watcher.watch(w.path, qrx::fileVersionAt(w.path)));
        QSignalSpy read(&w.watcher, &ForecastWatcher::forecastRead);
        run(QStringLiteral("cp %1 %2/other.ntw; chmod 0600 %3; mv %3 %3.x; mv %3.x %3")
                .arg(quoted(w.older(1)), quoted(w.folder.path()), quoted(w.path)));
        QTest::qWait(400);
        QCOMPARE(read.count(), 0);
    }

    // A copy that arrives while a reading runs brings one more reading after it, unless
    // the first, which waits for the file to stop changing, read it already: the last
    // reading is of the last file, and no file is read twice.
    void aCopyDuringAReadingIsReadAfterIt() {
        WatchedFolder w;
        QVERIFY(w.watcher.watch(w.path, qrx::fileVersionAt(w.path)));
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
        QVERIFY(w.watcher.watch(w.path, qrx::fileVersionAt(w.path)));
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
