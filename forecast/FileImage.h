#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <sys/types.h>

namespace qrx {

/// What tells one version of a file from another: which file it is (device and inode, so
/// that one renamed into place is another file) and what a writer changes in it (its size,
/// its modification time and its change time, each to the nanosecond). The change time is
/// the kernel's own: set on every write and every change of the file's attributes, never
/// set back by a program, so that a rewrite that keeps the size and the modification time
/// (`cp -p`, `touch -r`, `rsync -t`, file systems that keep times to 2 s) is a new version.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileVersion&) const = default;
};

/// The version of the file a path names now (through symbolic links); a size of -1 when it
/// names none.
FileVersion fileVersionAt(const QString& path);

/// A look at a file before anything of it is copied: its open descriptor (read it by
/// position) and its version. Throws to refuse the file.
using FileLook = std::function<void(int descriptor, const FileVersion& version)>;

/// One consistent copy of a file's bytes, taken once and read as often as needed: a sealed
/// anonymous memory file, which no one can change, whatever happens to the file on disk.
///
/// The copy takes no lock and no lease, so nothing that writes the file ever waits on this
/// program. Instead the file's version is compared before and after the copy: a copy that
/// saw the file change (or the path name another file) is thrown away and taken again once
/// the file has stopped changing. A file changed within the last moments is waited for in
/// the same way before it is copied, so that a download still being written is not read
/// half-way. No more is copied than the size the look saw.
class FileImage {
public:
    /// How long a file that keeps changing is waited for before reading it is given up.
    static constexpr std::chrono::seconds kLongestWait{30};

    /// Copies the file at `path`, after `look` (when given) has taken the file as it is
    /// then, at each attempt. Throws DbError naming the file when it can't be read, kept
    /// changing for longer than it is waited for, or was refused by the look (its error);
    /// and once `stop` is requested, within a few milliseconds, wherever it waits or copies.
    static std::shared_ptr<const FileImage> hold(const QString& path, const FileLook& look = {},
                                                 std::stop_token stop = {});

    ~FileImage();
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    QString path() const { return m_path; }
    qint64 size() const { return m_version.size; }
    /// The version of the file that was copied.
    const FileVersion& version() const { return m_version; }
    /// A hash of the bytes copied, for telling, within one run, a file rewritten with the
    /// same bytes (a new change time, nothing else) from a new one.
    std::size_t contentHash() const { return m_contentHash; }
    /// Read-only descriptor of the sealed copy; pass it on by duplicating it, and read it
    /// by position (pread or mmap), since its offset is shared.
    int descriptor() const { return m_fd; }
    /// The bytes, read into this process.
    QByteArray bytes() const;

private:
    FileImage(QString path, FileVersion version, int fd, std::size_t contentHash);

    QString m_path;
    FileVersion m_version;
    int m_fd = -1;
    std::size_t m_contentHash = 0;
};

} // namespace qrx
