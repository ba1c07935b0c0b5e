// Files that are not sound Jet databases: each gives a DbError naming the file, and none
// crashes or hangs the process.

#include "JetFiles.h"
#include "forecast/Database.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace qrx;

namespace {

// Page n starts at byte n * 2048, counted from 0, so page 31 starts at byte 63488.
constexpr int PageSize = 2048;

QByteArray realBytes() {
    QFile f(qrxtest::realFile("testV1997.mdb"));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to return.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Opening with WriteOnly empties the file first, so shorter bytes written over longer ones leave
// no old tail. The file is closed on return, before a test opens it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

/// Opens the file and returns the error message, or "" when it opened.
QString openError(const QString& path) {
    // The database is dropped as soon as it opens. Only DbError is caught, so another kind of
    // exception fails the test.
    try {
        Database::open(path);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

void expectErrorNaming(const QString& path, const char* reason) {
    const QString message = openError(path);
    EXPECT_TRUE(message.contains(QLatin1Char('"') + path + QLatin1Char('"')))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String(reason))) << message.toStdString();
}

} // namespace

TEST(BadFilesTest, EachFaultHasItsOwnMessage) {
    TempDir dir;
    const QByteArray real = realBytes();
    // Two pages long, so the content and not the length is what gets it refused. The fixed seed
    // gives the same bytes on each run.
    QByteArray random(4096, 0);
    QRandomGenerator rng(7);
    for (char& c : random)
        c = char(rng.bounded(256));
    QByteArray zeroPage = real;
    zeroPage.replace(31 * PageSize, PageSize, QByteArray(PageSize, 0)); // a data page of Table1

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The cuts differ in where they end: 20000 bytes stop inside the tenth page, while 30 * 2048 =
    // 61440 stop on a page boundary, so the loss shows only when Table1 is read.
    const Case cases[] = {
        {"empty.mdb", QByteArray(), "is empty"},
        {"random.mdb", random, "is not a Jet database"},
        {"zeros.mdb", QByteArray(4096, 0), "is not a Jet database"},
        {"short.mdb", real.left(1000), "shorter than one 2048-byte page"},
        {"cut.mdb", real.left(20000), "is truncated"},
        {"header-only.mdb", real.left(PageSize), "is damaged"},
        {"cut-at-page.mdb", real.left(30 * PageSize), "table \"Table1\""},
        {"zero-page.mdb", zeroPage, "is damaged: table \"Table1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.filePath(c.name), c.bytes);
        expectErrorNaming(dir.filePath(c.name), c.reason);
    }

    expectErrorNaming(dir.filePath("missing.mdb"), "does not exist");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mdb"));
    expectErrorNaming(dir.filePath("folder.mdb"), "is a folder");
}

// A sparse file of 2 GiB with a sound header is refused by its size alone, naming the size
// and the limit, before anything of it is read or copied: a copy would meet the limit on
// the size of files written here and fail otherwise.
TEST(BadFilesTest, AFileLargerThanTheLimitIsRefusedBeforeItIsCopied) {
    TempDir dir;
    const QString path = dir.filePath("huge.mdb");
    writeBytes(path, realBytes().left(PageSize));
    ASSERT_TRUE(QFile::resize(path, qint64(2) << 30));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const struct rlimit small = {64 << 20, saved.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString wholeError;
    try {
        Database::openWhole(path);
    } catch (const DbError& e) {
        wholeError = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    for (const QString& message : {wholeError, openError(path)}) {
        EXPECT_TRUE(message.contains(QStringLiteral("is too large for a forecast file: "
                                                    "2147483648 bytes (2048 MiB), more than the "
                                                    "limit of 256 MiB")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
    }
}

TEST(BadFilesTest, UnreadableFile) {
    TempDir dir;
    const QString path = dir.copy(qrxtest::realFile("testV1997.mdb"), "locked.mdb");
    QFile::setPermissions(path, QFileDevice::Permissions());
    // A user such as root can read the file in spite of its permissions; the fault can't be
    // produced then, so the test is skipped.
    if (::access(QFile::encodeName(path).constData(), R_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore file permissions";
    expectErrorNaming(path, "cannot be read");
}

TEST(BadFilesTest, EveryDamagedOrMissingPageOpensOrFailsCleanly) {
    TempDir dir;
    const QByteArray real = realBytes();
    const int pages = int(real.size() / PageSize);
    int failures = 0;
    // Starts at 1: page 0 is never zeroed, and the shortest cut leaves just that page.
    for (int page = 1; page < pages; ++page) {
        SCOPED_TRACE(page);
        QByteArray zeroed = real;
        zeroed.replace(page * PageSize, PageSize, QByteArray(PageSize, 0));
        const QString path = dir.filePath(QStringLiteral("z%1.mdb").arg(page));
        writeBytes(path, zeroed);
        QString zeroError;
        try {
            // A page the tables don't need may be lost: then every row is still there.
            const auto db = Database::open(path);
            // Inside the try, so a table that can't be read counts as a failure. One that opens
            // with a row missing fails the test.
            EXPECT_EQ(db->openTable("Table1", Recordset::Kind::Table)->recordCount(), 2);
        } catch (const DbError& e) {
            zeroError = e.message();
        }
        writeBytes(path, real.left(page * PageSize));
        const QString cutError = openError(path);
        for (const QString& message : {zeroError, cutError}) {
            // An empty message means the file opened, which is accepted here.
            if (message.isEmpty())
                continue;
            ++failures;
            EXPECT_TRUE(message.contains(path)) << message.toStdString();
        }
    }
    // A page can add two failures, one zeroed and one cut. The lower bound keeps the test from
    // passing when damage is hardly ever noticed.
    EXPECT_GT(failures, pages / 2);
}
