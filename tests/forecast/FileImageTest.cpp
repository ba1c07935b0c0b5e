// One consistent copy of a file's bytes: later reads see them as they were, whatever is
// written over the file; no writer ever waits for it; a file that is being written is
// copied only once it has stopped changing.

#include "forecast/FileImage.h"
#include "core/DbError.h"
#include "support/TempDir.h"

#include <QFile>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qrx;

namespace {

/// Runs a shell command as a program of its own, as another program that writes the file.
pid_t startShell(const QString& command) {
    const QByteArray line = command.toLocal8Bit();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("sh", "sh", "-c", line.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString quotedPath(const QString& path) {
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

class FileImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.filePath("QRX.ntw");
        m_newer = m_dir.filePath("newer.ntw");
        ASSERT_TRUE(overwriteFile(m_path, m_old));
        ASSERT_TRUE(overwriteFile(m_newer, "newer bytes, longer than the old ones"));
    }

    TempDir m_dir;
    QString m_path;
    QString m_newer;
    const QByteArray m_old = "the bytes held";
};

} // namespace

// Copied over in place, renamed over, its permissions changed or removed: the copy keeps
// the bytes it took, and the writer (cp, mv, rm: programs of their own) never waits on it.
TEST_F(FileImageTest, TheCopyKeepsItsBytesWhateverHappensToTheFile) {
    const struct {
        const char* what;
        const char* command; // %1 the file, %2 the newer file
    } cases[] = {
        {"cp in place", "cp %2 %1"},
        {"renamed into place", "cp %2 %1.part && mv %1.part %1"},
        {"permissions changed", "chmod 0400 %1"},
        {"removed", "rm %1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(overwriteFile(m_path, m_old));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        const auto image = FileImage::hold(m_path);
        const FileVersion held = image->version();
        EXPECT_EQ(held, fileVersionAt(m_path));
        // The writer goes on while the copy is held: waiting for it here is all it takes.
        EXPECT_EQ(waitFor(startShell(
                      QString::fromLatin1(c.command).arg(quotedPath(m_path), quotedPath(m_newer)))),
                  0);
        EXPECT_EQ(image->bytes(), m_old);
        EXPECT_EQ(image->size(), m_old.size());
        EXPECT_EQ(image->version(), held);
        QFile::remove(m_path);
    }
}

TEST_F(FileImageTest, AVersionTellsAnotherFileOrAWriteFromTheSame) {
    const FileVersion before = fileVersionAt(m_path);
    EXPECT_EQ(before.size, m_old.size());
    EXPECT_EQ(fileVersionAt(m_path), before);

    const struct timespec later[2] = {{0, UTIME_OMIT}, {12345, 6789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), later, 0), 0);
    const FileVersion touched = fileVersionAt(m_path);
    EXPECT_NE(touched, before);
    EXPECT_EQ(touched.modifiedNs, 12345LL * 1000000000 + 6789);

    // Rewritten with the same size and its time set back, as cp -p or touch -r leave it:
    // only the change time, which no program sets, tells.
    ::usleep(10000); // beyond the change time's granularity on any file system here
    ASSERT_EQ(waitFor(startShell(
                  QStringLiteral("printf 'THE BYTES HELD' > %1; touch -d @12345.000006789 %1")
                      .arg(quotedPath(m_path)))),
              0);
    const FileVersion rewritten = fileVersionAt(m_path);
    EXPECT_EQ(rewritten.size, touched.size);
    EXPECT_EQ(rewritten.modifiedNs, touched.modifiedNs);
    EXPECT_GT(rewritten.changedNs, touched.changedNs);
    EXPECT_NE(rewritten, touched);

    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(QFile::rename(m_newer, m_path));
    EXPECT_NE(fileVersionAt(m_path).inode, before.inode);

    EXPECT_EQ(fileVersionAt(m_dir.filePath("none")).size, -1);
}

// Another program writes the file in steps with pauses between them (a slow download
// written in place); the copy is taken once it has stopped changing, so it holds the
// whole of the last write, never a part.
TEST_F(FileImageTest, AFileBeingWrittenIsCopiedOnceItStopsChanging) {
    ASSERT_TRUE(overwriteFile(m_path, QByteArray()));
    const pid_t writer = startShell(QStringLiteral("for i in 1 2 3 4 5 6 7 8 9 10; do "
                                                   "printf 0123456789 >> %1; sleep 0.03; done")
                                        .arg(quotedPath(m_path)));
    ::usleep(20000);
    const auto image = FileImage::hold(m_path);
    EXPECT_EQ(waitFor(writer), 0);
    EXPECT_EQ(image->bytes(), fileBytes(m_path));
    EXPECT_EQ(image->size(), 100);
}

// Unzipped with the time of a zone ahead of the computer's, a file is dated hours after the
// clock: it is copied as it is, not waited on as if it were being written.
TEST_F(FileImageTest, AFileDatedAfterTheClockIsCopiedAsItIs) {
    const struct timespec ahead[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 5 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), ahead, 0), 0);
    const auto image = FileImage::hold(m_path);
    EXPECT_EQ(image->bytes(), m_old);
    EXPECT_EQ(image->version(), fileVersionAt(m_path));
}

// The hash tells a file rewritten with the same bytes from one with other bytes of the
// same size.
TEST_F(FileImageTest, TheSameBytesGiveTheSameHash) {
    const auto first = FileImage::hold(m_path);
    ASSERT_TRUE(overwriteFile(m_path, m_old));
    ::usleep(150000); // past the quiet time
    const auto again = FileImage::hold(m_path);
    EXPECT_NE(again->version(), first->version());
    EXPECT_EQ(again->contentHash(), first->contentHash());
    ASSERT_TRUE(overwriteFile(m_path, "THE BYTES HELD"));
    ::usleep(150000);
    EXPECT_NE(FileImage::hold(m_path)->contentHash(), first->contentHash());
}

// The look comes before any byte is copied, at each attempt, on the file as it is then;
// what it throws is the copy's error.
TEST_F(FileImageTest, TheLookAtTheFileComesFirstAndMayRefuseIt) {
    int looks = 0;
    FileVersion seen;
    const auto image = FileImage::hold(m_path, [&](int fd, const FileVersion& version) {
        ++looks;
        seen = version;
        char first = 0;
        EXPECT_EQ(::pread(fd, &first, 1, 0), 1);
        EXPECT_EQ(first, 't');
    });
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(seen, image->version());
    try {
        FileImage::hold(m_path, [](int, const FileVersion&) { throw DbError("refused"); });
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("refused"));
    }
}

// A file that another program keeps writing is waited for up to half a minute; a stop
// requested meanwhile ends the wait at once.
TEST_F(FileImageTest, AStopEndsTheWaitForAFileThatKeepsChanging) {
    const pid_t writer = startShell(
        QStringLiteral("while :; do printf x >> %1; sleep 0.02; done").arg(quotedPath(m_path)));
    std::stop_source stop;
    std::thread stopper([&] {
        ::usleep(200000);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    try {
        FileImage::hold(m_path, {}, stop.get_token());
        ADD_FAILURE() << "a copy of a file that kept changing";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(m_path)) << error.message().toStdString();
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    stopper.join();
    ::kill(writer, SIGTERM);
    waitFor(writer);
    EXPECT_LT(waited, std::chrono::seconds(5)) << "the longest wait is 30 s";
}

TEST_F(FileImageTest, AFileThatCanNotBeReadIsAnErrorNamingIt) {
    const QString missing = m_dir.filePath("missing.ntw");
    try {
        FileImage::hold(missing);
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(missing)) << error.message().toStdString();
    }
}
