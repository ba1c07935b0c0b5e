#include "forecast/FileImage.h"

#include "core/DbError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace qrx {

namespace {

[[noreturn]] void cannotCopy(const QString& path, int error) {
    throw DbError(QStringLiteral("The database file \"%1\" cannot be read: %2.")
                      .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

/// Copies the whole of `from` into `to`; false with errno set when it can't.
bool copyWhole(int from, int to) {
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::sendfile(to, from, &offset, 1 << 30);
        if (n > 0)
            continue;
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false; // every kernel with memory files copies into them this way
    }
}

} // namespace

std::shared_ptr<const FileImage> FileImage::copyOf(QFile& file) {
    const QString path = file.fileName();
    const int fd = ::memfd_create("qrx-forecast", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        cannotCopy(path, errno);
    if (!copyWhole(file.handle(), fd)) {
        const int error = errno;
        ::close(fd);
        cannotCopy(path, error);
    }
    // From here on the bytes can't change, not even through a descriptor handed on.
    const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (::fcntl(fd, F_ADD_SEALS, seals) != 0 || size < 0) {
        const int error = errno;
        ::close(fd);
        cannotCopy(path, error);
    }
    ::lseek(fd, 0, SEEK_SET);
    return std::shared_ptr<const FileImage>(new FileImage(path, fd, qint64(size)));
}

FileImage::FileImage(QString path, int fd, qint64 size)
    : m_path(std::move(path)), m_fd(fd), m_size(size) {}

FileImage::~FileImage() {
    if (m_mapping)
        ::munmap(m_mapping, std::size_t(m_size));
    ::close(m_fd);
}

const QByteArray& FileImage::bytes() const {
    if (!m_mapping && m_size > 0) {
        void* mapping = ::mmap(nullptr, std::size_t(m_size), PROT_READ, MAP_SHARED, m_fd, 0);
        if (mapping == MAP_FAILED)
            cannotCopy(m_path, errno);
        m_mapping = mapping;
        m_bytes = QByteArray::fromRawData(static_cast<const char*>(m_mapping), m_size);
    }
    return m_bytes;
}

} // namespace qrx
