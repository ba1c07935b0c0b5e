// Held bytes of a file: later reads see them as they were, whatever is written over the
// file, and a writer waits for a reading under way instead of changing its bytes.

#include "forecast/FileImage.h"
#include "core/DbError.h"
#include "support/TempDir.h"

#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qrx;

namespace {

std::shared_ptr<const FileImage> holdFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return FileImage::hold(file);
}

/// `cp from to`, as another program that copies a newer download over the file.
pid_t startCopy(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("cp", "cp", source.constData(), target.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

bool copyEnded(pid_t pid, bool wait) {
    int status = 0;
    return ::waitpid(pid, &status, wait ? 0 : WNOHANG) == pid;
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

TEST_F(FileImageTest, HeldWithoutACopyUntilSomeoneWritesTheFile) {
    const auto image = holdFile(m_path);
    if (image->copied())
        GTEST_SKIP() << "this file system grants no lease; the bytes were copied at once";
    EXPECT_EQ(image->read().bytes(), m_old);

    ASSERT_TRUE(copyEnded(startCopy(m_newer, m_path), true));
    EXPECT_EQ(fileBytes(m_path), fileBytes(m_newer));
    EXPECT_TRUE(image->copied());
    const FileImage::Reading reading = image->read();
    EXPECT_EQ(reading.bytes(), m_old);
    EXPECT_NO_THROW(reading.checkUnchanged());

    // Writing from this very process is waited for the same way.
    ASSERT_TRUE(overwriteFile(m_path, QByteArray()));
    EXPECT_EQ(holdFile(m_path)->read().bytes(), QByteArray());
}

TEST_F(FileImageTest, AWriterWaitsForTheReadingUnderWay) {
    const auto image = holdFile(m_path);
    if (image->copied())
        GTEST_SKIP() << "this file system grants no lease; the bytes were copied at once";
    pid_t writer = -1;
    {
        const FileImage::Reading reading = image->read();
        writer = startCopy(m_newer, m_path);
        for (int i = 0; i < 500 && !image->writerWaiting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(image->writerWaiting());
        EXPECT_FALSE(copyEnded(writer, false)) << "the writer went on during the reading";
        EXPECT_EQ(reading.bytes(), m_old);
        EXPECT_NO_THROW(reading.checkUnchanged());
        EXPECT_FALSE(image->copied());
    }
    ASSERT_TRUE(copyEnded(writer, true));
    EXPECT_TRUE(image->copied());
    EXPECT_EQ(image->read().bytes(), m_old);
    EXPECT_EQ(fileBytes(m_path), fileBytes(m_newer));
}

TEST_F(FileImageTest, CopiedAtOnceWhenTheFileIsOpenToWrite) {
    QFile download(m_path);
    ASSERT_TRUE(download.open(QIODevice::ReadWrite));
    const auto image = holdFile(m_path);
    EXPECT_TRUE(image->copied());
    download.resize(0);
    download.close();
    EXPECT_EQ(image->read().bytes(), m_old);
}

TEST_F(FileImageTest, ImagesOfOneFileAreHeldApart) {
    const auto first = holdFile(m_path);
    const auto second = holdFile(m_path);
    ASSERT_TRUE(overwriteFile(m_path, "changed"));
    EXPECT_EQ(first->read().bytes(), m_old);
    EXPECT_EQ(second->read().bytes(), m_old);
}

// A writer goes on without this program only once the kernel breaks the lease itself
// (the program stopped for longer than the lease-break time). The file then shows a new
// modification time, which setting it by hand here stands for.
TEST_F(FileImageTest, AFileChangedBehindTheLeaseIsAnErrorNotNewBytes) {
    const auto image = holdFile(m_path);
    if (image->copied())
        GTEST_SKIP() << "this file system grants no lease; the bytes were copied at once";
    {
        const FileImage::Reading before = image->read();
        const struct timespec later[2] = {{0, UTIME_OMIT}, {12345, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), later, 0), 0);
        EXPECT_THROW(before.checkUnchanged(), DbError);
    }
    EXPECT_THROW(image->read(), DbError);

    // A writer that comes later finds the bytes already lost, not copied.
    ASSERT_TRUE(copyEnded(startCopy(m_newer, m_path), true));
    EXPECT_FALSE(image->copied());
    EXPECT_THROW(image->read(), DbError);
}

TEST_F(FileImageTest, RenamingOrChangingPermissionsIsNoChange) {
    const auto image = holdFile(m_path);
    const QString moved = m_dir.filePath("QRX.old");
    ASSERT_TRUE(QFile::rename(m_path, moved));
    ASSERT_TRUE(QFile::setPermissions(moved, QFile::ReadOwner));
    const FileImage::Reading reading = image->read();
    EXPECT_NO_THROW(reading.checkUnchanged());
    EXPECT_EQ(reading.bytes(), m_old);
}
