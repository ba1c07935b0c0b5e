#pragma once

#include "forecast/Database.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace qrx {

/// The name under which the forecast file is downloaded and copied into the program's
/// folder.
inline constexpr const char* kForecastFileName = "QRX.ntw";

/// The forecast file in a folder (which ends in a separator): `QRX.ntw` found as
/// pathInAnyCase finds it (the exact name first); nothing when there is none.
std::optional<QString> forecastFileIn(const QString& folder);

/// The user's own folder for the forecast file, ending in a separator:
/// `$XDG_DATA_HOME/quorax/`, or `~/.local/share/quorax/` where that is not set.
QString userForecastFolder();

/// The places where the forecast file of a run is looked for, in this order.
struct ForecastPlaces {
    QString appFolder;       ///< the program's folder, ending in a separator
    QString commandLineFile; ///< the file named on the command line, if any
    QString userFolder;      ///< userForecastFolder(), or none
};

/// The one forecast file of a run: the file in the application folder, else the file named
/// on the command line when it exists, else the file in the user's folder; when there is
/// none, the application folder followed by `QRX.ntw`, whose opening then reports it
/// missing. The start-up resolves it once.
QString findForecastFile(const ForecastPlaces& places);
/// The file in the application folder alone.
QString findForecastFile(const QString& appFolder);

/// The forecast file held open for the run: the database handle, the statistics and
/// advice rows as dynasets, the names table with "IDIDX" as its current index, and the
/// version table. Opening reads only what the start-up needs (the names, the version and
/// the newest forecast date); the statistics and advice are read, from the file's bytes as
/// they were at the opening, in the background (startReadingRest) or when first used
/// (readAll). Nothing closes it; it ends with the program, or with the last view that
/// reads it once a newer file has replaced it (openWhole). UI-free.
class ForecastSession {
public:
    /// Opens the file: reads the names and version tables and the newest date of the
    /// statistics, and checks that the statistics and advice tables are there. Makes
    /// "IDIDX" the names table's current index. Throws DbError naming the file and the
    /// table or index that failed.
    static std::shared_ptr<ForecastSession> open(const QString& path);
    /// The opening above started ahead of need: the reading process starts now, and
    /// open(opening) waits for it. Never throws itself.
    static std::unique_ptr<DatabaseOpening> startOpening(const QString& path);
    static std::shared_ptr<ForecastSession> open(DatabaseOpening& opening);
    /// A session on a database opened some other way (Database::openStream, for the fuzz
    /// target of the snapshot stream), checked and set up as open() does. Throws as open().
    static std::shared_ptr<ForecastSession> open(std::shared_ptr<Database> database);
    /// The file read whole at once, from one copy of its bytes, by one reading process:
    /// for a file that replaces the one in use while the program runs. Throws as open();
    /// a stop requested through `stop` abandons the reading (Database::openWhole).
    static std::shared_ptr<ForecastSession> openWhole(const QString& path,
                                                      std::stop_token stop = {});

    std::shared_ptr<Database> database() const { return m_database; }
    /// Reads the statistics and advice now; throws DbError naming the file when it can't.
    /// Anything that uses them reads them first in any case.
    void readAll() const;
    /// Starts reading the statistics and advice in the background (Database::
    /// startReadingRest); readAll and anything that uses them then wait for that reading.
    void startReadingRest() const;
    /// Work for a thread of its own on a session of its own (runOnCopy).
    using CopyTask = std::function<void(const std::shared_ptr<const ForecastSession>& copy,
                                        std::stop_token stop)>;
    /// Runs `task` in a thread of its own on a session of its own over this file's tables,
    /// once the statistics and advice are read, without reading the file again and without
    /// making anything here wait for the task (Database::runOnCopy: in the thread that reads
    /// the rest, after handing it over). A session that can't be set up on the copy runs no
    /// task. The stop is requested when this session's database is dropped.
    void runOnCopy(CopyTask task) const;
    Recordset& statistics() const;
    Recordset& advice() const;
    /// Table `IDname`; its current row is the one the last seek found.
    Recordset& names() const { return *m_names; }
    Recordset& version() const { return *m_version; }

    /// `VerNo` of the version table's first row, as stored (it may be Null). Throws
    /// DbError when the table has no row or no such column.
    Value readVersionNumber() const;

private:
    ForecastSession() = default;

    std::shared_ptr<Database> m_database;
    mutable std::shared_ptr<Recordset> m_statistics;
    mutable std::shared_ptr<Recordset> m_advice;
    std::shared_ptr<Recordset> m_names;
    std::shared_ptr<Recordset> m_version;
};

} // namespace qrx
