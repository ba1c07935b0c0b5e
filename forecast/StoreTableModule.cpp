#include "forecast/StoreTableModule.h"

#include "core/DbError.h"
#include "forecast/SqlDialect.h"
#include "forecast/StoredKeyOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace qrx {

const char* declaredType(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Boolean:
        return "BOOLEAN";
    case Value::Kind::Integer:
        return "INTEGER";
    case Value::Kind::Double:
        return "DOUBLE";
    case Value::Kind::Single:
        return "SINGLE";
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

Value::Kind kindOfDeclared(const char* declared) {
    if (!declared)
        return Value::Kind::Null;
    static const Value::Kind kinds[] = {Value::Kind::Boolean,  Value::Kind::Integer,
                                        Value::Kind::Double,   Value::Kind::Single,
                                        Value::Kind::Currency, Value::Kind::DateTime};
    for (const Value::Kind kind : kinds)
        if (qstricmp(declared, declaredType(kind)) == 0)
            return kind;
    // SQLite gives the type without its collation.
    if (qstricmp(declared, "TEXT") == 0)
        return Value::Kind::Text;
    return Value::Kind::Null;
}

namespace {

/// What the module keeps for one connection: the store, and each table's key orders. The
/// orders live here rather than in a table's sqlite3_vtab, which SQLite may drop and
/// connect again, so that each is sorted once.
struct StoreModuleData {
    const ColumnStore* store = nullptr;
    std::vector<std::vector<StoredKeyOrder>> orders; ///< per table, as keyOrdersOf gives them
};

struct StoreTable : sqlite3_vtab {
    const StoredTable* table = nullptr;
    std::vector<StoredKeyOrder>* ordersOfTable = nullptr;
    std::vector<StoredKeyOrder>& orders() const { return *ordersOfTable; }
};

/// Walks rows in file order, or in a key order between two places of it. Walking
/// backwards, it takes the groups of rows with equal keys from the last to the first, each
/// group in file order: keys descending, ties by rowid, as an ORDER BY on the keys DESC and
/// rowid asks.
struct StoreCursor : sqlite3_vtab_cursor {
    const std::uint32_t* order = nullptr; ///< nullptr: file order
    std::size_t position = 0;
    std::size_t end = 0; ///< walking backwards: the end of the group being walked
    // Walking backwards only:
    const StoredTable* table = nullptr;
    const std::vector<int>* keys = nullptr;
    std::size_t begin = 0;      ///< the first place of the walk
    std::size_t groupStart = 0; ///< the first place of the group being walked

    bool backwards() const { return keys != nullptr; }
    std::size_t row() const { return order ? order[position] : position; }

    /// Starts the backward walk over the places [first, last).
    void walkBackwards(std::size_t first, std::size_t last) {
        begin = first;
        enterGroupEndingAt(last);
    }

    void next() {
        ++position;
        if (backwards() && position == end && groupStart > begin)
            enterGroupEndingAt(groupStart);
    }

private:
    void enterGroupEndingAt(std::size_t groupEnd) {
        end = groupEnd;
        groupStart = groupEnd;
        while (groupStart > begin &&
               (groupStart == groupEnd || sameKeys(order[groupStart - 1], order[groupEnd - 1])))
            --groupStart;
        position = groupStart;
    }

    bool sameKeys(std::uint32_t a, std::uint32_t b) const {
        return haveSameKeys(*table, *keys, a, b);
    }
};

/// The name of the table at a place in the store, as SQLite knows it.
QString sqlNameOfStoredTable(std::size_t number) {
    return quotedSqlName(QStringLiteral("stored_table_%1").arg(number));
}

int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
            char** error) {
    auto* data = static_cast<StoreModuleData*>(aux);
    const ColumnStore* store = data->store;
    const std::size_t number = argc > 3 ? std::size_t(std::strtoul(argv[3], nullptr, 10)) : 0;
    if (argc != 4 || number >= store->tables.size()) {
        *error = sqlite3_mprintf("no such stored table");
        return SQLITE_ERROR;
    }
    const StoredTable& table = *store->tables[number];
    QStringList columns;
    for (const auto& c : table.header.columns)
        columns << quotedSqlName(c.name) + QLatin1Char(' ') + QLatin1String(declaredType(c.kind));
    const QByteArray schema =
        QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QLatin1String(", "))).toUtf8();
    const int rc = sqlite3_declare_vtab(db, schema.constData());
    if (rc != SQLITE_OK)
        return rc;
    auto* vtab = new StoreTable();
    vtab->table = &table;
    vtab->ordersOfTable = &data->orders[number];
    *out = vtab;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete static_cast<StoreTable*>(vtab);
    return SQLITE_OK;
}

enum class Walk { Unordered, Forwards, Backwards };

/// How the rows must be walked to give the ORDER BY: it may ask for nothing but the rows in
/// `keys` order from its second key on (the first is fixed by the equality), then rowid;
/// the keys all ascending (walked forwards) or all descending (backwards), rowid ascending.
Walk walkForOrder(const sqlite3_index_info* info, const std::vector<int>& keys,
                  const StoredTable& table) {
    std::vector<int> expected(keys.begin() + 1, keys.end());
    expected.push_back(-1); // rowid
    if (info->nOrderBy > int(expected.size()))
        return Walk::Unordered;
    const bool descending = info->nOrderBy > 0 && info->aOrderBy[0].desc;
    for (int i = 0; i < info->nOrderBy; ++i) {
        const auto& term = info->aOrderBy[i];
        if (term.iColumn != expected[std::size_t(i)])
            return Walk::Unordered;
        if (term.iColumn < 0 ? bool(term.desc) : bool(term.desc) != descending)
            return Walk::Unordered;
        if (term.iColumn >= 0 && !isNumberKind(table.columns[std::size_t(term.iColumn)].kind()))
            return Walk::Unordered;
    }
    return descending ? Walk::Backwards : Walk::Forwards;
}

/// The plan xFilter is given: 0 for a whole scan in file order, else the key order's number
/// and the direction of the walk.
int encodeLookup(int orderNumber, bool backwards) {
    return (orderNumber + 1) * 2 + (backwards ? 1 : 0);
}

int bestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
    auto* vtab = static_cast<StoreTable*>(base);
    const double rows = double(std::max<std::size_t>(vtab->table->rowCount, 1));
    info->idxNum = 0;
    info->estimatedCost = rows;
    info->estimatedRows = sqlite3_int64(rows);
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1; // a whole scan runs in file order

    int chosen = -1;
    int chosenConstraint = -1;
    Walk chosenWalk = Walk::Unordered;
    for (std::size_t o = 0; o < vtab->orders().size(); ++o) {
        const int key = vtab->orders()[o].keys.front();
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn != key)
                continue;
            // Rows for several IN values come one value after another, not in order.
            const Walk walk = sqlite3_vtab_in(info, i, -1)
                                  ? Walk::Unordered
                                  : walkForOrder(info, vtab->orders()[o].keys, *vtab->table);
            if (chosen < 0 || (walk != Walk::Unordered && chosenWalk == Walk::Unordered)) {
                chosen = int(o);
                chosenConstraint = i;
                chosenWalk = walk;
            }
        }
    }
    if (chosen < 0)
        return SQLITE_OK;
    info->idxNum = encodeLookup(chosen, chosenWalk == Walk::Backwards);
    // SQLite checks each row again (omit stays 0): the look-up compares numbers only and
    // may give more rows than match, never fewer.
    info->aConstraintUsage[chosenConstraint].argvIndex = 1;
    info->estimatedCost = 20 + rows / 20;
    info->estimatedRows = sqlite3_int64(1 + rows / 20);
    info->orderByConsumed = chosenWalk != Walk::Unordered ? 1 : 0;
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new StoreCursor();
    return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* cursor) {
    delete static_cast<StoreCursor*>(cursor);
    return SQLITE_OK;
}

/// The places in a key order whose first key may equal the value: none for Null, all for
/// text and the like (SQLite judges each row), else those that equal it as a number.
std::pair<std::size_t, std::size_t> placesEqualTo(sqlite3_value* value,
                                                  const std::vector<std::uint32_t>& rows,
                                                  const StoredColumn& column) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) // "= Null" is never true
        return {0, 0};
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return {0, rows.size()};
    const double key = sqlite3_value_double(value);
    // Null (and NaN) cells sort first and never equal a number.
    const auto below = [&](std::uint32_t row, double k) {
        return readsAsNull(column, row) || column.number(row) < k;
    };
    const auto above = [&](double k, std::uint32_t row) {
        return !readsAsNull(column, row) && k < column.number(row);
    };
    const auto first = std::lower_bound(rows.begin(), rows.end(), key, below);
    const auto last = std::upper_bound(first, rows.end(), key, above);
    return {std::size_t(first - rows.begin()), std::size_t(last - rows.begin())};
}

int filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = static_cast<StoreCursor*>(base);
    auto* vtab = static_cast<StoreTable*>(base->pVtab);
    const std::size_t rowCount = vtab->table->rowCount;
    *cursor = StoreCursor{};
    cursor->pVtab = vtab;
    cursor->end = rowCount;
    const int orderNumber = idxNum / 2 - 1;
    if (orderNumber < 0 || orderNumber >= int(vtab->orders().size()) || argc < 1)
        return SQLITE_OK;

    StoredKeyOrder& order = vtab->orders()[std::size_t(orderNumber)];
    const std::vector<std::uint32_t>& rows = order.rowsOf(*vtab->table);
    cursor->order = rows.data();
    const auto [first, last] =
        placesEqualTo(argv[0], rows, vtab->table->columns[std::size_t(order.keys.front())]);
    cursor->position = first;
    cursor->end = last;
    if (idxNum % 2 == 1 && first != last) {
        cursor->table = vtab->table;
        cursor->keys = &order.keys;
        cursor->walkBackwards(first, last);
    }
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    static_cast<StoreCursor*>(base)->next();
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base) {
    const auto* cursor = static_cast<StoreCursor*>(base);
    return cursor->position >= cursor->end;
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int i) {
    const auto* cursor = static_cast<StoreCursor*>(base);
    const auto* vtab = static_cast<const StoreTable*>(base->pVtab);
    const StoredColumn& c = vtab->table->columns[std::size_t(i)];
    const std::size_t row = cursor->row();
    if (c.isNull(row)) {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    switch (c.kind()) {
    case Value::Kind::Boolean:
        sqlite3_result_int(context, c.boolean(row) ? 1 : 0);
        break;
    case Value::Kind::Integer:
        sqlite3_result_int64(context, c.integer(row));
        break;
    case Value::Kind::Double:
    case Value::Kind::DateTime: // as the day count, which sorts in time order
    case Value::Kind::Single:
    case Value::Kind::Currency: // as a number, so that arithmetic and comparisons work
        sqlite3_result_double(context, c.number(row));
        break;
    case Value::Kind::Text: {
        const QByteArray& text = c.utf8(row);
        // The store outlives every statement: SQLite may read the bytes where they are.
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_STATIC);
        break;
    }
    case Value::Kind::Null:
        sqlite3_result_null(context);
        break;
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
    *out = sqlite3_int64(static_cast<StoreCursor*>(base)->row()) + 1; // place in the file
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = openCursor;
    m.xClose = closeCursor;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m; // no xUpdate: the tables are read-only
}

const sqlite3_module storeModule = makeModule();

[[noreturn]] void refused(sqlite3* db, const ColumnStore& store, const QString& table) {
    throw DbError(QStringLiteral("The database file \"%1\" cannot be loaded: table \"%2\": %3.")
                      .arg(store.path, table, QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

std::optional<QString> storedTableSqlName(const ColumnStore& store, const QString& table) {
    const StoredTable* found = store.find(table);
    for (std::size_t t = 0; found && t < store.tables.size(); ++t)
        if (store.tables[t].get() == found)
            return sqlNameOfStoredTable(t);
    return std::nullopt;
}

void attachStoreTables(sqlite3* db, const ColumnStore& store) {
    auto* data = new StoreModuleData{&store, {}};
    for (const auto& table : store.tables)
        data->orders.push_back(keyOrdersOf(*table));
    // SQLite owns the data from here on and frees it with the connection (or at once when
    // the module cannot be made).
    const auto destroy = [](void* p) { delete static_cast<StoreModuleData*>(p); };
    if (sqlite3_create_module_v2(db, "jet_store", &storeModule, data, destroy) != SQLITE_OK)
        refused(db, store, QString());
    for (std::size_t t = 0; t < store.tables.size(); ++t) {
        const QByteArray sql = QStringLiteral("CREATE VIRTUAL TABLE %1 USING jet_store(%2)")
                                   .arg(sqlNameOfStoredTable(t))
                                   .arg(t)
                                   .toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            refused(db, store, store.tables[t]->header.name);
    }
}

} // namespace qrx
