#pragma once

#include "forecast/ColumnStore.h"
#include "forecast/Database.h"
#include "forecast/SqlDialect.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace qrx {

/// An SQLite connection that reads the tables of a column store in place (as virtual
/// tables, see StoreTableModule.h), under names of its own: a query reaches them by the
/// names sqlTableNames() gives (translateJetSql does that). Each column is declared with a type
/// that names its Jet kind, so that query results come back as the same Value kinds; rowid is the
/// place in the file. The connection only reads: statements other than SELECT are refused. Not
/// thread-safe; use from one thread at a time.
class SqliteStore {
public:
    /// Throws DbError naming the file and the table when a table can't be attached. The
    /// store must outlive this.
    explicit SqliteStore(const ColumnStore& store);
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    /// Runs one SELECT statement, handing its rows to `sink` as they come; on failure
    /// returns false with SQLite's reason (the sink may have had some rows by then).
    bool select(const QString& sql, ResultSink& sink, QString* reason) const;
    /// Runs a SELECT whose one column is a rowid; gives the rowids in result order.
    bool selectRowids(const QString& sql, std::vector<qint64>* rowids, QString* reason) const;

    /// The names SQLite knows the store's tables by, for translateJetSql.
    SqlTableNames sqlTableNames() const;

private:
    void exec(const QString& sql, const QString& table);
    void lockDown();
    /// A single read-only statement, or nullptr with the reason.
    sqlite3_stmt* prepare(const QString& sql, QString* reason) const;

    const ColumnStore& m_store;
    QString m_path;
    sqlite3* m_db = nullptr;
};

} // namespace qrx
