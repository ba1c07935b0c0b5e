#include "forecast/FileImage.h"

#include "core/DbError.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h> // memfd_create
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrx {

namespace {

[[noreturn]] void cannotRead(const QString& path, int error) {
    throw DbError(QStringLiteral("The database file \"%1\" cannot be read: %2.")
                      .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

/// Copies the whole of `from` into a new sealed memory file; -1 with errno set when it
/// can't. Only system calls, so that a signal handler may call it.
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

/// What a writer changes in a file: its size and its modification time (not its change
/// time, which renaming or a change of permissions moves as well).
struct FileState {
    off_t size = -1;
    struct timespec modified {};

    bool operator==(const FileState& o) const {
        return size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileState stateOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return {st.st_size, st.st_mtim};
}

enum Phase { kLeased, kCopying, kCopied, kLost };
constexpr int kChangedUnderLease = -1; ///< lostBecause: changed without waiting for us

[[noreturn]] void failLost(const QString& path, int because) {
    if (because == kChangedUnderLease)
        throw DbError(
            QStringLiteral("The database file \"%1\" was changed while it was read.").arg(path));
    cannotRead(path, because);
}

} // namespace

/// What the lease's signal handler and the readings share. Every field it touches is
/// atomic, and it does nothing but system calls.
struct FileImage::Lease {
    int file = -1;  ///< the file itself while leased
    FileState held; ///< the file when the lease was taken
    std::atomic<int> copy{-1};
    std::atomic<int> phase{kLeased};
    std::atomic<int> lostBecause{0}; ///< errno of a failed copy, or kChangedUnderLease
    std::atomic<bool> writerWaits{false};
    std::atomic<int> readings{0};

    /// Called when a writer waits for the lease: it is let go now unless a reading is
    /// under way, in which case the reading's end lets it go.
    void onWriterWaiting() {
        writerWaits.store(true);
        if (readings.load() == 0)
            copyAndLetGo();
    }

    void onReadingEnded() {
        if (readings.fetch_sub(1) == 1 && writerWaits.load())
            copyAndLetGo();
    }

    /// Copies the bytes and lets the lease go; whoever comes first does it, once.
    void copyAndLetGo() {
        int expected = kLeased;
        if (!phase.compare_exchange_strong(expected, kCopying))
            return;
        int fd = sealedCopy(file);
        lostBecause.store(fd < 0 ? errno : 0);
        // A writer goes on without us when the lease is broken after the kernel's
        // lease-break time (this program stopped, say): then the bytes are not those held.
        if (fd >= 0 && !unchanged()) {
            ::close(fd);
            fd = -1;
            lostBecause.store(kChangedUnderLease);
        }
        copy.store(fd);
        ::fcntl(file, F_SETLEASE, F_UNLCK);
        phase.store(fd < 0 ? kLost : kCopied);
    }

    /// True while the file is as it was when the lease was taken.
    bool unchanged() const { return stateOf(file) == held; }

    /// The descriptor a reading that starts now reads; -1 when the bytes were lost.
    int descriptorForReading() {
        for (;;) {
            switch (phase.load()) {
            case kLeased:
                return file;
            case kCopied:
                return copy.load();
            case kLost:
                return -1;
            default:
                sched_yield(); // another thread is copying; it takes milliseconds
            }
        }
    }
};

namespace {

/// The images whose lease may break, for the signal handler to find by descriptor. A
/// slot's `inUse` counts handlers looking at it, so that removal can wait them out.
struct LeaseSlot {
    std::atomic<FileImage::Lease*> lease{nullptr};
    std::atomic<int> inUse{0};
};
std::array<LeaseSlot, 32> g_slots;

int leaseSignal() {
    return SIGRTMIN + 4;
}

void onLeaseBreak(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    for (LeaseSlot& slot : g_slots) {
        slot.inUse.fetch_add(1);
        FileImage::Lease* lease = slot.lease.load();
        if (lease && lease->file == info->si_fd)
            lease->onWriterWaiting();
        slot.inUse.fetch_sub(1);
    }
    errno = savedErrno;
}

/// Installs the handler once; false when the signal already serves someone else.
bool leaseSignalReady() {
    static const bool ready = [] {
        struct sigaction current {};
        if (::sigaction(leaseSignal(), nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            return false;
        struct sigaction action {};
        action.sa_sigaction = onLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return ::sigaction(leaseSignal(), &action, nullptr) == 0;
    }();
    return ready;
}

bool addToSlots(FileImage::Lease* lease) {
    for (LeaseSlot& slot : g_slots) {
        FileImage::Lease* empty = nullptr;
        if (slot.lease.compare_exchange_strong(empty, lease))
            return true;
    }
    return false;
}

void removeFromSlots(FileImage::Lease* lease) {
    for (LeaseSlot& slot : g_slots) {
        FileImage::Lease* mine = lease;
        if (slot.lease.compare_exchange_strong(mine, nullptr)) {
            while (slot.inUse.load() != 0)
                sched_yield();
            return;
        }
    }
}

/// Takes a read lease on a descriptor of its own; -1 when none is granted.
int leasedDescriptor(int fd, FileImage::Lease* lease) {
    if (!leaseSignalReady())
        return -1;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return -1;
    lease->file = own;
    lease->held = stateOf(own);
    if (::fcntl(own, F_SETSIG, leaseSignal()) == 0 && addToSlots(lease)) {
        if (::fcntl(own, F_SETLEASE, F_RDLCK) == 0)
            return own;
        removeFromSlots(lease);
    }
    ::close(own);
    lease->file = -1;
    return -1;
}

} // namespace

std::shared_ptr<const FileImage> FileImage::hold(QFile& file) {
    const QString path = file.fileName();
    const qint64 size = file.size();
    auto lease = std::make_unique<Lease>();
    if (leasedDescriptor(file.handle(), lease.get()) < 0) {
        const int fd = sealedCopy(file.handle());
        if (fd < 0)
            cannotRead(path, errno);
        lease->copy.store(fd);
        lease->phase.store(kCopied);
    }
    return std::shared_ptr<const FileImage>(new FileImage(path, size, std::move(lease)));
}

FileImage::FileImage(QString path, qint64 size, std::unique_ptr<Lease> lease)
    : m_path(std::move(path)), m_size(size), m_lease(std::move(lease)) {}

FileImage::~FileImage() {
    if (m_lease->file >= 0) {
        removeFromSlots(m_lease.get());
        ::close(m_lease->file); // closing the last descriptor lets the lease go
    }
    if (m_lease->copy.load() >= 0)
        ::close(m_lease->copy.load());
}

bool FileImage::copied() const {
    return m_lease->phase.load() == kCopied;
}

bool FileImage::writerWaiting() const {
    return m_lease->writerWaits.load() && m_lease->phase.load() == kLeased;
}

FileImage::Reading FileImage::read() const {
    m_lease->readings.fetch_add(1);
    const int fd = m_lease->descriptorForReading();
    const bool lost = fd < 0 || (fd == m_lease->file && !m_lease->unchanged());
    if (lost) {
        m_lease->onReadingEnded();
        failLost(m_path, fd < 0 ? m_lease->lostBecause.load() : kChangedUnderLease);
    }
    return Reading(*this, fd);
}

FileImage::Reading::Reading(const FileImage& image, int fd) : m_image(&image), m_fd(fd) {}

FileImage::Reading::Reading(Reading&& other) noexcept
    : m_image(std::exchange(other.m_image, nullptr)), m_fd(other.m_fd) {}

FileImage::Reading::~Reading() {
    if (m_image)
        m_image->m_lease->onReadingEnded();
}

QByteArray FileImage::Reading::bytes() const {
    QByteArray bytes(m_image->m_size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(m_fd, bytes.data() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotRead(m_image->m_path, errno);
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

void FileImage::Reading::checkUnchanged() const {
    if (m_fd == m_image->m_lease->file && !m_image->m_lease->unchanged())
        failLost(m_image->m_path, kChangedUnderLease);
}

} // namespace qrx
