#include "forecast/ColumnStore.h"

#include "core/DbError.h"

#include <cmath>

namespace qrx {

// ---- StoredColumn ----------------------------------------------------------------------

Value StoredColumn::value(std::size_t row) const {
    if (isNull(row))
        return Value::null();
    switch (m_kind) {
    case Value::Kind::Boolean:
        return Value::boolean(boolean(row));
    case Value::Kind::Integer:
        return Value::integer(m_integers[row]);
    case Value::Kind::Double:
        return Value::real(m_reals[row]);
    case Value::Kind::Single:
        return Value::single(m_singles[row]);
    case Value::Kind::Currency:
        return Value::currency(Currency{m_integers[row]});
    case Value::Kind::DateTime:
        return Value::dateTime(JetDateTime{m_reals[row]});
    case Value::Kind::Text:
        return Value::text(text(row));
    case Value::Kind::Null:
        break;
    }
    return Value::null();
}

double StoredColumn::number(std::size_t row) const {
    switch (m_kind) {
    case Value::Kind::Boolean:
        return boolean(row) ? 1.0 : 0.0;
    case Value::Kind::Integer:
        return double(m_integers[row]);
    case Value::Kind::Double:
    case Value::Kind::DateTime:
        return m_reals[row];
    case Value::Kind::Single:
        return double(m_singles[row]);
    case Value::Kind::Currency:
        return Currency{m_integers[row]}.toDouble();
    case Value::Kind::Text:
    case Value::Kind::Null:
        break;
    }
    return 0;
}

void StoredColumn::appendNull() {
    if (m_size % 64 == 0)
        m_nulls.push_back(0);
    m_nulls.back() |= std::uint64_t(1) << (m_size % 64);
    // Every typed vector keeps one slot per row, so that a row's place is its index.
    switch (m_kind) {
    case Value::Kind::Boolean:
        m_booleans.push_back(0);
        break;
    case Value::Kind::Integer:
    case Value::Kind::Currency:
        m_integers.push_back(0);
        break;
    case Value::Kind::Double:
    case Value::Kind::DateTime:
        m_reals.push_back(0);
        break;
    case Value::Kind::Single:
        m_singles.push_back(0);
        break;
    case Value::Kind::Text:
        m_textIds.push_back(textId(QString()));
        break;
    case Value::Kind::Null:
        break;
    }
    ++m_size;
}

std::uint32_t StoredColumn::textId(const QString& text) {
    if (!m_textNumbers)
        m_textNumbers = std::make_unique<QHash<QString, std::uint32_t>>();
    const auto found = m_textNumbers->constFind(text);
    if (found != m_textNumbers->constEnd())
        return found.value();
    const auto id = std::uint32_t(m_texts.size());
    m_texts.push_back(text);
    m_utf8.push_back(text.toUtf8());
    m_textNumbers->insert(text, id);
    return id;
}

bool StoredColumn::append(const Value& value) {
    if (value.isNull() || m_kind == Value::Kind::Null) { // unread kinds hold only Null
        appendNull();
        return true;
    }
    const Value::Kind given = value.kind();
    switch (m_kind) {
    case Value::Kind::Boolean:
        if (!value.isNumeric())
            return false;
        m_booleans.push_back(value.toDouble() != 0 ? 1 : 0);
        break;
    case Value::Kind::Integer:
        if (given != Value::Kind::Integer && given != Value::Kind::Boolean)
            return false;
        m_integers.push_back(given == Value::Kind::Integer ? value.toInteger()
                                                           : std::int64_t(value.toDouble()));
        break;
    case Value::Kind::Currency:
        if (given == Value::Kind::Currency)
            m_integers.push_back(value.toCurrency().tenThousandths);
        else if (value.isNumeric())
            m_integers.push_back(std::llround(value.toDouble() * 10000.0));
        else
            return false;
        break;
    case Value::Kind::Double:
        if (!value.isNumeric())
            return false;
        m_reals.push_back(value.toDouble());
        break;
    case Value::Kind::Single:
        if (!value.isNumeric())
            return false;
        m_singles.push_back(static_cast<float>(value.toDouble())); // a Single's exactly
        break;
    case Value::Kind::DateTime:
        if (given != Value::Kind::DateTime && !value.isNumeric())
            return false;
        m_reals.push_back(value.toDouble());
        break;
    case Value::Kind::Text:
        if (given != Value::Kind::Text)
            return false;
        m_textIds.push_back(textId(value.toText()));
        break;
    case Value::Kind::Null:
        break;
    }
    if (m_size % 64 == 0)
        m_nulls.push_back(0);
    ++m_size;
    return true;
}

void StoredColumn::finish() {
    m_textNumbers.reset();
    m_nulls.shrink_to_fit();
    m_integers.shrink_to_fit();
    m_reals.shrink_to_fit();
    m_singles.shrink_to_fit();
    m_booleans.shrink_to_fit();
    m_textIds.shrink_to_fit();
    m_texts.shrink_to_fit();
    m_utf8.shrink_to_fit();
}

// ---- StoredTable, ColumnStore ----------------------------------------------------------

int StoredTable::columnIndex(const QString& name) const {
    for (std::size_t c = 0; c < header.columns.size(); ++c)
        if (header.columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

const StoredTable* ColumnStore::find(const QString& name) const {
    for (const auto& t : tables)
        if (t->header.name.compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

// ---- ColumnStoreBuilder ----------------------------------------------------------------

ColumnStoreBuilder::ColumnStoreBuilder(const QString& path)
    : m_store(std::make_unique<ColumnStore>()) {
    m_store->path = path;
}

void ColumnStoreBuilder::setJetVersion(int version) {
    m_store->jetVersion = version;
}

void ColumnStoreBuilder::beginTable(const JetSnapshot::Table& header) {
    auto table = std::make_unique<StoredTable>();
    table->header.name = header.name;
    table->header.columns = header.columns;
    table->header.indexes = header.indexes;
    for (const auto& c : header.columns)
        table->columns.emplace_back(c.kind);
    m_table = table.get();
    m_store->tables.push_back(std::move(table));
}

void ColumnStoreBuilder::addRow(std::vector<Value>&& row) {
    auto& columns = m_table->columns;
    if (row.size() != columns.size())
        throw DbError(QStringLiteral("The database file \"%1\" is damaged: table \"%2\": a row "
                                     "has %3 values for %4 columns.")
                          .arg(m_store->path, m_table->header.name)
                          .arg(row.size())
                          .arg(columns.size()));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].append(row[c]))
            throw DbError(
                QStringLiteral("The database file \"%1\" is damaged: table \"%2\": "
                               "column \"%3\" holds a value of another type.")
                    .arg(m_store->path, m_table->header.name, m_table->header.columns[c].name));
    }
    ++m_table->rowCount;
}

void ColumnStoreBuilder::endTable() {
    for (auto& c : m_table->columns)
        c.finish();
    m_table = nullptr;
}

std::unique_ptr<ColumnStore> storeOf(const JetSnapshot& snapshot) {
    ColumnStoreBuilder builder(snapshot.path);
    builder.setJetVersion(snapshot.jetVersion);
    for (const auto& table : snapshot.tables) {
        builder.beginTable(table);
        for (const auto& row : table.rows)
            builder.addRow(std::vector<Value>(row));
        builder.endTable();
    }
    return builder.take();
}

} // namespace qrx
