/*
 * Puts a table's row numbers in the order of its key columns, so that a first key can be found by
 * binary search and its rows read in key order. keyOrdersOf only picks the key lists; rowsOf sorts
 * a list when it is first asked for and keeps the result. Lists of number keys take a radix sort,
 * lists with a text key a comparison sort. Both must agree: Null and NaN cells first, equal rows
 * in file order.
 */
#include "forecast/StoredKeyOrder.h"

#include "core/KeyOrder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qrx {

namespace {

/// A stored cell as compareKeyCells reads it.
class StoredKeyCell {
public:
    StoredKeyCell(const StoredColumn& column, std::size_t row) : m_column(column), m_row(row) {}

    bool isNull() const { return readsAsNull(m_column, m_row); }
    bool isText() const { return m_column.kind() == Value::Kind::Text; }
    const QString& text() const { return m_column.text(m_row); }
    std::uint64_t bits() const {
        // These kinds skip the double, in which large integers fall together: 9007199254740993
        // would read as 9007199254740992.
        if (m_column.kind() == Value::Kind::Integer || m_column.kind() == Value::Kind::Currency)
            return sortableBits(m_column.integer(m_row));
        return sortableBits(m_column.number(m_row));
    }

private:
    const StoredColumn& m_column;
    std::size_t m_row;
};

void sortByCells(const StoredTable& table, StoredKeyOrder& order) {
    // Stable, so rows equal in all keys stay in file order, which is how rowsOf fills them in.
    std::stable_sort(order.rows.begin(), order.rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const int k : order.keys) {
            const int cmp = compareKeys(table.columns[std::size_t(k)], a, b);
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
}

/// Sorts rows by their bits, byte by byte from the lowest; rows with equal bits keep their
/// order.
void sortStablyByBits(std::vector<std::uint32_t>& rows, const std::vector<std::uint64_t>& bits,
                      std::vector<std::uint32_t>& scratch) {
    for (int shift = 0; shift < 64; shift += 8) {
        // Byte b is counted at b + 1, so that the sums below turn start[b] into the first place
        // for b. For bytes 2, 0, 2 the row with 0 goes to place 0 and those with 2 to places 1 and
        // 2, in the order they had.
        std::array<std::size_t, 257> start{};
        for (const std::uint32_t r : rows)
            ++start[((bits[r] >> shift) & 0xff) + 1];
        if (std::find(start.begin(), start.end(), rows.size()) != start.end())
            continue; // every row has the same byte here
        for (std::size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        for (const std::uint32_t r : rows)
            scratch[start[(bits[r] >> shift) & 0xff]++] = r;
        // scratch must be as long as rows, since the two trade places after each pass.
        rows.swap(scratch);
    }
}

/// The order of sortByCells, from each key cell's Null test and sortable bits read once: a
/// radix sort, stable, by the last key first and the first key last, each key's Null cells
/// then moved ahead.
void sortByNumberKeys(const StoredTable& table, StoredKeyOrder& order) {
    const std::size_t rowCount = order.rows.size();
    std::vector<std::uint64_t> bits(rowCount);
    std::vector<bool> isNull(rowCount);
    std::vector<std::uint32_t> scratch(rowCount);
    // A later pass outranks an earlier one: with keys id, Date the rows are sorted by Date, then
    // by id, and rows of equal id stay in Date order.
    for (auto key = order.keys.rbegin(); key != order.keys.rend(); ++key) {
        const StoredColumn& column = table.columns[std::size_t(*key)];
        bool anyNull = false;
        for (std::size_t r = 0; r < rowCount; ++r) {
            const StoredKeyCell cell(column, r);
            isNull[r] = cell.isNull();
            anyNull = anyNull || isNull[r];
            // bits and isNull are indexed by row number, not by place in the order. The 0 only
            // keeps Null cells in their order among themselves; the partition below separates them
            // from real values with the same bits.
            bits[r] = isNull[r] ? 0 : cell.bits();
        }
        sortStablyByBits(order.rows, bits, scratch);
        if (anyNull) // Null cells first, each side in the order it has
            std::stable_partition(order.rows.begin(), order.rows.end(),
                                  [&](std::uint32_t r) { return bool(isNull[r]); });
    }
}

} // namespace

bool isNumberKind(Value::Kind kind) {
    return kind != Value::Kind::Text && kind != Value::Kind::Null;
}

bool readsAsNull(const StoredColumn& column, std::size_t row) {
    if (column.isNull(row))
        return true;
    // NaN compares false with every number and would break the sort and the binary search. SQLite
    // also turns a NaN result into NULL.
    if (column.kind() == Value::Kind::Double || column.kind() == Value::Kind::DateTime)
        return std::isnan(column.real(row));
    if (column.kind() == Value::Kind::Single)
        return std::isnan(column.single(row));
    return false;
}

int compareKeys(const StoredColumn& column, std::size_t a, std::size_t b) {
    return compareKeyCells(StoredKeyCell(column, a), StoredKeyCell(column, b));
}

bool haveSameKeys(const StoredTable& table, const std::vector<int>& keys, std::uint32_t a,
                  std::uint32_t b) {
    // The backward walk finds its groups with this test, so it must use the same comparison as the
    // sort.
    for (const int k : keys)
        if (compareKeys(table.columns[std::size_t(k)], a, b) != 0)
            return false;
    return true;
}

const std::vector<std::uint32_t>& StoredKeyOrder::rowsOf(const StoredTable& table) {
    // Sorted once: later changes to the table would not be seen. Callers hold pointers into rows,
    // which stay good because it is not filled again.
    if (m_sorted)
        return rows;
    rows.resize(table.rowCount);
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = std::uint32_t(r);
    const bool numbersOnly = std::all_of(keys.begin(), keys.end(), [&](int k) {
        return isNumberKind(table.columns[std::size_t(k)].kind());
    });
    if (numbersOnly)
        sortByNumberKeys(table, *this);
    else
        sortByCells(table, *this);
    m_sorted = true;
    return rows;
}

std::vector<StoredKeyOrder> keyOrdersOf(const StoredTable& table) {
    std::vector<StoredKeyOrder> orders;
    auto add = [&](const QStringList& names) {
        StoredKeyOrder order;
        for (const QString& name : names) {
            const int c = table.columnIndex(name);
            // A list naming a column the table lacks is dropped whole, not shortened.
            if (c < 0)
                return;
            order.keys.push_back(c);
        }
        // The look-up searches the first key as a number, so that key can't be text. Later keys
        // may be.
        if (order.keys.empty() ||
            !isNumberKind(table.columns[std::size_t(order.keys.front())].kind()))
            return;
        // Only the same columns in the same order count as known; id alone and id, Date are both
        // kept.
        for (const StoredKeyOrder& known : orders)
            if (known.keys == order.keys)
                return;
        orders.push_back(std::move(order));
    };
    // A list's place in the result is the number the query plan refers to it by, and earlier lists
    // win when two serve a query equally well.
    add({QStringLiteral("id"), QStringLiteral("Date")});
    for (const auto& index : table.header.indexes)
        add(index.columns);
    return orders;
}

} // namespace qrx
