/*
 * Keeps a current position over a fixed set of rows and reads columns from the row there. Each
 * move goes through moveTo, which clamps the position, updates the visited count and tells the
 * listeners. The position counts in the current order, and rowAt turns it into a stored row
 * number, so setIndex can reorder a table without touching its rows. Seek needs setIndex to have
 * run first, and ends in moveTo like the other moves. Failures go through fail, which names the
 * table or query and the database file.
 */
#include "forecast/Recordset.h"

#include "core/DbError.h"
#include "core/JetNames.h"
#include "core/KeyOrder.h"
#include "forecast/Database.h"
#include "forecast/TableRows.h"

#include <algorithm>

namespace qrx {

namespace {

/// Whether a stored key equals a whole-number seek key, as Jet compares them.
bool keyEquals(const Value& v, qint64 key) {
    // Null matches no key, not even 0. Text is compared by its digits once trimmed, so " 42 "
    // equals 42 but "042" does not. The remaining kinds compare as doubles, so 5.0 equals 5 and
    // 5.5 does not.
    switch (v.kind()) {
    case Value::Kind::Null:
        return false;
    case Value::Kind::Integer:
        return v.toInteger() == key;
    case Value::Kind::Text:
        return v.toText().trimmed() == QString::number(key);
    default:
        return v.toDouble() == static_cast<double>(key);
    }
}

} // namespace

// Where two columns share a name, the first one wins.
int RowSource::columnIndex(const QString& name) const {
    const int count = columnCount();
    for (int i = 0; i < count; ++i)
        if (sameName(columnName(i), name))
            return i;
    return -1;
}

// The rows must not be null, because size() reads them in the constructor's body.
Recordset::Recordset(std::shared_ptr<const Database> database,
                     std::shared_ptr<const RowSource> rows, Kind kind, QString sourceName)
    : m_database(std::move(database)), m_rows(std::move(rows)), m_kind(kind),
      m_sourceName(std::move(sourceName)) {
    // On the first row; an empty set stands at eof (and bof) from the start.
    m_visited = size() == 0 ? 0 : 1;
}

// Query rows are already plain values and are returned without copying. Only a stored table has to
// build its copy, and null comes back for a source of neither type.
std::shared_ptr<const ResultData> Recordset::data() const {
    if (auto result = std::dynamic_pointer_cast<const ResultData>(m_rows))
        return result;
    if (const auto table = std::dynamic_pointer_cast<const TableRows>(m_rows))
        return table->copy();
    return nullptr;
}

void Recordset::fail(const QString& what) const {
    const QString file = m_database ? m_database->path() : QString();
    const QString source = m_kind == Kind::Table
                               ? QStringLiteral("table %1").arg(quoted(m_sourceName))
                               : QStringLiteral("query %1").arg(quoted(m_sourceName));
    throw DbError(
        QStringLiteral("%1 (%2 of the database file %3).").arg(what, source, quoted(file)));
}

void Recordset::requireOpen() const {
    if (!m_open)
        fail(QStringLiteral("The result set is closed"));
}

void Recordset::requireCurrentRow(int column) const {
    requireOpen();
    if (!hasCurrentRow())
        fail(QStringLiteral("No current row to read column %1 from")
                 .arg(quoted(m_rows->columnName(column))));
}

// An empty order means stored order. With keys 30, 10, 20 the index order is {1, 2, 0}, so
// position 0 reads row 1.
int Recordset::rowAt(int position) const {
    return m_indexOrder.empty() ? position : m_indexOrder[std::size_t(position)];
}

// The range includes one place before the first row and one after the last; neither raises the
// visited count. Listeners are called even when the position stays the same.
void Recordset::moveTo(int row) {
    const int count = size();
    m_row = std::clamp(row, -1, count);
    if (m_row >= 0 && m_row < count)
        m_visited = std::max(m_visited, m_row + 1);
    m_noMatch = false;
    // Copy first: a listener may remove itself while being called.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener();
}

void Recordset::moveFirst() {
    requireOpen();
    moveTo(0);
}

void Recordset::moveLast() {
    requireOpen();
    // Counts every row as visited, though the move itself lands only on the last.
    m_visited = size();
    moveTo(size() - 1);
}

void Recordset::moveNext() {
    requireOpen();
    // At eof the position is kept, so repeated calls cannot run further past the end.
    moveTo(eof() ? m_row : m_row + 1);
}

void Recordset::movePrevious() {
    requireOpen();
    moveTo(bof() ? m_row : m_row - 1);
}

bool Recordset::eof() const {
    return size() == 0 || m_row >= size();
}

bool Recordset::bof() const {
    return size() == 0 || m_row < 0;
}

bool Recordset::hasCurrentRow() const {
    return m_open && m_row >= 0 && m_row < size();
}

int Recordset::recordCount() const {
    // A query of ten rows starts at 1, gives 3 after two moveNext calls, still 3 after moveFirst,
    // and 10 after moveLast.
    requireOpen();
    // A table knows its size; a query's count grows as its rows are visited.
    return m_kind == Kind::Table ? size() : m_visited;
}

Value Recordset::value(const QString& column) const {
    // The kept name is compared exactly, so another spelling of the same column only costs a new
    // lookup. A failed lookup leaves -1, which makes the next call search again.
    if (m_open && (m_lastColumnIndex < 0 || column != m_lastColumnName)) {
        m_lastColumnIndex = m_rows->columnIndex(column);
        m_lastColumnName = column;
    }
    const int index = m_open ? m_lastColumnIndex : -1;
    requireOpen();
    if (index < 0)
        fail(QStringLiteral("No column %1").arg(quoted(column)));
    requireCurrentRow(index);
    return m_rows->value(rowAt(m_row), index);
}

Value Recordset::value(int column) const {
    requireOpen();
    if (column < 0 || column >= m_rows->columnCount())
        fail(QStringLiteral("No column number %1").arg(column));
    requireCurrentRow(column);
    return m_rows->value(rowAt(m_row), column);
}

void Recordset::setIndex(const QString& indexName) {
    requireOpen();
    if (m_kind != Kind::Table)
        fail(QStringLiteral("Index %1 can only be set on a table").arg(quoted(indexName)));
    const std::vector<Database::IndexInfo> indexes = m_database->indexes(m_sourceName);
    const auto found = std::find_if(indexes.begin(), indexes.end(), [&](const auto& index) {
        return sameName(index.name, indexName);
    });
    if (found == indexes.end())
        fail(QStringLiteral("No index %1").arg(quoted(indexName)));

    // The key columns are gathered in a local list, so a failure here leaves the previous index in
    // force.
    std::vector<int> columns;
    for (const QString& c : found->columns) {
        columns.push_back(m_rows->columnIndex(c));
        if (columns.back() < 0)
            fail(QStringLiteral("Index %1 names no column %2 of the table")
                     .arg(quoted(found->name), quoted(c)));
    }
    if (columns.empty())
        fail(QStringLiteral("Index %1 has no key column").arg(quoted(found->name)));
    // Must be set before the sort, whose comparison reads it.
    m_indexColumns = std::move(columns);
    std::vector<int> order(static_cast<std::size_t>(size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const RowSource& rows = *m_rows;
    // Later key columns decide only when the earlier ones are equal. The sort is stable, so rows
    // with wholly equal keys stay in stored order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const int c : m_indexColumns) {
            const int cmp = compareKeys(rows.value(a, c), rows.value(b, c));
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
    m_indexOrder = std::move(order);
    m_indexName = found->name;
    moveTo(0);
}

void Recordset::seek(const QString& comparison, qint64 key) {
    requireOpen();
    if (m_indexName.isEmpty())
        fail(QStringLiteral("Seek needs a current index"));
    if (comparison.trimmed() != QLatin1String("="))
        fail(
            QStringLiteral("Seek with %1 is not supported; only \"=\" is").arg(quoted(comparison)));
    const int keyColumn = m_indexColumns.front();
    const int count = size();
    // Scans in index order and compares the first key column alone, so among duplicates the one at
    // the lowest position is found.
    for (int pos = 0; pos < count; ++pos) {
        if (keyEquals(m_rows->value(rowAt(pos), keyColumn), key)) {
            moveTo(pos);
            return;
        }
    }
    moveTo(count); // no current row
    // Set after the move, because moveTo clears the flag.
    m_noMatch = true;
}

void Recordset::close() {
    m_open = false;
    m_indexOrder.clear();
}

int Recordset::addRepositionListener(std::function<void()> listener) {
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Recordset::removeRepositionListener(int id) {
    // An unknown id removes nothing. Ids only count upwards, so an old one does not come to mean a
    // newer listener.
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

} // namespace qrx
