#include "forecast/FileImage.h"

#include "core/DbError.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h> // memfd_create
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qrx {

namespace {

using namespace std::chrono_literals;

/// How long a file must have stayed unchanged before it is copied: a writer copying a
/// download writes without pauses this long.
constexpr auto kQuietTime = 100ms;
/// How often a changing file is looked at while it is waited for.
constexpr auto kLookEvery = 25ms;
/// How long a file that keeps changing is waited for before reading it is given up.
constexpr auto kLongestWait = 30s;

[[noreturn]] void cannotRead(const QString& path, int error) {
    throw DbError(QStringLiteral("The database file \"%1\" cannot be read: %2.")
                      .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

FileVersion versionOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

FileVersion versionOfOpen(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return versionOf(st);
}

qint64 nowNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// Written within the quiet time. A file dated after the clock (unzipped with the time of a
/// zone ahead of this one, say) tells nothing by its date: only a change seen counts.
bool changedLately(const FileVersion& version) {
    const qint64 age = nowNs() - version.modifiedNs;
    return age >= 0 && age < std::chrono::nanoseconds(kQuietTime).count();
}

/// Waits until the file at `path` has stayed the same for the quiet time (or is gone).
/// False when it kept changing until `deadline`.
bool waitUntilQuiet(const QString& path, std::chrono::steady_clock::time_point deadline) {
    FileVersion seen = fileVersionAt(path);
    auto sameSince = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now - sameSince >= kQuietTime && !changedLately(seen))
            return true;
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(kLookEvery);
        const FileVersion current = fileVersionAt(path);
        if (current != seen) {
            seen = current;
            sameSince = std::chrono::steady_clock::now();
        }
    }
}

/// Copies the whole of `from` into a new sealed memory file; -1 with errno set when it
/// can't.
int sealedCopy(int from) {
    const int to = ::memfd_create("qrx-forecast", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (to < 0)
        return -1;
    const auto fail = [to] {
        const int error = errno;
        ::close(to);
        errno = error;
        return -1;
    };
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::sendfile(to, from, &offset, 1 << 30);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0)
            return fail();
        break;
    }
    // From here on the bytes can't change, not even through a descriptor handed on.
    const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    if (::fcntl(to, F_ADD_SEALS, seals) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        return fail();
    return to;
}

} // namespace

FileVersion fileVersionAt(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return versionOf(st);
}

std::shared_ptr<const FileImage> FileImage::hold(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            cannotRead(path, errno);
        const FileVersion before = versionOfOpen(fd);
        if (changedLately(before)) {
            ::close(fd);
            if (!waitUntilQuiet(path, deadline))
                break;
            continue;
        }
        const int copy = sealedCopy(fd);
        const int copyError = errno;
        const FileVersion after = versionOfOpen(fd);
        ::close(fd);
        if (copy < 0)
            cannotRead(path, copyError);
        // The same bytes from start to end, and still the file the path names.
        if (after == before && fileVersionAt(path) == before)
            return std::shared_ptr<const FileImage>(new FileImage(path, before, copy));
        ::close(copy);
        if (!waitUntilQuiet(path, deadline))
            break;
    }
    throw DbError(
        QStringLiteral("The database file \"%1\" kept changing while it was read.").arg(path));
}

FileImage::FileImage(QString path, FileVersion version, int fd)
    : m_path(std::move(path)), m_version(version), m_fd(fd) {}

FileImage::~FileImage() {
    ::close(m_fd);
}

QByteArray FileImage::bytes() const {
    QByteArray bytes(size(), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(m_fd, bytes.data() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotRead(m_path, errno);
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace qrx
