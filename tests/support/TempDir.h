#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// A temporary folder for files that a test writes or damages; removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    /// Copies a file into the folder under a new name and makes it writable.
    QString copy(const QString& source, const QString& name) const;

private:
    QTemporaryDir m_dir;
};

/// Writes the bytes over the file, in place (same inode), as copying a newer download over
/// it does; false when it can't.
bool overwriteFile(const QString& path, const QByteArray& bytes);
/// The file's bytes; empty when it can't be read.
QByteArray fileBytes(const QString& path);
