#pragma once

#include <QString>
#include <QStringList>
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

/// Rewrites only what SQLite reads differently:
/// - `Select [Distinct] TOP n ...` becomes `... LIMIT n` (TOP n PERCENT is refused);
/// - `DistinctRow` is dropped (on one table it changes nothing);
/// - a simple query on one table (no grouping, aggregates, joins or DISTINCT) gets the row's
///   place in the file as its last sort key, so that rows with equal sort keys, or a query
///   without ORDER BY, come in file order as Jet returns them. The tables must therefore be
///   loaded with rowid following file order.
/// Everything else is passed on as written; SQLite's own errors report the rest.
TranslatedQuery translateJetSql(const QString& jetSql);

} // namespace qrx
