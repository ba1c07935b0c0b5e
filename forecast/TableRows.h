/*
 * Presents a stored table as a RowSource by reading cells in place, with a full copy built on
 * demand for callers that need plain values.
 */
#pragma once

#include "forecast/ColumnStore.h"
#include "forecast/RowSource.h"

#include <memory>
#include <mutex>

namespace qrx {

/// A stored table's rows, read where they are held.
class TableRows : public RowSource {
public:
    // Keeps a reference, so the table must outlive this object.
    explicit TableRows(const StoredTable& table) : m_table(table) {}

    int columnCount() const override { return int(m_table.columns.size()); }
    QString columnName(int column) const override {
        return m_table.header.columns[std::size_t(column)].name;
    }
    Value::Kind columnKind(int column) const override {
        return m_table.header.columns[std::size_t(column)].kind;
    }
    // The row count must fit in an int.
    int rowCount() const override { return int(m_table.rowCount); }
    Value value(int row, int column) const override {
        return m_table.value(std::size_t(row), std::size_t(column));
    }

    /// The rows as plain values, made once.
    std::shared_ptr<const ResultData> copy() const;

private:
    const StoredTable& m_table;
    // Mutable because the const copy() fills m_copy once, even when several threads ask together.
    mutable std::once_flag m_copied;
    mutable std::shared_ptr<const ResultData> m_copy;
};

} // namespace qrx
