#pragma once

#include "forecast/ColumnStore.h"

#include <QString>
#include <optional>

struct sqlite3;

namespace qrx {

/// Declared SQL type of a column of a Jet kind; sqlite3_column_decltype gives it back for
/// plain column results, so that they come back as the same Value kinds.
const char* declaredType(Value::Kind kind);
/// The kind a declared type stands for; Null when the result column is an expression.
Value::Kind kindOfDeclared(const char* declared);

/// The name, quoted for SQL, under which SQLite knows a stored table, for its name in the
/// file (any case); nothing when the store has no such table. It is made from the table's
/// place in the store, never from the file's name for it, so that no name in a file (say
/// `sqlite_stat1`, or one that differs from another in case only) clashes with SQLite's
/// own names or with another table's.
std::optional<QString> storedTableSqlName(const ColumnStore& store, const QString& table);

/// Makes the tables of a store readable by SQLite in place, as virtual tables under the
/// names storedTableSqlName gives: rowid is the place in the file (from 1), an equality on the
/// first key column of one of the file's indexes (or of the id/Date look-up every market window
/// makes) reads only the matching rows, in key order. Nothing is copied into SQLite. The store must
/// outlive the connection. Throws DbError naming the file and table when SQLite refuses.
void attachStoreTables(sqlite3* db, const ColumnStore& store);

} // namespace qrx
