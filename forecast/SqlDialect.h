#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qrx {

/// A query that only picks plain columns of one table's rows: SQLite need only choose and
/// order the rows (their rowids); the values can come from the table as loaded.
struct RowProjection {
    QString table;       ///< as the query names it
    QStringList columns; ///< as the query names them, in order; empty for `*`
    QString rowidSql;    ///< SQLite text giving the rowids of the result rows, in order
};

/// A query text of the Jet dialect rewritten for SQLite, or the reason it can't be.
struct TranslatedQuery {
    QString sql;   ///< empty when error is set
    QString error; ///< why the query is not supported
    std::optional<RowProjection> projection;
};

/// A name quoted for SQLite, whatever it holds (quotes, brackets, blanks, any letters).
QString quotedSqlName(const QString& name);

/// The name SQLite knows one of the file's tables by, quoted, for the name a query gives
/// it (in any case); nothing when the file has no such table.
using SqlTableNames = std::function<std::optional<QString>(const QString& table)>;

/// Rewrites only what SQLite reads differently:
/// - every table a query names (after FROM, JOIN or IN, and in a list of tables) becomes
///   the name SQLite knows it by (`tables`), under the query's own name as its alias, so
///   that the file's names never meet SQLite's (`sqlite_master`, `sqlite_stat1`) and a
///   query reaches no table but the file's; a name the file has no table for is refused;
/// - `Select [Distinct] TOP n ...` becomes `... LIMIT n` (TOP n PERCENT is refused);
/// - `DistinctRow` is dropped (on one table it changes nothing);
/// - a simple query on one table (no grouping, aggregates, joins or DISTINCT) gets the row's
///   place in the file as its last sort key, so that rows with equal sort keys, or a query
///   without ORDER BY, come in file order as Jet returns them. The tables must therefore be
///   loaded with rowid following file order.
/// Only a SELECT is taken; everything else in it is passed on as written, and SQLite's own
/// errors report the rest.
TranslatedQuery translateJetSql(const QString& jetSql, const SqlTableNames& tables);

} // namespace qrx
