#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace qrx {

/// The bytes of a file as they were when copied, held in memory that no one can change
/// (a sealed anonymous memory file), so that every later read of them sees the same bytes
/// whatever happens to the file on disk. The copy is made by the kernel, page cache to
/// page cache, and is handed to a reading process as a descriptor.
class FileImage {
public:
    /// Copies the open file from its start. Throws DbError naming the file when it can't.
    static std::shared_ptr<const FileImage> copyOf(QFile& file);

    ~FileImage();
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    QString path() const { return m_path; }
    qint64 size() const { return m_size; }
    /// Read-only descriptor of the bytes; pass it on by duplicating it, and read it by
    /// position (pread or mmap), since its offset is shared.
    int descriptor() const { return m_fd; }
    /// The bytes mapped into this process (read-only), mapped on the first call.
    const QByteArray& bytes() const;

private:
    FileImage(QString path, int fd, qint64 size);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    mutable void* m_mapping = nullptr;
    mutable QByteArray m_bytes;
};

} // namespace qrx
