/*
 * Turns a stored table, which is held column by column, into one row-by-row copy on first request
 * and shares that copy with later callers.
 */
#include "forecast/TableRows.h"

namespace qrx {

std::shared_ptr<const ResultData> TableRows::copy() const {
    // If building throws, the flag stays unset and the next call tries again.
    std::call_once(m_copied, [this] {
        auto data = std::make_shared<ResultData>();
        for (int c = 0; c < columnCount(); ++c) {
            data->columnNames << columnName(c);
            data->columnKinds.push_back(columnKind(c));
        }
        data->rows.resize(m_table.rowCount);
        for (std::size_t r = 0; r < m_table.rowCount; ++r) {
            data->rows[r].reserve(m_table.columns.size());
            for (const StoredColumn& c : m_table.columns)
                data->rows[r].push_back(c.value(r));
        }
        m_copy = std::move(data);
    });
    return m_copy;
}

} // namespace qrx
