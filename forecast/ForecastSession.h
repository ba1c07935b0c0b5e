#pragma once

#include "forecast/Database.h"

#include <QString>
#include <memory>

namespace qrx {

/// The name under which the forecast file is downloaded and copied into the program's
/// folder.
inline constexpr const char* kForecastFileName = "QRX.ntw";

/// The one forecast file of a run, in the application folder (which ends in a separator):
/// exactly `QRX.ntw` when it exists, else the first, in sorted order, of the names that
/// differ from it in case only (`qrx.ntw` means the same file), else the folder followed
/// by `QRX.ntw`, whose opening then reports it missing. The start-up resolves it once.
QString findForecastFile(const QString& appFolder);

/// The forecast file held open for the whole run: the database handle, the statistics and
/// advice rows as dynasets, the names table with "IDIDX" as its current index, and the
/// version table. Nothing closes it; it ends with the program. UI-free.
class ForecastSession {
public:
    /// Opens the file and its four tables in the order the start-up needs, then makes
    /// "IDIDX" the names table's current index. Throws DbError naming the file and the
    /// table or index that failed.
    static std::shared_ptr<ForecastSession> open(const QString& path);

    std::shared_ptr<Database> database() const { return m_database; }
    Recordset& statistics() const { return *m_statistics; }
    Recordset& advice() const { return *m_advice; }
    /// Table `IDname`; its current row is the one the last seek found.
    Recordset& names() const { return *m_names; }
    Recordset& version() const { return *m_version; }

    /// `VerNo` of the version table's first row, as stored (it may be Null). Throws
    /// DbError when the table has no row or no such column.
    Value readVersionNumber() const;

private:
    ForecastSession() = default;

    std::shared_ptr<Database> m_database;
    std::shared_ptr<Recordset> m_statistics;
    std::shared_ptr<Recordset> m_advice;
    std::shared_ptr<Recordset> m_names;
    std::shared_ptr<Recordset> m_version;
};

} // namespace qrx
