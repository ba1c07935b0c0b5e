#pragma once

#include "core/DbError.h"
#include "core/Value.h"
#include "forecast/FileImage.h"
#include "forecast/ReadRequest.h"
#include "forecast/Recordset.h"
#include "forecast/RowSource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace qrx {

class Database;
class DatabaseOpening;
class StartedRead;

/// A Jet database file, opened read-only whatever the caller asks: its tables are read
/// once into memory, where SQLite queries them, and the file is closed again.
class Database : public std::enable_shared_from_this<Database> {
public:
    struct IndexInfo {
        QString name;
        QStringList columns;
        bool primaryKey = false;
        bool unique = false;
    };

    /// Opens the file; throws DbError naming the file when it is missing, unreadable,
    /// not a Jet database, or damaged.
    static std::shared_ptr<Database> open(const QString& path);
    /// Opens the file reading only the tables named (and, when asked, the greatest value
    /// of one column of another table, without its rows); the other tables are described
    /// now and read, from the file's bytes as they were at the opening, when first used:
    /// by a query, or by opening or seeking in them. Throws as open() does; a table read
    /// later throws DbError naming the file from the call that uses it.
    static std::shared_ptr<Database> openPartly(const QString& path, const QStringList& tables,
                                                const std::optional<ColumnName>& greatestOf);
    /// Opens the file reading every table, from one copy of its bytes (FileImage) that no
    /// later change of the file touches. Throws as open() does, and soon after a stop is
    /// requested through `stop` (ReadingAbandoned, IsolatedReader.h, once the reading
    /// process runs).
    static std::shared_ptr<Database> openWhole(const QString& path, std::stop_token stop = {});
    /// openPartly started ahead of need: the file's bytes are taken now and the reading
    /// process starts; DatabaseOpening::finish gives the database, or throws what
    /// openPartly would have. Never throws itself.
    static std::unique_ptr<DatabaseOpening>
    startOpeningPartly(const QString& path, const QStringList& tables,
                       const std::optional<ColumnName>& greatestOf);

    /// A database from a snapshot stream already in hand, read from a file of `fileSize`
    /// bytes and checked as a reading process's answer is (SnapshotStream.h); a table the
    /// stream only describes can't be read. For the fuzz target of the stream and tests.
    /// Throws DbError naming `path` when the stream is not whole and sound.
    static std::shared_ptr<Database> openStream(const QString& path, const QByteArray& stream,
                                                qint64 fileSize);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString path() const;
    /// The version of the file whose bytes were read (size -1 where they were not held:
    /// open(), openStream()).
    FileVersion fileVersion() const;
    /// FileImage::contentHash of the bytes read, where they were held.
    std::optional<std::size_t> contentHash() const;
    QStringList tableNames() const;                      ///< user tables, as named in the file
    QStringList columnNames(const QString& table) const; ///< throws when the table is absent
    std::vector<IndexInfo> indexes(const QString& table) const;

    /// Whether every table's rows are read (always, but after openPartly).
    bool allTablesRead() const;
    /// Reads the tables not read yet; throws DbError naming the file when it can't.
    void readAllTables() const;
    /// Starts reading the tables not read yet in a thread of its own, from the bytes held
    /// since the opening, into a store apart; the database itself is not touched there.
    /// The first call that needs them (readAllTables, a query, opening one) waits for that
    /// reading, takes its tables in or throws what it met. Nothing when all are read. The
    /// rest and the partial read before it take what they build from one budget for the
    /// file (StreamBudget.h). A database dropped during that reading ends it at once.
    void startReadingRest() const;
    /// Work for a thread of its own on a copy of a database (runOnCopy).
    using CopyTask =
        std::function<void(const std::shared_ptr<Database>& copy, std::stop_token stop)>;
    /// Runs `task` in a thread of its own on a copy of this database once every table is
    /// read: a database of its own over the same tables (shared, not copied: they are
    /// read-only once read), which that thread uses while this one is used by its own. While
    /// the rest is being read, or is still to be read, the task runs in the thread that reads
    /// it, after the tables are handed over, so that whatever waits for the rest never waits
    /// for the task; where every table is read, in a thread started now. Not run when the
    /// rest can't be read (the first call that needs it here throws what it met). The stop
    /// asks the task to give up; it is requested when this database is dropped, which then
    /// waits for the task to end. Never throws, and never waits for a reading.
    void runOnCopy(CopyTask task) const;
    /// The greatest value of a column in index order (compareKeys), Null when no row holds
    /// one; found without reading the table when the opening found it. Throws DbError when
    /// there is no such table or column.
    Value greatestValue(const QString& table, const QString& column) const;

    /// The whole table, in file order; throws when it is absent.
    std::shared_ptr<Recordset> openTable(const QString& table, Recordset::Kind kind) const;
    /// A query text in the Jet dialect; the result set stands on its first row.
    std::shared_ptr<Recordset> openQuery(const QString& jetSql) const;
    /// Runs a query text in the Jet dialect, handing each row to `sink` and keeping none
    /// (for exports of whole tables). Throws DbError as openQuery does.
    void runQuery(const QString& jetSql, ResultSink& sink) const;

    struct Impl;

private:
    friend class DatabaseOpening;
    friend struct Impl; // makes the copies runOnCopy hands to its tasks
    explicit Database(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

/// A partial opening under way (Database::startOpeningPartly).
class DatabaseOpening {
public:
    ~DatabaseOpening();
    DatabaseOpening(const DatabaseOpening&) = delete;
    DatabaseOpening& operator=(const DatabaseOpening&) = delete;

    QString path() const { return m_path; } ///< as resolved
    /// Waits for the reading and gives the database; throws DbError as openPartly does.
    /// Once only.
    std::shared_ptr<Database> finish();

private:
    friend class Database;
    DatabaseOpening() = default;

    QString m_path;
    std::unique_ptr<Database::Impl> m_impl;
    std::unique_ptr<StartedRead> m_read;
    std::exception_ptr m_failure;
};

} // namespace qrx
