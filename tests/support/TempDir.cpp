/*
 * Helpers for tests that need their own writable copy of a file, or its raw bytes.
 */
#include "TempDir.h"

#include <QFile>

TempDir::TempDir() = default;

QString TempDir::copy(const QString& source, const QString& name) const {
    const QString target = filePath(name);
    // QFile::copy refuses to replace an existing file. It also carries over the source's
    // permissions, so a read-only source needs the change below.
    QFile::remove(target);
    QFile::copy(source, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

bool overwriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // An empty file and an unreadable one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
