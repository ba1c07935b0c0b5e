#include "forecast/FileImage.h"

#include "core/DbError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string_view>
#include <sys/mman.h> // memfd_create
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qrx {

namespace {

using namespace std::chrono_literals;

/// How long a file must have stayed unchanged before it is copied: a writer copying a
/// download writes without pauses this long.
constexpr auto kQuietTime = 100ms;
/// How often a changing file is looked at while it is waited for.
constexpr auto kLookEvery = 25ms;
/// How much is copied between two looks at a request to stop: a few milliseconds' worth.
constexpr std::size_t kCopyStep = 16u << 20;

[[noreturn]] void cannotRead(const QString& path, int error) {
    throw DbError(QStringLiteral("The database file \"%1\" cannot be read: %2.")
                      .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

[[noreturn]] void stopped(const QString& path) {
    throw DbError(
        QStringLiteral("The copy of the database file \"%1\" was given up: it is no longer needed.")
            .arg(path));
}

qint64 nanoseconds(const struct timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileVersion versionOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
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
    return nanoseconds(now);
}

/// Written within the quiet time, by either time: a writer that sets the modification time
/// back (`cp -p`) still leaves the change time at the moment of its write. A file dated
/// after the clock (unzipped with the time of a zone ahead of this one, say) tells nothing
/// by that date: only a change seen counts.
bool changedLately(const FileVersion& version) {
    const qint64 quiet = std::chrono::nanoseconds(kQuietTime).count();
    const qint64 now = nowNs();
    for (const qint64 time : {version.modifiedNs, version.changedNs})
        if (now - time >= 0 && now - time < quiet)
            return true;
    return false;
}

/// Sleeps for `time`, or less when a stop is requested; throws then.
void pause(std::chrono::milliseconds time, const std::stop_token& stop, const QString& path) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, time, [] { return false; });
    if (stop.stop_requested())
        stopped(path);
}

/// Waits until the file at `path` has stayed the same for the quiet time (or is gone).
/// False when it kept changing until `deadline`.
bool waitUntilQuiet(const QString& path, std::chrono::steady_clock::time_point deadline,
                    const std::stop_token& stop) {
    FileVersion seen = fileVersionAt(path);
    auto sameSince = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now - sameSince >= kQuietTime && !changedLately(seen))
            return true;
        if (now >= deadline)
            return false;
        pause(kLookEvery, stop, path);
        const FileVersion current = fileVersionAt(path);
        if (current != seen) {
            seen = current;
            sameSince = std::chrono::steady_clock::now();
        }
    }
}

/// Copies the first `size` bytes of `from` into a new sealed memory file; -1 with errno set
/// when it can't. Throws once `stop` is requested.
int sealedCopy(int from, off_t size, const std::stop_token& stop, const QString& path) {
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
    while (offset < size) {
        if (stop.stop_requested()) {
            ::close(to);
            stopped(path);
        }
        const auto step = std::min<std::size_t>(kCopyStep, std::size_t(size - offset));
        const ssize_t n = ::sendfile(to, from, &offset, step);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0)
            return fail();
        break; // shorter than it was: the comparison after the copy sees it
    }
    // From here on the bytes can't change, not even through a descriptor handed on.
    const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    if (::fcntl(to, F_ADD_SEALS, seals) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        return fail();
    return to;
}

/// A hash of the first `size` bytes of a sealed copy, taken a chunk at a time.
std::size_t hashOfCopy(int fd, off_t size, const QString& path) {
    std::vector<char> chunk(std::size_t(1) << 20);
    std::size_t hash = std::hash<off_t>{}(size);
    for (off_t at = 0; at < size;) {
        const ssize_t n =
            ::pread(fd, chunk.data(), std::min<std::size_t>(chunk.size(), size - at), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cannotRead(path, n < 0 ? errno : EIO);
        const std::size_t part = std::hash<std::string_view>{}({chunk.data(), std::size_t(n)});
        hash = (hash ^ part) * 1099511628211u; // FNV's prime spreads the parts' order
        at += n;
    }
    return hash;
}

} // namespace

FileVersion fileVersionAt(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return versionOf(st);
}

std::shared_ptr<const FileImage> FileImage::hold(const QString& path, const FileLook& look,
                                                 std::stop_token stop) {
    const QByteArray name = QFile::encodeName(path);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        if (stop.stop_requested())
            stopped(path);
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            cannotRead(path, errno);
        const FileVersion before = versionOfOpen(fd);
        if (changedLately(before)) {
            ::close(fd);
            if (!waitUntilQuiet(path, deadline, stop))
                break;
            continue;
        }
        int copy = -1;
        try {
            if (look)
                look(fd, before);
            copy = sealedCopy(fd, before.size, stop, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        const int copyError = errno;
        const FileVersion after = versionOfOpen(fd);
        ::close(fd);
        if (copy < 0)
            cannotRead(path, copyError);
        // The same bytes from start to end, and still the file the path names.
        if (after == before && fileVersionAt(path) == before) {
            std::size_t hash = 0;
            try {
                hash = hashOfCopy(copy, before.size, path);
            } catch (...) {
                ::close(copy);
                throw;
            }
            return std::shared_ptr<const FileImage>(new FileImage(path, before, copy, hash));
        }
        ::close(copy);
        if (!waitUntilQuiet(path, deadline, stop))
            break;
    }
    throw DbError(
        QStringLiteral("The database file \"%1\" kept changing while it was read.").arg(path));
}

FileImage::FileImage(QString path, FileVersion version, int fd, std::size_t contentHash)
    : m_path(std::move(path)), m_version(version), m_fd(fd), m_contentHash(contentHash) {}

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
