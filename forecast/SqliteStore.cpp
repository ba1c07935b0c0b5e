#include "forecast/SqliteStore.h"

#include "core/DbError.h"
#include "forecast/StoreTableModule.h"

#include <cmath>

// Declares sqlite3_column_origin_name, which the system library provides.
#define SQLITE_ENABLE_COLUMN_METADATA 1
#include <sqlite3.h>

namespace qrx {

namespace {

QString columnText(sqlite3_stmt* stmt, int i) {
    const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(stmt, i));
    // Asked after the text, so that the length is that of the UTF-16 form and no later conversion
    // moves the bytes p points to. It counts bytes: 10 bytes are 5 code units.
    const int bytes = sqlite3_column_bytes16(stmt, i);
    return QString::fromUtf16(p, bytes / qsizetype(sizeof(char16_t)));
}

/// A result cell as the Value kind of its column; expression columns by storage class.
Value columnValue(sqlite3_stmt* stmt, int i, Value::Kind kind) {
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL)
        return Value::null();
    switch (kind) {
    case Value::Kind::Boolean:
        return Value::boolean(sqlite3_column_int64(stmt, i) != 0);
    case Value::Kind::Integer:
        // A value of another storage class is not forced to an integer; it leaves this switch and
        // is read by its storage class below.
        if (storage == SQLITE_INTEGER)
            return Value::integer(sqlite3_column_int64(stmt, i));
        break;
    case Value::Kind::Double:
        return Value::real(sqlite3_column_double(stmt, i));
    case Value::Kind::Single: // widened exactly, so narrowing gives the stored float back
        return Value::single(static_cast<float>(sqlite3_column_double(stmt, i)));
    case Value::Kind::Currency:
        // Stored as units; every count below 2^50 ten-thousandths comes back exact.
        return Value::currency(Currency{std::llround(sqlite3_column_double(stmt, i) * 10000.0)});
    case Value::Kind::DateTime:
        return Value::dateTime(JetDateTime{sqlite3_column_double(stmt, i)});
    case Value::Kind::Text:
        return Value::text(columnText(stmt, i));
    case Value::Kind::Null:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return Value::integer(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return Value::real(sqlite3_column_double(stmt, i));
    default:
        return Value::text(columnText(stmt, i));
    }
}

/// A plain column keeps the table's spelling of its name ("date" in the query gives "Date");
/// an alias or expression keeps the name SQLite gives it.
QString resultColumnName(sqlite3_stmt* stmt, int i) {
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    const char* origin = sqlite3_column_origin_name(stmt, i);
    // The origin is null for an expression. An alias that differs from the column's name only in
    // case also gets the table's spelling.
    if (origin && name.compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(origin);
    return name;
}

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

/// After loading only reading is allowed: no writes, pragmas, ATTACH (which could create
/// files) or other statements.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
    // SQLite asks this while it compiles a statement, so a denied one fails in prepare before any
    // of it runs. SQLITE_RECURSIVE lets recursive WITH queries through.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

SqlTableNames SqliteStore::sqlTableNames() const {
    return [this](const QString& table) { return storedTableSqlName(m_store, table); };
}

SqliteStore::SqliteStore(const ColumnStore& store) : m_store(store), m_path(store.path) {
    // One connection used from one thread at a time: no per-call locking.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(":memory:", &m_db, flags, nullptr) != SQLITE_OK) {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        sqlite3_close(m_db);
        throw DbError(
            QStringLiteral("The database file \"%1\" cannot be loaded: %2.").arg(m_path, reason));
    }
    try {
        attachStoreTables(m_db, store);
        lockDown();
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    // SQLite refuses to close a connection that still has statements; select and selectRowids
    // finalize theirs before they return. Closing also frees the module data made by
    // attachStoreTables.
    sqlite3_close(m_db);
}

void SqliteStore::exec(const QString& sql, const QString& table) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return;
    // The message is copied before sqlite3_free releases it.
    const QString reason = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
    sqlite3_free(error);
    throw DbError(QStringLiteral("The database file \"%1\" cannot be loaded: table \"%2\": %3.")
                      .arg(m_path, table, reason));
}

void SqliteStore::lockDown() {
    exec(QStringLiteral("PRAGMA query_only=1"), QString());
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(m_db, readOnlyAuthorizer, nullptr);
}

sqlite3_stmt* SqliteStore::prepare(const QString& sql, QString* reason) const {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, &tail) != SQLITE_OK) {
        *reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        return nullptr;
    }
    // Owned from here on, so that each early return below finalizes the statement; release hands
    // it to the caller, who must finalize it.
    StmtPtr stmt(raw);
    // SQLite reports success with a null statement for blank text or a lone comment.
    if (!stmt) {
        *reason = QStringLiteral("the query is empty");
        return nullptr;
    }
    // The tail starts after the first statement's semicolon. White space may follow it, anything
    // else is refused.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        *reason = QStringLiteral("only one statement can be run at a time");
        return nullptr;
    }
    if (!sqlite3_stmt_readonly(stmt.get())) {
        *reason = QStringLiteral("the database is read-only");
        return nullptr;
    }
    return stmt.release();
}

bool SqliteStore::selectRowids(const QString& sql, std::vector<qint64>* rowids,
                               QString* reason) const {
    const StmtPtr stmt(prepare(sql, reason));
    if (!stmt)
        return false;
    // If prepare fails the vector keeps its old contents; if a later step fails it holds the
    // rowids read so far.
    rowids->clear();
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        rowids->push_back(sqlite3_column_int64(stmt.get(), 0));
    if (rc != SQLITE_DONE) {
        *reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

bool SqliteStore::select(const QString& sql, ResultSink& sink, QString* reason) const {
    const StmtPtr stmt(prepare(sql, reason));
    if (!stmt)
        return false;

    const int count = sqlite3_column_count(stmt.get());
    QStringList names;
    std::vector<Value::Kind> declared(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        names << resultColumnName(stmt.get(), i);
        // An expression has no declared type and gets Kind::Null, which makes columnValue go by
        // the storage class of each cell.
        declared[std::size_t(i)] = kindOfDeclared(sqlite3_column_decltype(stmt.get(), i));
    }
    sink.begin(names, declared);

    // The same buffer is refilled for each row, so a sink that keeps values needs its own copies.
    std::vector<Value> row(static_cast<std::size_t>(count));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i)
            row[std::size_t(i)] = columnValue(stmt.get(), i, declared[std::size_t(i)]);
        sink.addRow(row);
    }
    // The loop also ends on an error, so only SQLITE_DONE means that all rows were read.
    if (rc != SQLITE_DONE) {
        *reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

} // namespace qrx
