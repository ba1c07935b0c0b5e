// One consistent copy of a file's bytes: later reads see them as they were, whatever is
// written over the file; no writer ever waits for it; a file that is being written is
// copied only once it has stopped changing.

#include "forecast/FileImage.h"
#include "core/DbError.h"
#include "support/TempDir.h"

#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

    ASSERT_TRUE(QFile::setPermissions(m_path, QFile::ReadOwner));
    EXPECT_EQ(fileVersionAt(m_path), before) << "permissions are no new version";

    const struct timespec later[2] = {{0, UTIME_OMIT}, {12345, 6789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), later, 0), 0);
    const FileVersion touched = fileVersionAt(m_path);
    EXPECT_NE(touched, before);
    EXPECT_EQ(touched.modifiedNs, 12345LL * 1000000000 + 6789);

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

TEST_F(FileImageTest, AFileThatCanNotBeReadIsAnErrorNamingIt) {
    const QString missing = m_dir.filePath("missing.ntw");
    try {
        FileImage::hold(missing);
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(missing)) << error.message().toStdString();
    }
}
