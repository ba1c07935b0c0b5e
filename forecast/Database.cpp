#include "forecast/Database.h"

#include "core/JetNames.h"
#include "core/KeyOrder.h"
#include "forecast/AnyCasePath.h"
#include "forecast/ColumnStore.h"
#include "forecast/FileImage.h"
#include "forecast/JetReader.h"
#include "forecast/ReadingPlace.h"
#include "forecast/SnapshotStream.h"
#include "forecast/SqlDialect.h"
#include "forecast/SqliteStore.h"
#include "forecast/StreamBudget.h"
#include "forecast/TableRows.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

namespace qrx {

namespace {

/// Keeps every row of a query.
class ResultCollector : public ResultSink {
public:
    void begin(const QStringList& columnNames, const std::vector<Value::Kind>& kinds) override {
        m_data->columnNames = columnNames;
        m_data->columnKinds = kinds;
    }
    void addRow(const std::vector<Value>& row) override {
        // An expression column takes the kind of its first non-Null value.
        for (std::size_t i = 0; i < row.size(); ++i)
            if (m_data->columnKinds[i] == Value::Kind::Null)
                m_data->columnKinds[i] = row[i].kind();
        m_data->rows.push_back(row);
    }
    std::shared_ptr<ResultData> take() { return std::move(m_data); }

private:
    std::shared_ptr<ResultData> m_data = std::make_shared<ResultData>();
};

} // namespace

// ---- Database::Impl --------------------------------------------------------------------

struct Database::Impl {
    QString path;
    std::unique_ptr<ColumnStore> store;     ///< the tables read so far, every row held once
    QStringList tableOrder;                 ///< every table's name, in catalog order
    std::vector<JetSnapshot::Table> unread; ///< tables described, their rows not read yet
    std::shared_ptr<const FileImage> image; ///< the file's bytes while a table is unread
    FileVersion version; ///< of the file whose bytes were read, when they were held
    std::optional<std::size_t> contentHash;             ///< of those bytes, when they were held
    std::vector<std::pair<ColumnName, Value>> greatest; ///< found as the file was opened
    /// What the readings of the file may still build: shared by the opening and the rest.
    std::shared_ptr<StreamBudget> budget;
    std::unique_ptr<SqliteStore> sql; ///< reads the store in place; made for the first query
    std::vector<std::pair<const StoredTable*, std::shared_ptr<const TableRows>>> tableRows;

    /// What the reading of the rest gives: its tables, or what it met, and the tasks to run
    /// on a copy once it has ended (runOnCopy). The reading's thread fills it; the
    /// database's own thread takes it.
    struct ReadRest {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false; ///< `tables` or `failure` is set
        std::unique_ptr<ColumnStore> tables;
        std::exception_ptr failure;
        std::vector<Database::CopyTask> tasks; ///< taken by the reading's thread when done
    };
    ReadRest restRead;
    bool restPending = false; ///< a reading of the rest was started and not yet taken in
    /// Tasks on a copy started once every table was read (runOnCopy).
    std::vector<std::jthread> copyTasks;
    /// The tables not read yet, being read into restRead in a thread of its own
    /// (startReadingRest), which then runs the tasks given meanwhile. Last, so that it ends
    /// first: a database dropped while it reads asks it to stop, which ends its reading
    /// process within a few milliseconds, and joins.
    std::jthread rest;

    /// What a copy of the database takes from it besides its tables, taken on the
    /// database's own thread.
    struct CopyBasis {
        QString path;
        int jetVersion = 3;
        QStringList tableOrder;
        FileVersion version;
        std::optional<std::size_t> contentHash;
        std::vector<std::pair<ColumnName, Value>> greatest;

        std::shared_ptr<Database>
        databaseOver(std::vector<std::shared_ptr<const StoredTable>> tables) const {
            auto impl = std::make_unique<Impl>();
            impl->path = path;
            impl->store = std::make_unique<ColumnStore>();
            impl->store->path = path;
            impl->store->jetVersion = jetVersion;
            impl->store->tables = std::move(tables);
            impl->tableOrder = tableOrder;
            impl->version = version;
            impl->contentHash = contentHash;
            impl->greatest = greatest;
            return std::shared_ptr<Database>(new Database(std::move(impl)));
        }
    };

    CopyBasis copyBasis() const {
        return CopyBasis{path, store->jetVersion, tableOrder, version, contentHash, greatest};
    }

    /// Runs each task on a copy of its own; what a task meets is its own to tell.
    static void runCopyTasks(std::vector<Database::CopyTask> tasks, const CopyBasis& basis,
                             const std::vector<std::shared_ptr<const StoredTable>>& tables,
                             std::stop_token stop) {
        for (Database::CopyTask& task : tasks) {
            if (stop.stop_requested())
                return;
            try {
                task(basis.databaseOver(tables), stop);
            } catch (...) {
                // Nothing of this database depends on it; the task reports its own failures.
            }
        }
    }

    /// Reads the tables named from the held bytes into a store of their own. Touches
    /// nothing of the database, so that it may run in any thread.
    static std::unique_ptr<ColumnStore> readTables(const QString& path,
                                                   std::shared_ptr<const FileImage> image,
                                                   const ReadRequest& request,
                                                   std::stop_token stop = {}) {
        ColumnStoreBuilder builder(path);
        readJetImage(*image, request, builder, std::move(stop));
        image.reset(); // in a reading of its own, the copy's last holder: freed now
        return builder.take();
    }

    ReadRequest unreadRequest() const {
        ReadRequest request;
        for (const auto& header : unread)
            request.tables << header.name;
        request.budget = budget;
        return request;
    }

    void startReadingRest(std::vector<Database::CopyTask> tasks = {}) {
        if (unread.empty() || !image || restPending)
            return;
        restPending = true;
        // The copy goes with the reading, so that it is freed as soon as that ends.
        rest = std::jthread([this, path = path, image = std::move(image), request = unreadRequest(),
                             basis = copyBasis(), tables = store->tables,
                             tasks = std::move(tasks)](std::stop_token stop) mutable {
            std::unique_ptr<ColumnStore> read;
            std::exception_ptr failure;
            try {
                read = readTables(path, std::move(image), request, stop);
                for (const auto& table : read->tables)
                    tables.push_back(table);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(restRead.mutex);
                restRead.tables = std::move(read);
                restRead.failure = failure;
                restRead.done = true;
                std::move(restRead.tasks.begin(), restRead.tasks.end(), std::back_inserter(tasks));
                restRead.tasks.clear();
            }
            restRead.ended.notify_all();
            if (!failure)
                runCopyTasks(std::move(tasks), basis, tables, stop);
        });
    }

    /// What the reading started ahead gave, once it has ended (its thread may still run
    /// tasks on a copy).
    std::unique_ptr<ColumnStore> takeRest() {
        std::unique_lock lock(restRead.mutex);
        restRead.ended.wait(lock, [this] { return restRead.done; });
        restPending = false;
        if (restRead.failure)
            std::rethrow_exception(std::exchange(restRead.failure, nullptr));
        return std::move(restRead.tables);
    }

    void runOnCopy(Database::CopyTask task) {
        try {
            if (!unread.empty()) {
                if (!restPending) {
                    // Started here with the task, unless nothing is left to read it from.
                    std::vector<Database::CopyTask> tasks;
                    tasks.push_back(std::move(task));
                    startReadingRest(std::move(tasks));
                    return;
                }
                {
                    const std::lock_guard lock(restRead.mutex);
                    if (!restRead.done) {
                        restRead.tasks.push_back(std::move(task));
                        return;
                    }
                    if (restRead.failure)
                        return; // kept for the first use here to throw
                }
                readUnread(); // ended already: taken in without a wait
            }
            copyTasks.emplace_back([basis = copyBasis(), tables = store->tables,
                                    task = std::move(task)](std::stop_token stop) mutable {
                std::vector<Database::CopyTask> tasks;
                tasks.push_back(std::move(task));
                runCopyTasks(std::move(tasks), basis, tables, stop);
            });
        } catch (...) {
            // The task is dropped; the failure is met again by the first use here.
        }
    }

    /// Reads every table not read yet, from the bytes held since the opening; waits for
    /// the reading started ahead, if any.
    void readUnread() {
        if (unread.empty())
            return;
        if (!image && !restPending)
            throw DbError(QStringLiteral("The database file %1 is damaged: table %2 was "
                                         "described but never read.")
                              .arg(quoted(path), quoted(unread.front().name)));
        std::unique_ptr<ColumnStore> more =
            restPending ? takeRest() : readTables(path, image, unreadRequest());
        QSet<QString> read;
        for (const auto& table : more->tables)
            read.insert(table->header.name.toCaseFolded());
        for (const auto& header : unread)
            if (!read.contains(header.name.toCaseFolded()))
                throw DbError(QStringLiteral("The database file %1 is damaged: table %2 "
                                             "could not be read again.")
                                  .arg(quoted(path), quoted(header.name)));
        for (auto& table : more->tables)
            store->tables.push_back(std::move(table));
        unread.clear();
        image.reset();
    }

    const JetSnapshot::Table* unreadTable(const QString& name) const {
        for (const auto& header : unread)
            if (sameName(header.name, name))
                return &header;
        return nullptr;
    }

    /// A table, read first when it is still unread; nullptr when the file has none.
    const StoredTable* find(const QString& name) {
        if (unreadTable(name))
            readUnread();
        return store->find(name);
    }

    const StoredTable& table(const QString& name) {
        if (const auto* t = find(name))
            return *t;
        throw DbError(QStringLiteral("The database file %1 has no table %2.")
                          .arg(quoted(path), quoted(name)));
    }

    /// What a table is (name, columns, indexes), without reading its rows.
    const JetSnapshot::Table& header(const QString& name) {
        if (const auto* header = unreadTable(name))
            return *header;
        return table(name).header;
    }

    const SqliteStore& sqlite() {
        readUnread();
        if (!sql)
            sql = std::make_unique<SqliteStore>(*store);
        return *sql;
    }

    std::shared_ptr<const TableRows> rowsOf(const StoredTable& t) {
        for (const auto& [table, rows] : tableRows)
            if (table == &t)
                return rows;
        tableRows.emplace_back(&t, std::make_shared<const TableRows>(t));
        return tableRows.back().second;
    }

    Value greatestValue(const QString& tableName, const QString& column) {
        for (const auto& [name, value] : greatest)
            if (sameName(name.table, tableName) && sameName(name.column, column))
                return value;
        const StoredTable& t = table(tableName);
        const int c = t.columnIndex(column);
        if (c < 0)
            throw DbError(QStringLiteral("The table %1 of the database file %2 has no column %3.")
                              .arg(quoted(t.header.name), quoted(path), quoted(column)));
        Value result;
        for (std::size_t row = 0; row < t.rowCount; ++row) {
            Value cell = t.value(row, std::size_t(c));
            if (compareKeys(cell, result) > 0)
                result = std::move(cell);
        }
        return result;
    }

    [[noreturn]] void queryFailed(const QString& shownQuery, const QString& reason) const {
        throw DbError(QStringLiteral("The query %1 on the database file %2 failed: %3.")
                          .arg(quoted(shownQuery), quoted(path), reason));
    }

    /// The query as SQLite takes it, its tables under SQLite's names for them (which needs
    /// every table read: a query may name any).
    TranslatedQuery translate(const QString& jetSql) {
        TranslatedQuery query = translateJetSql(jetSql, sqlite().sqlTableNames());
        if (!query.error.isEmpty())
            queryFailed(jetSql, query.error);
        return query;
    }

    void run(const TranslatedQuery& query, const QString& jetSql, ResultSink& sink) {
        QString reason;
        if (!sqlite().select(query.sql, sink, &reason))
            queryFailed(jetSql, reason);
    }

    /// Runs a query that picks plain columns of one table: SQLite only chooses and orders
    /// the rows (their rowids), and the values are read from the store, several times
    /// faster than SQLite handing over each cell. False, with nothing given to the sink,
    /// when the query is not of that shape, so that SQLite runs it whole (and reports any
    /// error itself).
    bool project(const RowProjection& projection, ResultSink& sink) {
        const StoredTable* t = find(projection.table);
        // A column named rowid hides the row's place from SQLite: "rowid" then gives the
        // column's values, which name no row.
        if (!t || t->columnIndex(QStringLiteral("rowid")) >= 0)
            return false;
        std::vector<std::size_t> columns;
        if (projection.columns.isEmpty()) {
            for (std::size_t c = 0; c < t->columns.size(); ++c)
                columns.push_back(c);
        }
        for (const QString& name : projection.columns) {
            const int c = t->columnIndex(name);
            if (c < 0)
                return false;
            columns.push_back(std::size_t(c));
        }
        std::vector<qint64> rowids;
        QString reason;
        if (!sqlite().selectRowids(projection.rowidSql, &rowids, &reason))
            return false;
        for (const qint64 rowid : rowids) // the store is read only where a row is
            if (rowid < 1 || std::uint64_t(rowid) > t->rowCount)
                return false;

        QStringList names;
        std::vector<Value::Kind> kinds;
        for (const std::size_t c : columns) {
            names << t->header.columns[c].name;
            kinds.push_back(t->header.columns[c].kind);
        }
        sink.begin(names, kinds);
        std::vector<Value> values(columns.size());
        for (const qint64 rowid : rowids) {
            const auto row = std::size_t(rowid - 1); // rowid = place in file
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = t->value(row, columns[i]);
            sink.addRow(values);
        }
        return true;
    }

    void runQuery(const QString& jetSql, ResultSink& sink) {
        const TranslatedQuery query = translate(jetSql);
        if (!query.projection || !project(*query.projection, sink))
            run(query, jetSql, sink);
    }
};

// ---- Database --------------------------------------------------------------------------

Database::Database(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Database::~Database() = default;

namespace {

/// Fills the store of a database being opened, and notes the tables only described and
/// the greatest values found.
class OpeningSink : public ColumnStoreBuilder {
public:
    explicit OpeningSink(Database::Impl& impl) : ColumnStoreBuilder(impl.path), m_impl(impl) {}

    void beginTable(const JetSnapshot::Table& header) override {
        m_impl.tableOrder << header.name;
        ColumnStoreBuilder::beginTable(header);
    }
    void describeTable(const JetSnapshot::Table& header) override {
        m_impl.tableOrder << header.name;
        m_impl.unread.push_back(header);
    }
    void greatestValue(const QString& table, const QString& column, const Value& value) override {
        m_impl.greatest.push_back({{table, column}, value});
    }

private:
    Database::Impl& m_impl;
};

} // namespace

std::shared_ptr<Database> Database::open(const QString& path) {
    auto impl = std::make_unique<Impl>();
    impl->path = pathInAnyCase(path).value_or(path);
    OpeningSink sink(*impl);
    readJetFile(impl->path, sink); // each table goes into the store as it arrives
    impl->store = sink.take();
    return std::shared_ptr<Database>(new Database(std::move(impl)));
}

std::shared_ptr<Database> Database::openWhole(const QString& path, std::stop_token stop) {
    auto impl = std::make_unique<Impl>();
    impl->path = pathInAnyCase(path).value_or(path);
    const std::shared_ptr<const FileImage> image = holdJetFile(impl->path, stop);
    impl->version = image->version();
    impl->contentHash = image->contentHash();
    OpeningSink sink(*impl);
    readJetImage(*image, ReadRequest{}, sink, std::move(stop));
    impl->store = sink.take();
    return std::shared_ptr<Database>(new Database(std::move(impl)));
}

std::shared_ptr<Database> Database::openStream(const QString& path, const QByteArray& stream,
                                               qint64 fileSize) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    OpeningSink sink(*impl);
    readSnapshotStream(stream, path, fileSize, sink);
    impl->store = sink.take();
    return std::shared_ptr<Database>(new Database(std::move(impl)));
}

std::shared_ptr<Database> Database::openPartly(const QString& path, const QStringList& tables,
                                               const std::optional<ColumnName>& greatestOf) {
    return startOpeningPartly(path, tables, greatestOf)->finish();
}

std::unique_ptr<DatabaseOpening>
Database::startOpeningPartly(const QString& path, const QStringList& tables,
                             const std::optional<ColumnName>& greatestOf) {
    std::unique_ptr<DatabaseOpening> opening(new DatabaseOpening);
    opening->m_impl = std::make_unique<Impl>();
    Impl& impl = *opening->m_impl;
    try {
        impl.path = pathInAnyCase(path).value_or(path);
        opening->m_path = impl.path;
        impl.image = holdJetFile(impl.path);
        impl.version = impl.image->version();
        impl.contentHash = impl.image->contentHash();
        impl.budget = std::make_shared<StreamBudget>(impl.image->size());
        ReadRequest request;
        request.budget = impl.budget;
        request.tables = tables;
        request.describeOthers = true;
        request.greatestOf = greatestOf;
        opening->m_read = std::make_unique<StartedRead>(impl.image, std::move(request));
    } catch (...) {
        opening->m_failure = std::current_exception();
    }
    return opening;
}

DatabaseOpening::~DatabaseOpening() = default;

std::shared_ptr<Database> DatabaseOpening::finish() {
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (!m_impl)
        throw DbError(QStringLiteral("The opening of \"%1\" was finished already.").arg(m_path));
    std::unique_ptr<Database::Impl> impl = std::move(m_impl);
    OpeningSink sink(*impl);
    m_read->finish(sink);
    impl->store = sink.take();
    if (impl->unread.empty())
        impl->image.reset();
    return std::shared_ptr<Database>(new Database(std::move(impl)));
}

QString Database::path() const {
    return m_impl->path;
}

FileVersion Database::fileVersion() const {
    return m_impl->version;
}

std::optional<std::size_t> Database::contentHash() const {
    return m_impl->contentHash;
}

QStringList Database::tableNames() const {
    return m_impl->tableOrder;
}

QStringList Database::columnNames(const QString& table) const {
    QStringList names;
    for (const auto& c : m_impl->header(table).columns)
        names << c.name;
    return names;
}

std::vector<Database::IndexInfo> Database::indexes(const QString& table) const {
    std::vector<IndexInfo> result;
    for (const auto& i : m_impl->header(table).indexes)
        result.push_back({i.name, i.columns, i.primaryKey, i.unique});
    return result;
}

bool Database::allTablesRead() const {
    return m_impl->unread.empty();
}

void Database::readAllTables() const {
    m_impl->readUnread();
}

void Database::startReadingRest() const {
    m_impl->startReadingRest();
}

void Database::runOnCopy(CopyTask task) const {
    m_impl->runOnCopy(std::move(task));
}

Value Database::greatestValue(const QString& table, const QString& column) const {
    return m_impl->greatestValue(table, column);
}

std::shared_ptr<Recordset> Database::openTable(const QString& table, Recordset::Kind kind) const {
    const StoredTable& t = m_impl->table(table);
    return std::make_shared<Recordset>(shared_from_this(), m_impl->rowsOf(t), kind, t.header.name);
}

std::shared_ptr<Recordset> Database::openQuery(const QString& jetSql) const {
    ResultCollector collector;
    m_impl->runQuery(jetSql, collector);
    return std::make_shared<Recordset>(shared_from_this(), collector.take(),
                                       Recordset::Kind::Dynaset, jetSql);
}

void Database::runQuery(const QString& jetSql, ResultSink& sink) const {
    m_impl->runQuery(jetSql, sink);
}

} // namespace qrx
