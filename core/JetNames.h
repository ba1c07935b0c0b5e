#pragma once

#include <QString>

namespace qrx {

/// Whether two names of a Jet file (tables, columns, indexes) are the same: Jet compares
/// them without regard to case.
inline bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// A name or path as messages quote it, in double quotes.
inline QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace qrx
