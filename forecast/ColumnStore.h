#pragma once

#include "core/Value.h"
#include "forecast/IsolatedReader.h"
#include "forecast/JetSnapshot.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace qrx {

/// One column of a stored table: which of its values are Null, and how to read its
/// values from the table's rows. Each value takes one 8-byte slot of its row (rows lie one
/// after another, so that the cells of a row share cache lines: queries read rows of one
/// instrument, which lie scattered through the file). Text is held once per distinct value
/// (forecast tables repeat their few signs and names on every row), a slot naming it by
/// number.
class StoredColumn {
public:
    StoredColumn(Value::Kind kind, std::size_t index) : m_kind(kind), m_index(index) {}

    Value::Kind kind() const { return m_kind; }
    bool isNull(std::size_t row) const { return (m_nulls[row / 64] >> (row % 64)) & 1u; }

    std::int64_t integer(std::size_t row) const { ///< Integer, Currency
        return static_cast<std::int64_t>(slot(row));
    }
    double real(std::size_t row) const {
        return std::bit_cast<double>(slot(row));
    } ///< Double, DateTime
    float single(std::size_t row) const {
        return std::bit_cast<float>(static_cast<std::uint32_t>(slot(row)));
    }
    bool boolean(std::size_t row) const { return slot(row) != 0; }
    const QString& text(std::size_t row) const { return m_texts[std::size_t(slot(row))]; }
    const QByteArray& utf8(std::size_t row) const { return m_utf8[std::size_t(slot(row))]; }

    /// The value as a Value of the column's kind (Null where Null).
    Value value(std::size_t row) const;
    /// The number SQLite sees for a non-Null cell of a number or date column: Currency as
    /// its amount, a date as its day count, a Boolean as 1 or 0.
    double number(std::size_t row) const {
        switch (m_kind) {
        case Value::Kind::Integer:
            return double(integer(row));
        case Value::Kind::Double:
        case Value::Kind::DateTime:
            return real(row);
        case Value::Kind::Single:
            return double(single(row));
        case Value::Kind::Boolean:
            return boolean(row) ? 1.0 : 0.0;
        case Value::Kind::Currency:
            return Currency{integer(row)}.toDouble();
        default:
            return 0;
        }
    }

    /// The slot a value takes; false when the value can't be held as the column's kind.
    bool encode(const Value& value, std::size_t row, std::uint64_t* slot);
    /// Rows are held in blocks of at most this many, so that a growing table copies only
    /// the block that fills.
    static constexpr std::size_t kBlockRows = 1024;
    using Blocks = std::vector<std::unique_ptr<std::uint64_t[]>>;

    /// Reads from the table's blocks of rows from here on; frees what only appending needed.
    void finish(const Blocks* blocks, std::size_t width);

private:
    std::uint64_t slot(std::size_t row) const {
        return (*m_blocks)[row / kBlockRows][(row % kBlockRows) * m_width + m_index];
    }
    std::uint32_t textId(const QString& text);

    Value::Kind m_kind;
    std::size_t m_index; ///< the column's place in a row
    const Blocks* m_blocks = nullptr;
    std::size_t m_width = 0;
    std::vector<std::uint64_t> m_nulls; ///< one bit per row, set for Null
    std::vector<QString> m_texts;       ///< distinct texts, by number
    std::vector<QByteArray> m_utf8;     ///< the same texts in UTF-8, as SQLite reads them
    std::unique_ptr<QHash<QString, std::uint32_t>> m_textNumbers; ///< while appending
};

/// One table of the file: what it is (name, columns, indexes) and its rows, in file order.
struct StoredTable {
    JetSnapshot::Table header; ///< without rows
    std::size_t rowCount = 0;
    std::vector<StoredColumn> columns;
    StoredColumn::Blocks blocks; ///< rowCount rows of one slot per column, in blocks

    /// Index of a column by name in any case, or -1.
    int columnIndex(const QString& name) const;
    Value value(std::size_t row, std::size_t column) const { return columns[column].value(row); }
};

/// The decoded content of a Jet file, each value held once in a compact typed form.
/// Read-only once built, so that a table may be shared by stores that threads of their own
/// read at the same time (Database::runOnCopy).
struct ColumnStore {
    QString path;
    int jetVersion = 3;
    std::vector<std::shared_ptr<const StoredTable>> tables; ///< user tables in catalog order

    const StoredTable* find(const QString& name) const;
};

/// Fills a ColumnStore table by table as a snapshot stream arrives, so that no row is
/// held as Values longer than it takes to store it. Throws DbError naming the file, table
/// and column when a value does not fit its column's kind.
class ColumnStoreBuilder : public SnapshotSink {
public:
    explicit ColumnStoreBuilder(const QString& path);
    void setJetVersion(int version) override;
    void beginTable(const JetSnapshot::Table& header) override;
    void addRow(std::vector<Value>&& row) override;
    void endTable() override;
    std::unique_ptr<ColumnStore> take() { return std::move(m_store); }

private:
    static constexpr std::size_t kFirstBlockRows = 1;
    /// Makes room for the next row: a new block, or the newest block doubled.
    void growBlock(std::size_t rowsInBlock);

    std::unique_ptr<ColumnStore> m_store;
    StoredTable* m_table = nullptr;
    std::size_t m_blockRows = 0; ///< rows the newest block has room for
};

/// A whole snapshot put into a store (tests and tools that build snapshots in memory).
std::unique_ptr<ColumnStore> storeOf(const JetSnapshot& snapshot);

} // namespace qrx
