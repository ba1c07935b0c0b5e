#pragma once

#include "core/DbError.h"
#include "core/Value.h"
#include "forecast/ReadRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qrx {

class Database;
class DatabaseOpening;
class StartedRead;

/// The rows a result set moves over: a query's result, or a table where it is stored.
/// Never changes once made.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0; ///< as the query or table names it
    virtual Value::Kind columnKind(int column) const = 0;
    virtual int rowCount() const = 0;
    virtual Value value(int row, int column) const = 0;

    /// Index of a column by name in any case, or -1.
    int columnIndex(const QString& name) const;
};

/// The rows of one query, read whole when the result set opens; for a table, a copy made
/// on request (Recordset::data). Shared between a result set and any grid model that
/// shows it.
struct ResultData : RowSource {
    QStringList columnNames;              ///< as the query or table names them
    std::vector<Value::Kind> columnKinds; ///< the stored type of each column
    std::vector<std::vector<Value>> rows;

    /// Index of a column by name in any case, or -1.
    int columnIndex(const QString& name) const { return RowSource::columnIndex(name); }

    int columnCount() const override { return int(columnNames.size()); }
    QString columnName(int column) const override { return columnNames[column]; }
    Value::Kind columnKind(int column) const override { return columnKinds[std::size_t(column)]; }
    int rowCount() const override { return int(rows.size()); }
    Value value(int row, int column) const override {
        return rows[std::size_t(row)][std::size_t(column)];
    }
};

/// Receives the rows of a query as they are found, without their being kept.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    /// Column names, and the kind each plain column is stored as (Null for an expression,
    /// whose values have the kinds they come out as).
    virtual void begin(const QStringList& columnNames, const std::vector<Value::Kind>& kinds) = 0;
    virtual void addRow(const std::vector<Value>& row) = 0;
};

/// A result set on a table or a query, with a current row. All calls on the
/// user-interface thread. Every failing call throws DbError.
class Recordset {
public:
    enum class Kind { Dynaset, Table };

    Recordset(std::shared_ptr<const Database> database, std::shared_ptr<const RowSource> rows,
              Kind kind, QString sourceName);

    Kind kind() const { return m_kind; }
    QString sourceName() const { return m_sourceName; } ///< table name or query text
    std::shared_ptr<const Database> database() const { return m_database; }
    /// The rows, where they are held: for a table, the stored table itself.
    std::shared_ptr<const RowSource> rows() const { return m_rows; }
    /// The rows as plain values; for a table, a copy made on the first call and shared
    /// by every result set on the table. Prefer rows() where it serves.
    std::shared_ptr<const ResultData> data() const;

    void moveFirst();
    void moveLast();
    void moveNext(); ///< from the last row leaves no current row, without error
    void movePrevious();
    bool eof() const;
    bool bof() const;
    bool hasCurrentRow() const;
    int position() const { return m_row; } ///< index of the current row; may be -1 or size()

    /// Rows visited so far: all of them once moveLast has run.
    int recordCount() const;

    /// Column value of the current row by name in any case. Throws when there is no
    /// current row or no such column.
    Value value(const QString& column) const;
    Value value(int column) const;

    /// Table result sets: make a named index of the table current; later seeks use it.
    void setIndex(const QString& indexName);
    QString index() const { return m_indexName; }
    /// Seek "=" on the current index: the current row becomes the first whose key
    /// equals the key; without a match there is no current row and noMatch() is true.
    void seek(const QString& comparison, qint64 key);
    bool noMatch() const { return m_noMatch; }

    void close();
    bool isOpen() const { return m_open; }

    /// Called after every change of the current row, the program's own moves included.
    void setRepositionListener(std::function<void()> listener);
    /// Further listeners, for result sets shared between data sources; the id returned
    /// removes the listener again.
    int addRepositionListener(std::function<void()> listener);
    void removeRepositionListener(int id);

private:
    void moveTo(int row);
    void requireOpen() const;
    void requireCurrentRow(int column) const; ///< names the column when it fails
    int rowAt(int position) const; ///< row of the data at a position in the current order
    int size() const { return m_rows->rowCount(); }
    [[noreturn]] void fail(const QString& what) const;

    std::shared_ptr<const Database> m_database;
    std::shared_ptr<const RowSource> m_rows;
    // Charts and grids read one column row after row: the last name found is kept.
    mutable QString m_lastColumnName;
    mutable int m_lastColumnIndex = -1;
    Kind m_kind;
    QString m_sourceName;
    int m_row = 0;
    int m_visited = 0;
    bool m_open = true;
    bool m_noMatch = false;
    QString m_indexName;
    std::vector<int> m_indexOrder; ///< row numbers in the current index's key order
    std::vector<int> m_indexColumns;
    std::function<void()> m_onReposition;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListenerId = 1;
};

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

    /// As open(), but shares one loaded copy per file while the file is unchanged on disk.
    static std::shared_ptr<Database> openShared(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString path() const;
    QStringList tableNames() const;                      ///< user tables, as named in the file
    QStringList columnNames(const QString& table) const; ///< throws when the table is absent
    std::vector<IndexInfo> indexes(const QString& table) const;

    /// Whether every table's rows are read (always, but after openPartly).
    bool allTablesRead() const;
    /// Reads the tables not read yet; throws DbError naming the file when it can't.
    void readAllTables() const;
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

/// The engine's default workspace: a place to open databases.
class Workspace {
public:
    static Workspace& defaultWorkspace();
    /// The exclusive and read-only flags and the connect string are accepted as the
    /// engine takes them, but the file is always opened read-only.
    std::shared_ptr<Database> openDatabase(const QString& path, bool exclusive = false,
                                           bool readOnly = false,
                                           const QString& connect = QString());
};

} // namespace qrx
