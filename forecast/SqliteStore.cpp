#include "forecast/SqliteStore.h"

#include "core/DbError.h"

#include <cmath>

// Declares sqlite3_column_origin_name, which the system library provides.
#define SQLITE_ENABLE_COLUMN_METADATA 1
#include <sqlite3.h>

namespace qrx {

namespace {

// Declared column types; sqlite3_column_decltype gives them back for plain column results.
const char* declaredType(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Boolean:
        return "BOOLEAN";
    case Value::Kind::Integer:
        return "INTEGER";
    case Value::Kind::Double:
        return "DOUBLE";
    case Value::Kind::Currency:
        return "CURRENCY";
    case Value::Kind::DateTime:
        return "DATETIME";
    case Value::Kind::Text:
        return "TEXT COLLATE NOCASE"; // Jet compares and sorts text without regard to case
    case Value::Kind::Null:
        break;
    }
    return "UNREADABLE";
}

/// The kind a declared type stands for; Null when the result column is an expression.
Value::Kind kindOfDeclared(const char* decl) {
    if (!decl)
        return Value::Kind::Null;
    const QLatin1String d(decl);
    if (d.compare(QLatin1String("BOOLEAN"), Qt::CaseInsensitive) == 0)
        return Value::Kind::Boolean;
    if (d.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return Value::Kind::Integer;
    if (d.compare(QLatin1String("DOUBLE"), Qt::CaseInsensitive) == 0)
        return Value::Kind::Double;
    if (d.compare(QLatin1String("CURRENCY"), Qt::CaseInsensitive) == 0)
        return Value::Kind::Currency;
    if (d.compare(QLatin1String("DATETIME"), Qt::CaseInsensitive) == 0)
        return Value::Kind::DateTime;
    if (d.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
        return Value::Kind::Text;
    return Value::Kind::Null;
}

void bindValue(sqlite3_stmt* stmt, int i, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        sqlite3_bind_null(stmt, i);
        break;
    case Value::Kind::Boolean:
        sqlite3_bind_int(stmt, i, v.toDouble() != 0 ? 1 : 0);
        break;
    case Value::Kind::Integer:
        sqlite3_bind_int64(stmt, i, v.toInteger());
        break;
    case Value::Kind::Double:
    case Value::Kind::Currency: // as a number, so that arithmetic and comparisons work
    case Value::Kind::DateTime: // as the day count, which sorts in time order
        sqlite3_bind_double(stmt, i, v.toDouble());
        break;
    case Value::Kind::Text: {
        const QString s = v.toText();
        sqlite3_bind_text16(stmt, i, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        break;
    }
    }
}

QString columnText(sqlite3_stmt* stmt, int i) {
    const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(stmt, i));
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
        if (storage == SQLITE_INTEGER)
            return Value::integer(sqlite3_column_int64(stmt, i));
        break;
    case Value::Kind::Double:
        return Value::real(sqlite3_column_double(stmt, i));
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

/// An extra index for the lookups every market window makes (one instrument's rows by
/// date), when the table has those columns.
QStringList lookupIndexColumns(const JetSnapshot::Table& table) {
    auto has = [&](const char* name) {
        for (const auto& c : table.columns)
            if (c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return c.name;
        return QString();
    };
    const QString id = has("id");
    const QString date = has("Date");
    if (id.isEmpty() || date.isEmpty())
        return {};
    return {id, date};
}

} // namespace

QString SqliteStore::quoteIdentifier(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

SqliteStore::SqliteStore(const JetSnapshot& snapshot) : m_path(snapshot.path) {
    // One connection used from one thread at a time: no per-call locking.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(":memory:", &m_db, flags, nullptr) != SQLITE_OK) {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        sqlite3_close(m_db);
        throw DbError(
            QStringLiteral("The database file \"%1\" cannot be loaded: %2.").arg(m_path, reason));
    }
    try {
        exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"), QString());
        for (std::size_t t = 0; t < snapshot.tables.size(); ++t)
            loadTable(snapshot.tables[t], int(t));
        exec(QStringLiteral("COMMIT"), QString());
        lockDown();
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(m_db);
}

void SqliteStore::exec(const QString& sql, const QString& table) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return;
    const QString reason = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
    sqlite3_free(error);
    throw DbError(QStringLiteral("The database file \"%1\" cannot be loaded: table \"%2\": %3.")
                      .arg(m_path, table, reason));
}

void SqliteStore::loadTable(const JetSnapshot::Table& table, int tableNumber) {
    const QString quotedTable = quoteIdentifier(table.name);
    QStringList columns;
    QStringList params;
    for (const auto& c : table.columns) {
        columns << quoteIdentifier(c.name) + QLatin1Char(' ') + QLatin1String(declaredType(c.kind));
        params << QStringLiteral("?");
    }
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedTable, columns.join(QLatin1String(", "))),
         table.name);

    sqlite3_stmt* raw = nullptr;
    const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                  .arg(quotedTable, params.join(QLatin1Char(',')))
                                  .toUtf8();
    if (sqlite3_prepare_v2(m_db, insert.constData(), int(insert.size()), &raw, nullptr) !=
        SQLITE_OK)
        exec(QString::fromUtf8(insert), table.name); // reports SQLite's reason
    const StmtPtr stmt(raw);
    for (const auto& row : table.rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            bindValue(stmt.get(), int(i) + 1, row[i]);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            throw DbError(
                QStringLiteral("The database file \"%1\" cannot be loaded: table \"%2\": %3.")
                    .arg(m_path, table.name, QString::fromUtf8(sqlite3_errmsg(m_db))));
        sqlite3_reset(stmt.get());
    }

    auto createIndex = [&](const QString& name, const QStringList& keyColumns) {
        QStringList keys;
        for (const QString& k : keyColumns)
            keys << quoteIdentifier(k);
        exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                 .arg(quoteIdentifier(name), quotedTable, keys.join(QLatin1Char(','))),
             table.name);
    };
    // SQLite index names are global, Jet's are per table: number them.
    for (std::size_t i = 0; i < table.indexes.size(); ++i)
        createIndex(QStringLiteral("jet_%1_%2").arg(tableNumber).arg(i), table.indexes[i].columns);
    if (const QStringList lookup = lookupIndexColumns(table); !lookup.isEmpty())
        createIndex(QStringLiteral("lookup_%1").arg(tableNumber), lookup);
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
    StmtPtr stmt(raw);
    if (!stmt) {
        *reason = QStringLiteral("the query is empty");
        return nullptr;
    }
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

bool SqliteStore::select(const QString& sql, ResultData* result, QString* reason) const {
    const StmtPtr stmt(prepare(sql, reason));
    if (!stmt)
        return false;

    const int count = sqlite3_column_count(stmt.get());
    ResultData data;
    std::vector<Value::Kind> declared(count);
    for (int i = 0; i < count; ++i) {
        data.columnNames << resultColumnName(stmt.get(), i);
        declared[i] = kindOfDeclared(sqlite3_column_decltype(stmt.get(), i));
    }
    data.columnKinds = declared;

    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::vector<Value> row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            row.push_back(columnValue(stmt.get(), i, declared[i]));
            // An expression column takes the kind of its first non-Null value.
            if (data.columnKinds[i] == Value::Kind::Null)
                data.columnKinds[i] = row.back().kind();
        }
        data.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        *reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    *result = std::move(data);
    return true;
}

} // namespace qrx
