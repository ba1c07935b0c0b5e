#pragma once

#include "forecast/ColumnStore.h"

#include <cstdint>
#include <vector>

namespace qrx {

/// Whether a kind is ordered as a number (core/KeyOrder.h): all but Text and Null.
bool isNumberKind(Value::Kind kind);
/// Whether a stored cell reads as Null in SQLite, which turns a NaN into Null.
bool readsAsNull(const StoredColumn& column, std::size_t row);
/// The key order (core/KeyOrder.h) of two rows' cells in one column.
int compareKeys(const StoredColumn& column, std::size_t a, std::size_t b);
/// Whether two rows hold equal keys in every one of the key columns.
bool haveSameKeys(const StoredTable& table, const std::vector<int>& keys, std::uint32_t a,
                  std::uint32_t b);

/// Rows of a stored table in the key order of some of its columns, then of their place in
/// the file: the order SQLite itself gives an ORDER BY on those columns and rowid.
struct StoredKeyOrder {
    std::vector<int> keys;           ///< column numbers, the first key first
    std::vector<std::uint32_t> rows; ///< sorted on first use

    /// The table's rows in this order, sorted the first time they are asked for. Keys of
    /// number columns only are sorted by a radix sort over each cell read once.
    const std::vector<std::uint32_t>& rowsOf(const StoredTable& table);

private:
    bool m_sorted = false;
};

/// The orders an equality look-up can use: each index of the file whose first key is a
/// number column, and the (id, Date) look-up of the market windows.
std::vector<StoredKeyOrder> keyOrdersOf(const StoredTable& table);

} // namespace qrx
