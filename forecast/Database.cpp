#include "forecast/Database.h"

#include "forecast/JetReader.h"
#include "forecast/SqlDialect.h"
#include "forecast/SqliteStore.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace qrx {

namespace {

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Index order: Null first, then numbers and dates by value, text without regard to case.
int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.kind() == Value::Kind::Text || b.kind() == Value::Kind::Text)
        return a.toDisplayString().compare(b.toDisplayString(), Qt::CaseInsensitive);
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

/// Whether a stored key equals a whole-number seek key, as Jet compares them.
bool keyEquals(const Value& v, qint64 key) {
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

// ---- ResultData ------------------------------------------------------------------------

int ResultData::columnIndex(const QString& name) const {
    for (int i = 0; i < columnNames.size(); ++i)
        if (sameName(columnNames[i], name))
            return i;
    return -1;
}

// ---- Database::Impl --------------------------------------------------------------------

struct Database::Impl {
    QString path;
    JetSnapshot snapshot; ///< tables, columns and indexes as read; the rows move to tableData
    std::unique_ptr<SqliteStore> store;
    /// Whole tables as result data, shared by every result set on the table and by the
    /// query results copied from them (the data never changes). The rows are held here
    /// once: the snapshot gives them up when the file has loaded.
    std::map<const JetSnapshot::Table*, std::shared_ptr<const ResultData>> tableData;

    void takeRows() {
        for (auto& t : snapshot.tables) {
            auto data = std::make_shared<ResultData>();
            for (const auto& c : t.columns) {
                data->columnNames << c.name;
                data->columnKinds.push_back(c.kind);
            }
            data->rows = std::move(t.rows);
            t.rows.clear();
            tableData[&t] = std::move(data);
        }
    }

    const ResultData& rowsOf(const JetSnapshot::Table& t) const { return *tableData.at(&t); }

    const JetSnapshot::Table* find(const QString& name) const {
        for (const auto& t : snapshot.tables)
            if (sameName(t.name, name))
                return &t;
        return nullptr;
    }

    const JetSnapshot::Table& table(const QString& name) const {
        if (const auto* t = find(name))
            return *t;
        throw DbError(QStringLiteral("The database file %1 has no table %2.")
                          .arg(quoted(path), quoted(name)));
    }

    [[noreturn]] void queryFailed(const QString& shownQuery, const QString& reason) const {
        throw DbError(QStringLiteral("The query %1 on the database file %2 failed: %3.")
                          .arg(quoted(shownQuery), quoted(path), reason));
    }

    std::shared_ptr<ResultData> select(const QString& sql, const QString& shownQuery) const {
        auto data = std::make_shared<ResultData>();
        QString reason;
        if (!store->select(sql, data.get(), &reason))
            queryFailed(shownQuery, reason);
        return data;
    }

    /// The result of a query that picks plain columns of one table, with the values taken
    /// from the snapshot; nullptr when the query is not of that shape, so that SQLite runs
    /// it whole (and reports any error itself).
    std::shared_ptr<ResultData> project(const RowProjection& projection) const {
        const JetSnapshot::Table* t = find(projection.table);
        if (!t)
            return nullptr;
        std::vector<std::size_t> columns;
        if (projection.columns.isEmpty()) {
            for (std::size_t c = 0; c < t->columns.size(); ++c)
                columns.push_back(c);
        }
        for (const QString& name : projection.columns) {
            const auto found =
                std::find_if(t->columns.begin(), t->columns.end(),
                             [&](const JetSnapshot::Column& c) { return sameName(c.name, name); });
            if (found == t->columns.end())
                return nullptr;
            columns.push_back(std::size_t(found - t->columns.begin()));
        }
        std::vector<qint64> rowids;
        QString reason;
        if (!store->selectRowids(projection.rowidSql, &rowids, &reason))
            return nullptr;

        auto data = std::make_shared<ResultData>();
        for (const std::size_t c : columns) {
            data->columnNames << t->columns[c].name;
            data->columnKinds.push_back(t->columns[c].kind);
        }
        data->rows.reserve(rowids.size());
        for (const qint64 rowid : rowids) {
            const auto& source = rowsOf(*t).rows[std::size_t(rowid - 1)]; // rowid = place in file
            std::vector<Value> row;
            row.reserve(columns.size());
            for (const std::size_t c : columns)
                row.push_back(source[c]);
            data->rows.push_back(std::move(row));
        }
        return data;
    }
};

// ---- Recordset -------------------------------------------------------------------------

Recordset::Recordset(std::shared_ptr<const Database> database,
                     std::shared_ptr<const ResultData> data, Kind kind, QString sourceName)
    : m_database(std::move(database)), m_data(std::move(data)), m_kind(kind),
      m_sourceName(std::move(sourceName)) {
    // On the first row; an empty set stands at eof (and bof) from the start.
    m_visited = m_data->rows.empty() ? 0 : 1;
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

void Recordset::requireCurrentRow(const QString& column) const {
    requireOpen();
    if (!hasCurrentRow())
        fail(QStringLiteral("No current row to read column %1 from").arg(quoted(column)));
}

int Recordset::rowAt(int position) const {
    return m_indexOrder.empty() ? position : m_indexOrder[std::size_t(position)];
}

void Recordset::moveTo(int row) {
    const int size = int(m_data->rows.size());
    m_row = std::clamp(row, -1, size);
    if (m_row >= 0 && m_row < size)
        m_visited = std::max(m_visited, m_row + 1);
    m_noMatch = false;
    if (m_onReposition)
        m_onReposition();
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
    m_visited = int(m_data->rows.size());
    moveTo(int(m_data->rows.size()) - 1);
}

void Recordset::moveNext() {
    requireOpen();
    moveTo(eof() ? m_row : m_row + 1);
}

void Recordset::movePrevious() {
    requireOpen();
    moveTo(bof() ? m_row : m_row - 1);
}

bool Recordset::eof() const {
    return m_data->rows.empty() || m_row >= int(m_data->rows.size());
}

bool Recordset::bof() const {
    return m_data->rows.empty() || m_row < 0;
}

bool Recordset::hasCurrentRow() const {
    return m_open && m_row >= 0 && m_row < int(m_data->rows.size());
}

int Recordset::recordCount() const {
    requireOpen();
    // A table knows its size; a query's count grows as its rows are visited.
    return m_kind == Kind::Table ? int(m_data->rows.size()) : m_visited;
}

Value Recordset::value(const QString& column) const {
    const int index = m_open ? m_data->columnIndex(column) : -1;
    requireOpen();
    if (index < 0)
        fail(QStringLiteral("No column %1").arg(quoted(column)));
    requireCurrentRow(m_data->columnNames[index]);
    return m_data->rows[std::size_t(rowAt(m_row))][std::size_t(index)];
}

Value Recordset::value(int column) const {
    requireOpen();
    if (column < 0 || column >= m_data->columnNames.size())
        fail(QStringLiteral("No column number %1").arg(column));
    requireCurrentRow(m_data->columnNames[column]);
    return m_data->rows[std::size_t(rowAt(m_row))][std::size_t(column)];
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

    m_indexColumns.clear();
    for (const QString& c : found->columns)
        m_indexColumns.push_back(m_data->columnIndex(c));
    std::vector<int> order(m_data->rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const auto& rows = m_data->rows;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const int c : m_indexColumns) {
            const int cmp = compareValues(rows[std::size_t(a)][std::size_t(c)],
                                          rows[std::size_t(b)][std::size_t(c)]);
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
    const int size = int(m_data->rows.size());
    for (int pos = 0; pos < size; ++pos) {
        if (keyEquals(m_data->rows[std::size_t(rowAt(pos))][std::size_t(keyColumn)], key)) {
            moveTo(pos);
            return;
        }
    }
    moveTo(size); // no current row
    m_noMatch = true;
}

void Recordset::close() {
    m_open = false;
    m_indexOrder.clear();
}

void Recordset::setRepositionListener(std::function<void()> listener) {
    m_onReposition = std::move(listener);
}

int Recordset::addRepositionListener(std::function<void()> listener) {
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Recordset::removeRepositionListener(int id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

// ---- Database --------------------------------------------------------------------------

Database::Database(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::open(const QString& path) {
    auto impl = std::make_unique<Impl>();
    impl->path = resolveJetPath(path);
    impl->snapshot = readJetSnapshot(impl->path);
    impl->store = std::make_unique<SqliteStore>(impl->snapshot);
    impl->takeRows();
    return std::shared_ptr<Database>(new Database(std::move(impl)));
}

namespace {

/// What identifies one state of a file on disk.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

bool stampOf(const QString& path, FileStamp* stamp) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return true;
}

struct SharedEntry {
    FileStamp stamp;
    std::shared_ptr<Database> database;
};

} // namespace

std::shared_ptr<Database> Database::openShared(const QString& path) {
    static std::mutex mutex;
    static std::map<QString, SharedEntry> cache; // by canonical path; lives for the run

    const QString file = resolveJetPath(path);
    const QString key = QFileInfo(file).canonicalFilePath();
    FileStamp stamp;
    if (key.isEmpty() || !stampOf(key, &stamp))
        return open(path); // reports what is wrong with the path

    const std::lock_guard lock(mutex);
    const auto found = cache.find(key);
    if (found != cache.end() && found->second.stamp == stamp)
        return found->second.database;
    auto database = open(path);
    cache[key] = {stamp, database};
    return database;
}

QString Database::path() const {
    return m_impl->path;
}

QStringList Database::tableNames() const {
    QStringList names;
    for (const auto& t : m_impl->snapshot.tables)
        names << t.name;
    return names;
}

QStringList Database::columnNames(const QString& table) const {
    QStringList names;
    for (const auto& c : m_impl->table(table).columns)
        names << c.name;
    return names;
}

std::vector<Database::IndexInfo> Database::indexes(const QString& table) const {
    std::vector<IndexInfo> result;
    for (const auto& i : m_impl->table(table).indexes)
        result.push_back({i.name, i.columns, i.primaryKey, i.unique});
    return result;
}

std::shared_ptr<Recordset> Database::openTable(const QString& table, Recordset::Kind kind) const {
    const JetSnapshot::Table& t = m_impl->table(table);
    return std::make_shared<Recordset>(shared_from_this(), m_impl->tableData.at(&t), kind, t.name);
}

std::shared_ptr<Recordset> Database::openQuery(const QString& jetSql) const {
    const TranslatedQuery query = translateJetSql(jetSql);
    if (!query.error.isEmpty())
        m_impl->queryFailed(jetSql, query.error);
    std::shared_ptr<ResultData> data;
    if (query.projection)
        data = m_impl->project(*query.projection);
    if (!data)
        data = m_impl->select(query.sql, jetSql);
    return std::make_shared<Recordset>(shared_from_this(), std::move(data),
                                       Recordset::Kind::Dynaset, jetSql);
}

// ---- Workspace -------------------------------------------------------------------------

Workspace& Workspace::defaultWorkspace() {
    static Workspace workspace;
    return workspace;
}

std::shared_ptr<Database> Workspace::openDatabase(const QString& path, bool, bool, const QString&) {
    return Database::openShared(path);
}

} // namespace qrx
