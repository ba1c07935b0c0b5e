#pragma once

#include "forecast/Database.h"
#include "forecast/JetSnapshot.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace qrx {

/// An in-memory SQLite copy of a Jet snapshot, on one connection. Each column is declared
/// with a type that names its Jet kind, so that query results come back as the same
/// Value kinds. Rows are inserted in file order, so rowid is the place in the file.
/// After loading, the connection only reads: statements other than SELECT are refused.
/// Not thread-safe; use from one thread at a time.
class SqliteStore {
public:
    /// Loads every table and creates an SQLite index for each index of the file.
    /// Throws DbError naming the file and the table when a table can't be loaded.
    explicit SqliteStore(const JetSnapshot& snapshot);
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    /// Runs one SELECT statement; on failure returns false with SQLite's reason.
    bool select(const QString& sql, ResultData* result, QString* reason) const;
    /// Runs a SELECT whose one column is a rowid; gives the rowids in result order.
    bool selectRowids(const QString& sql, std::vector<qint64>* rowids, QString* reason) const;

    /// An identifier quoted for SQLite.
    static QString quoteIdentifier(const QString& name);

private:
    void loadTable(const JetSnapshot::Table& table, int tableNumber);
    void exec(const QString& sql, const QString& table);
    void lockDown();
    /// A single read-only statement, or nullptr with the reason.
    sqlite3_stmt* prepare(const QString& sql, QString* reason) const;

    QString m_path;
    sqlite3* m_db = nullptr;
};

} // namespace qrx
