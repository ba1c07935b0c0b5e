#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/types.h>

namespace qrx {

/// What tells one version of a file from another: which file it is (device and inode, so
/// that one renamed into place is another file) and what a writer changes in it (its size
/// and its modification time to the nanosecond).
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;

    bool operator==(const FileVersion&) const = default;
};

/// The version of the file a path names now; a size of -1 when it names none.
FileVersion fileVersionAt(const QString& path);

/// One consistent copy of a file's bytes, taken once and read as often as needed: a sealed
/// anonymous memory file, which no one can change, whatever happens to the file on disk.
///
/// The copy takes no lock and no lease, so nothing that writes the file ever waits on this
/// program. Instead the file's version is compared before and after the copy: a copy that
/// saw the file change (or the path name another file) is thrown away and taken again once
/// the file has stopped changing. A file changed within the last moments is waited for in
/// the same way before it is copied, so that a download still being written is not read
/// half-way.
class FileImage {
public:
    /// Copies the file at `path`. Throws DbError naming the file when it can't be read or
    /// kept changing for longer than it is waited for.
    static std::shared_ptr<const FileImage> hold(const QString& path);

    ~FileImage();
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    QString path() const { return m_path; }
    qint64 size() const { return m_version.size; }
    /// The version of the file that was copied.
    const FileVersion& version() const { return m_version; }
    /// Read-only descriptor of the sealed copy; pass it on by duplicating it, and read it
    /// by position (pread or mmap), since its offset is shared.
    int descriptor() const { return m_fd; }
    /// The bytes, read into this process.
    QByteArray bytes() const;

private:
    FileImage(QString path, FileVersion version, int fd);

    QString m_path;
    FileVersion m_version;
    int m_fd = -1;
};

} // namespace qrx
