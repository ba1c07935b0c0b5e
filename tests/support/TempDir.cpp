#include "TempDir.h"

#include <QFile>

TempDir::TempDir() = default;

QString TempDir::copy(const QString& source, const QString& name) const {
    const QString target = filePath(name);
    QFile::remove(target);
    QFile::copy(source, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}
