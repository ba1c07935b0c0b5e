#include "forecast/AnyCasePath.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qrx {

std::optional<QString> pathInAnyCase(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return path;
    const QDir folder = info.dir();
    // Compared as names, not as a name filter, so that a name holding '*', '?' or '[' is
    // taken as it is written.
    QStringList matches;
    const QStringList entries = folder.entryList(
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            matches << entry;
    if (matches.isEmpty())
        return std::nullopt;
    return folder.filePath(*std::min_element(matches.begin(), matches.end()));
}

} // namespace qrx
