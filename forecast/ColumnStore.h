#pragma once

#include "core/Value.h"
#include "forecast/IsolatedReader.h"
#include "forecast/JetSnapshot.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace qrx {

/// One column of a stored table: its values in a typed vector of the column's kind, and
/// which of them are Null. Text is held once per distinct value (forecast tables repeat
/// their few signs and names on every row), each row naming its text by number.
class StoredColumn {
public:
    explicit StoredColumn(Value::Kind kind) : m_kind(kind) {}

    Value::Kind kind() const { return m_kind; }
    std::size_t size() const { return m_size; }
    bool isNull(std::size_t row) const { return (m_nulls[row / 64] >> (row % 64)) & 1u; }

    std::int64_t integer(std::size_t row) const { return m_integers[row]; } ///< Integer, Currency
    double real(std::size_t row) const { return m_reals[row]; }             ///< Double, DateTime
    float single(std::size_t row) const { return m_singles[row]; }
    bool boolean(std::size_t row) const { return m_booleans[row] != 0; }
    const QString& text(std::size_t row) const { return m_texts[m_textIds[row]]; }
    const QByteArray& utf8(std::size_t row) const { return m_utf8[m_textIds[row]]; }

    /// The value as a Value of the column's kind (Null where Null).
    Value value(std::size_t row) const;
    /// The number SQLite sees for a non-Null cell of a number or date column: Currency as
    /// its amount, a date as its day count, a Boolean as 1 or 0.
    double number(std::size_t row) const;

    /// Appends a value; returns false when the value can't be held as the column's kind.
    bool append(const Value& value);
    /// Frees what only appending needed.
    void finish();

private:
    void appendNull();
    std::uint32_t textId(const QString& text);

    Value::Kind m_kind;
    std::size_t m_size = 0;
    std::vector<std::uint64_t> m_nulls; ///< one bit per row, set for Null
    std::vector<std::int64_t> m_integers;
    std::vector<double> m_reals;
    std::vector<float> m_singles;
    std::vector<std::uint8_t> m_booleans;
    std::vector<std::uint32_t> m_textIds;
    std::vector<QString> m_texts;   ///< distinct texts, by number
    std::vector<QByteArray> m_utf8; ///< the same texts in UTF-8, as SQLite reads them
    std::unique_ptr<QHash<QString, std::uint32_t>> m_textNumbers; ///< while appending
};

/// One table of the file: what it is (name, columns, indexes) and its rows, column by
/// column, in file order.
struct StoredTable {
    JetSnapshot::Table header; ///< without rows
    std::size_t rowCount = 0;
    std::vector<StoredColumn> columns;

    /// Index of a column by name in any case, or -1.
    int columnIndex(const QString& name) const;
    Value value(std::size_t row, std::size_t column) const { return columns[column].value(row); }
};

/// The decoded content of a Jet file, each value held once in a compact typed form.
/// Read-only once built.
struct ColumnStore {
    QString path;
    int jetVersion = 3;
    std::vector<std::unique_ptr<StoredTable>> tables; ///< user tables in catalog order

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
    std::unique_ptr<ColumnStore> m_store;
    StoredTable* m_table = nullptr;
};

/// A whole snapshot put into a store (tests and tools that build snapshots in memory).
std::unique_ptr<ColumnStore> storeOf(const JetSnapshot& snapshot);

} // namespace qrx
