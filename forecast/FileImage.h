#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace qrx {

/// The bytes of a file as they were when it was held, for every later read, whatever
/// happens to the file on disk.
///
/// Where the kernel grants a read lease on the file, nothing is copied: the lease makes
/// any process that opens the file to write it wait until this program has copied the
/// bytes (a kernel copy into a sealed anonymous memory file, which no one can change) and
/// let the lease go. A writer that comes while a reading is under way waits for its end.
/// Where no lease is granted (another program has the file open to write it, or its file
/// system keeps no leases), the bytes are copied at once.
class FileImage {
public:
    /// Holds the open file's bytes from its start. Throws DbError naming the file when
    /// they can't be held.
    static std::shared_ptr<const FileImage> hold(QFile& file);

    ~FileImage();
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    QString path() const { return m_path; }
    qint64 size() const { return m_size; }
    /// True once the bytes are held in a copy of their own, not in the file itself.
    bool copied() const;
    /// True while another process waits to write the file until a reading ends.
    bool writerWaiting() const;

    /// One reading of the bytes: while it lasts they can't change.
    class Reading {
    public:
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        Reading(Reading&& other) noexcept;
        Reading& operator=(Reading&&) = delete;

        /// Read-only descriptor of the bytes; pass it on by duplicating it, and read it by
        /// position (pread or mmap), since its offset is shared.
        int descriptor() const { return m_fd; }
        /// The bytes, read into this process.
        QByteArray bytes() const;
        /// Throws DbError naming the file when the file was changed all the same (its
        /// lease was broken without this program, which was stopped, say).
        void checkUnchanged() const;

    private:
        friend class FileImage;
        Reading(const FileImage& image, int fd);

        const FileImage* m_image = nullptr;
        int m_fd = -1;
    };

    /// Begins a reading. Throws DbError when the bytes were lost.
    Reading read() const;

    struct Lease;

private:
    FileImage(QString path, qint64 size, std::unique_ptr<Lease> lease);

    QString m_path;
    qint64 m_size = 0;
    std::unique_ptr<Lease> m_lease;
};

} // namespace qrx
