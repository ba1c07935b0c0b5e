#include "forecast/ColumnStore.h"

#include "core/DbError.h"

#include <algorithm>
#include <cmath>
#include <sys/mman.h>

namespace qrx {

// ---- StoredColumn ----------------------------------------------------------------------

Value StoredColumn::value(std::size_t row) const {
    // Tested first because a Null's slot holds 0, which would otherwise read as 0, false or the
    // text numbered 0.
    if (isNull(row))
        return Value::null();
    switch (m_kind) {
    case Value::Kind::Boolean:
        return Value::boolean(boolean(row));
    case Value::Kind::Integer:
        return Value::integer(integer(row));
    case Value::Kind::Double:
        return Value::real(real(row));
    case Value::Kind::Single:
        return Value::single(single(row));
    case Value::Kind::Currency:
        return Value::currency(Currency{integer(row)});
    case Value::Kind::DateTime:
        return Value::dateTime(JetDateTime{real(row)});
    case Value::Kind::Text:
        return Value::text(text(row));
    case Value::Kind::Null:
        break;
    }
    return Value::null();
}

// Gives each distinct text the next free number: EUR, USD, EUR become 0, 1, 0. Both lists grow
// together, so one number finds the text in either.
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

// Rows must come in order from 0, each once: a new word of Null bits starts at every 64th row, and
// a bit is set only in the last word. Row 70 thus uses bit 6 of the second word. The slot is
// cleared first because newBlock leaves its memory unset.
bool StoredColumn::encode(const Value& value, std::size_t row, std::uint64_t* slot) {
    if (row % 64 == 0)
        m_nulls.push_back(0);
    *slot = 0;
    if (value.isNull() || m_kind == Value::Kind::Null) { // unread kinds hold only Null
        m_nulls.back() |= std::uint64_t(1) << (row % 64);
        return true;
    }
    const Value::Kind given = value.kind();
    switch (m_kind) {
    case Value::Kind::Boolean:
        if (!value.isNumeric())
            return false;
        *slot = value.toDouble() != 0 ? 1 : 0;
        return true;
    case Value::Kind::Integer:
        // A Double is refused even when whole. An Integer goes through toInteger, since a double
        // can't hold every integer beyond 2 to the power 53.
        if (given != Value::Kind::Integer && given != Value::Kind::Boolean)
            return false;
        *slot = static_cast<std::uint64_t>(
            given == Value::Kind::Integer ? value.toInteger() : std::int64_t(value.toDouble()));
        return true;
    case Value::Kind::Currency:
        // The stored count is taken as it is; another number is scaled and rounded, so 1.23456
        // becomes 12346.
        if (given == Value::Kind::Currency)
            *slot = static_cast<std::uint64_t>(value.toCurrency().tenThousandths);
        else if (value.isNumeric())
            *slot = static_cast<std::uint64_t>(std::llround(value.toDouble() * 10000.0));
        else
            return false;
        return true;
    case Value::Kind::Double:
        if (!value.isNumeric())
            return false;
        *slot = std::bit_cast<std::uint64_t>(value.toDouble());
        return true;
    case Value::Kind::Single:
        if (!value.isNumeric())
            return false;
        // A Single's own float exactly; another number as the nearest float.
        *slot = std::bit_cast<std::uint32_t>(static_cast<float>(value.toDouble()));
        return true;
    case Value::Kind::DateTime:
        // A plain number passes as a day count: 1.25 is 1899-12-31 at 06:00.
        if (given != Value::Kind::DateTime && !value.isNumeric())
            return false;
        *slot = std::bit_cast<std::uint64_t>(value.toDouble());
        return true;
    case Value::Kind::Text:
        if (given != Value::Kind::Text)
            return false;
        *slot = textId(value.toText());
        return true;
    case Value::Kind::Null:
        break;
    }
    return true;
}

// The columns keep a bare pointer to the block list inside their StoredTable, which must therefore
// stay at its address. Tables are held by unique_ptr, so moving one to another store leaves it
// valid.
void StoredColumn::finish(const Blocks* blocks, std::size_t width) {
    m_blocks = blocks;
    m_width = width;
    m_textNumbers.reset();
    m_nulls.shrink_to_fit();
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

namespace {

/// A block of cells, its memory made present at once: one call instead of a page fault
/// for each page as the rows fill it, which costs several times more. Every cell is
/// written before it is read.
std::unique_ptr<std::uint64_t[]> newBlock(std::size_t cells) {
    auto block = std::make_unique_for_overwrite<std::uint64_t[]>(cells);
    constexpr std::uintptr_t page = 4096;
    // The range is rounded inwards to whole pages, so memory beside the block isn't touched: bytes
    // 5000 to 20000 give 8192 to 16384, two pages. For a block holding no whole page, the test
    // below skips the call and keeps the unsigned length from wrapping.
    const auto begin = (reinterpret_cast<std::uintptr_t>(block.get()) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(block.get() + cells) & ~(page - 1);
    if (end > begin) // refused by kernels before 5.14: the pages then come as they are used
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    return block;
}

} // namespace

void ColumnStoreBuilder::beginTable(const JetSnapshot::Table& header) {
    auto table = std::make_shared<StoredTable>();
    table->header.name = header.name;
    table->header.columns = header.columns;
    table->header.indexes = header.indexes;
    for (std::size_t c = 0; c < header.columns.size(); ++c)
        table->columns.emplace_back(header.columns[c].kind, c);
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
    const std::size_t width = columns.size();
    // Zero means a new table or a full last block; m_blockRows means the first block is full, at
    // 16, 32 and so on up to 512 rows. A table's first row gives 0, so the m_blockRows left by the
    // table before does no harm.
    const std::size_t inBlock = m_table->rowCount % StoredColumn::kBlockRows;
    if (inBlock == 0 || inBlock == m_blockRows)
        growBlock(inBlock);
    // Taken after growBlock, which may have replaced the block.
    std::uint64_t* cells = m_table->blocks.back().get() + inBlock * width;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].encode(row[c], m_table->rowCount, &cells[c]))
            throw DbError(
                QStringLiteral("The database file \"%1\" is damaged: table \"%2\": "
                               "column \"%3\" holds a value of another type.")
                    .arg(m_store->path, m_table->header.name, m_table->header.columns[c].name));
    }
    ++m_table->rowCount;
}

void ColumnStoreBuilder::growBlock(std::size_t rowsInBlock) {
    const std::size_t width = m_table->columns.size();
    // Every block grows with the rows that arrive, so that a table takes room for the rows
    // it has, whatever its width: a block of one row, then doubled while it fills. The
    // copies cost each row about one more write.
    m_blockRows =
        rowsInBlock == 0 ? kFirstBlockRows : std::min(m_blockRows * 2, StoredColumn::kBlockRows);
    auto block = newBlock(m_blockRows * width);
    if (rowsInBlock > 0) {
        std::copy_n(m_table->blocks.back().get(), rowsInBlock * width, block.get());
        m_table->blocks.back() = std::move(block);
    } else {
        m_table->blocks.push_back(std::move(block));
    }
}

void ColumnStoreBuilder::endTable() {
    for (auto& c : m_table->columns)
        c.finish(&m_table->blocks, m_table->columns.size());
    m_table = nullptr;
}

std::unique_ptr<ColumnStore> storeOf(const JetSnapshot& snapshot) {
    ColumnStoreBuilder builder(snapshot.path);
    builder.setJetVersion(snapshot.jetVersion);
    for (const auto& table : snapshot.tables) {
        builder.beginTable(table);
        // Copied because addRow takes its row by rvalue and the snapshot is const.
        for (const auto& row : table.rows)
            builder.addRow(std::vector<Value>(row));
        builder.endTable();
    }
    return builder.take();
}

} // namespace qrx
