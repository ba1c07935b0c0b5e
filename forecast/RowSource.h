#pragma once

#include "core/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qrx {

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

} // namespace qrx
