// The stored tables as SQLite reads them in place: every query answers as it would on a
// plain SQLite copy of the same rows (same values, types, declared types and order).

#include "JetFiles.h"
#include "forecast/ColumnStore.h"
#include "forecast/ReadingPlace.h"
#include "forecast/SqlDialect.h"
#include "forecast/StoreTableModule.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>

using namespace qrx;

namespace {

/// A table with a column of every kind, with Nulls (Jet's Boolean has none) and text
/// differing in case; its indexes have ties, Nulls, negatives and minus zero within a key.
jetw::Table kindsTable() {
    using jetw::ColumnType;
    // Columns and rows stay empty here and are filled in below; the index list is complete, and it
    // names columns that exist only once t.columns is set.
    jetw::Table t{"kinds",
                  {},
                  {},
                  {{"KINDIDX", {"id"}, false, false},
                   {"KINDSTAMP", {"id", "stamp"}, false, false},
                   {"KINDAMOUNT", {"amount", "ratio"}, false, false},
                   {"KINDVALUE", {"value", "small"}, false, false}}};
    // The order here is the order of the cells in each row, so it must match the parameters of the
    // lambda below. StoredValuesKeepTheirKinds also reads label, amount and ratio by position, as
    // columns 6, 2 and 3.
    t.columns = {{"id", ColumnType::Long},         {"flag", ColumnType::Boolean},
                 {"amount", ColumnType::Currency}, {"ratio", ColumnType::Single},
                 {"value", ColumnType::Double},    {"stamp", ColumnType::DateTime},
                 {"label", ColumnType::Text, 20},  {"small", ColumnType::Byte}};
    // An empty {} passed for a cell makes it Null. The id is a plain integer, so no row of this
    // table can have a Null id.
    auto row = [](std::int64_t id, jetw::Cell flag, jetw::Cell amount, jetw::Cell ratio,
                  jetw::Cell value, jetw::Cell when, jetw::Cell label, jetw::Cell small) {
        return std::vector<jetw::Cell>{id, flag, amount, ratio, value, when, label, small};
    };
    // The order of the rows matters. Id 3 has one row at stamp 45000.25 and three at 45000, so
    // newest first must give "abc", then "", "tie" and "tie again" in file order. Two rows of id 2
    // have a Null stamp, and the two rows of id 4 share amount -5 and differ in the sign of their
    // zero value. Rows 0, 2 and 3 are also checked by number in StoredValuesKeepTheirKinds.
    t.rows = {
        row(3, true, jetw::Currency{12345}, 0.3, 1.5, jetw::DateTime{45000.25}, "abc",
            std::int64_t(7)),
        row(1, false, jetw::Currency{-5}, 0.5, 2.5, jetw::DateTime{-1.5}, "ABC", std::int64_t(0)),
        row(2, false, {}, {}, {}, {}, {}, {}),
        row(3, true, jetw::Currency{10000}, 0.1, -0.75, jetw::DateTime{45000}, "",
            std::int64_t(255)),
        row(2, false, jetw::Currency{99999999}, 1e-8, 1e300, jetw::DateTime{1}, "a,b",
            std::int64_t(1)),
        row(3, false, jetw::Currency{1}, 0.2, 4.0, jetw::DateTime{45000}, "tie", std::int64_t(3)),
        row(2, true, {}, {}, {}, {}, "no stamp", {}),
        row(3, true, jetw::Currency{2}, 0.4, 8.0, jetw::DateTime{45000}, "tie again",
            std::int64_t(4)),
        row(4, true, jetw::Currency{-5}, {}, 0.0, jetw::DateTime{3}, "zero", std::int64_t(5)),
        row(4, false, jetw::Currency{-5}, -0.5, -0.0, jetw::DateTime{-2}, "minus zero",
            std::int64_t(5)),
    };
    return t;
}

/// Numbers of every number kind, each column its own index: a look-up finds a value only
/// where the key order sorts every number by its value.
jetw::Table numbersTable() {
    using jetw::ColumnType;
    jetw::Table t{"numbers",
                  {},
                  {},
                  {{"XIDX", {"x"}, false, false},
                   {"CIDX", {"c"}, false, false},
                   {"NIDX", {"n"}, false, false},
                   {"FIDX", {"f"}, false, false}}};
    t.columns = {{"x", ColumnType::Double},
                 {"c", ColumnType::Currency},
                 {"n", ColumnType::Long},
                 {"f", ColumnType::Single}};
    // Signs, sizes and both zeros are mixed out of order, so neither the file order nor an order
    // by raw bits would pass for the order by value.
    const double xs[] = {3.5,  -2.25, 0.0,    -1e-300, 1e300, -7.0, 42.0, -0.0,  1e-10,
                         -1e9, 5e-5,  -3.5e7, 2.0,     -0.5,  8.75, -64,  1000.5};
    std::int64_t i = 0;
    for (const double x : xs) {
        // The sign alternates to give the integer kinds negatives too: row 0 gets Currency 3
        // (0.0003) and Long 1, row 1 gets Currency -7922 (-0.7922) and Long -104730.
        const std::int64_t sign = i % 2 ? -1 : 1;
        // The Single column runs from -2 to 2 in steps of a quarter. Such values are exact in a
        // float, so a look-up by the widened double can match them.
        t.rows.push_back(
            {x, jetw::Currency{sign * (i * 7919 + 3)}, sign * (i * 104729 + 1), double(i - 8) / 4});
        ++i;
    }
    return t;
}

// Owns one private in-memory database for its lifetime. Every open of ":memory:" makes a separate
// database, so two of these never see each other's tables. sqlite3_close refuses while a statement
// is still open, hence the finalize calls in the helpers.
struct Connection {
    sqlite3* db = nullptr;
    Connection() { sqlite3_open(":memory:", &db); }
    ~Connection() { sqlite3_close(db); }
};

/// The rows bound as SQLite holds them: numbers of every kind but Integer and Boolean as
/// doubles, text as text (the column types name the kind, as in the stored tables).
void loadPlainCopy(sqlite3* db, const JetSnapshot& snapshot) {
    // Quoting makes SQLite take a name as an identifier even where it is also a keyword.
    auto quoted = [](const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); };
    for (std::size_t n = 0; n < snapshot.tables.size(); ++n) {
        const auto& t = snapshot.tables[n];
        QStringList columns;
        QStringList params;
        for (const auto& c : t.columns) {
            // The declared type does two jobs: it sets the affinity SQLite applies to the stored
            // values, and answer() reports it for comparison with the store's own.
            columns << quoted(c.name) + QLatin1Char(' ') + QLatin1String(declaredType(c.kind));
            params << QStringLiteral("?");
        }
        const QString create =
            QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name), columns.join(','));
        // A failed ASSERT only leaves this function, which must return void for that. GoogleTest
        // still skips the test body, since the failure happened during SetUp.
        ASSERT_EQ(sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        const QString text =
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted(t.name), params.join(','));
        // One statement per table, prepared once and run again for each row with new values.
        ASSERT_EQ(sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &insert, nullptr),
                  SQLITE_OK);
        for (const auto& row : t.rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                const Value& v = row[i];
                // SQLite counts parameters from 1, the row's cells count from 0.
                const int p = int(i) + 1;
                if (v.isNull())
                    sqlite3_bind_null(insert, p);
                else if (v.kind() == Value::Kind::Integer)
                    sqlite3_bind_int64(insert, p, v.toInteger());
                else if (v.kind() == Value::Kind::Boolean)
                    sqlite3_bind_int(insert, p, v.toDouble() != 0);
                else if (v.kind() == Value::Kind::Text)
                    sqlite3_bind_text(insert, p, v.toText().toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_double(insert, p, v.toDouble());
            }
            // An INSERT returns no rows, so one step completes it. The reset allows the next
            // binding; old values need no clearing, as each row binds every parameter again.
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // The copy gets the same indexes over the same columns, so look-ups there can also go
        // through a key.
        for (std::size_t i = 0; i < t.indexes.size(); ++i) {
            QStringList keys;
            for (const QString& k : t.indexes[i].columns)
                keys << quoted(k);
            // Index names share one namespace across the whole database, so the name is built from
            // positions: the second index of the first table is i0_1.
            const QString index = QStringLiteral("CREATE INDEX i%1_%2 ON %3 (%4)")
                                      .arg(n)
                                      .arg(i)
                                      .arg(quoted(t.name), keys.join(','));
            ASSERT_EQ(sqlite3_exec(db, index.toUtf8().constData(), nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
    }
}

/// Every cell of a query's answer with its storage class, the declared type of each column
/// first; numbers by the bits of their double.
QStringList answer(sqlite3* db, const QString& query) {
    // The result has one entry per column in the form name:type, then one entry per row, so a
    // query that finds nothing still returns its header.
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    // A query that does not compile becomes a single "error: " entry instead of a test failure
    // here; callers have to look for it.
    if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        // SQLite gives a declared type only for a result that is directly a table column. For an
        // expression such as count(*) it returns null, shown as "-".
        const char* declared = sqlite3_column_decltype(stmt, c);
        out << QString::fromUtf8(sqlite3_column_name(stmt, c)) + QLatin1Char(':') +
                   QString::fromUtf8(declared ? declared : "-");
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                // Text gets a "t" and numbers an "n" in front, so a Null cannot be confused with
                // the text "null".
                row << QStringLiteral("null");
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: {
                // One form for both: a copy stores whole numbers of its DATETIME, CURRENCY
                // and SINGLE columns as integers (their affinity is NUMERIC), and the program
                // reads them by the declared type either way.
                const double d = sqlite3_column_double(stmt, c);
                // Comparing bits tells 0.0 from -0.0, which == does not: they come out as
                // n0000000000000000 and n8000000000000000. An integer 1 and a double 1.0 both give
                // n3ff0000000000000.
                quint64 bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                row << QStringLiteral("n%1").arg(bits, 16, 16, QLatin1Char('0'));
                break;
            }
            default:
                row << QStringLiteral("t") + QString::fromUtf8(reinterpret_cast<const char*>(
                                                 sqlite3_column_text(stmt, c)));
            }
        }
        out << row.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return out;
}

class StoreTableTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite.
    static void SetUpTestSuite() {
        TempDir dir;
        const QString path = dir.filePath("QRX.ntw");
        jetw::DatabaseContent content = qrxtest::forecastContent();
        content.tables.push_back(numbersTable());
        // The kinds table must stay last: StoredValuesKeepTheirKinds fetches it with
        // tables.back().
        content.tables.push_back(kindsTable());
        qrxtest::writeFile(path, content);
        s_snapshot = new JetSnapshot(readJetSnapshot(path));
    }
    static void TearDownTestSuite() {
        delete s_snapshot;
        s_snapshot = nullptr;
    }

    // Both databases come from the same snapshot, so a difference in their answers lies in how the
    // store holds or serves the rows, not in how the file was read. The store has to exist before
    // its tables can be attached.
    void SetUp() override {
        m_store = storeOf(*s_snapshot);
        attachStoreTables(m_inPlace.db, *m_store);
        loadPlainCopy(m_copy.db, *s_snapshot);
    }

    /// A query as each connection takes it: the store's tables under SQLite's names for
    /// them, the copy's under their own.
    QString inPlace(const QString& jet) const {
        return translateJetSql(
                   jet,
                   [this](const QString& table) { return storedTableSqlName(*m_store, table); })
            .sql;
    }
    static QString onCopy(const QString& jet) {
        return translateJetSql(jet,
                               [](const QString& table) {
                                   return std::optional<QString>(quotedSqlName(table));
                               })
            .sql;
    }

    static JetSnapshot* s_snapshot;
    // Declared before the connections on purpose of order: members are destroyed in reverse, so
    // the databases close before the store their tables read from is freed.
    std::unique_ptr<ColumnStore> m_store;
    Connection m_inPlace;
    Connection m_copy;
};

JetSnapshot* StoreTableTest::s_snapshot = nullptr;

TEST_F(StoreTableTest, QueriesAnswerAsOnAPlainCopy) {
    const char* queries[] = {
        // The program's and qrx-query's shapes.
        "select * from stat",
        "select count(*) from stat",
        "Select Date ,Close ,Sign, DailyProfit from STAT where id = 1 order by date",
        "Select TOP 6 Date, Close from STAT where id = 1 order by date desc",
        "select * from advice where id = 1 order by sortnr",
        "select VerNo from Version",
        "select Name from IDname where id = 2",
        // Look-ups by a key given in other forms, or none.
        "select * from stat where id = '2'",
        "select * from stat where id = 2.0",
        "select * from stat where id = 2.5",
        "select * from stat where id = null",
        "select * from stat where id in (2, 1) order by Date, Close",
        "select * from stat where id in (2, 1) order by Date",
        "select * from stat where id = 1 order by Close desc",
        "select * from stat where id = 1 and Date > 45355",
        "select * from stat where id >= 2 order by rowid desc",
        // Text compared and sorted without regard to case; Nulls.
        "select Close from stat where Sign = 'b'",
        "select Sign, count(*) from stat group by Sign order by Sign",
        // (Minus zero left out: the store keeps its sign, SQLite's own tables store 0.)
        "select * from kinds where label is null or label <> 'minus zero' order by label, id",
        "select * from kinds where label = 'abc'",
        "select id from kinds where label is null or value is null",
        "select * from kinds where id = 3",
        "select * from kinds where id = 3 order by rowid",
        // Newest first: ties in file order, Nulls last.
        "select * from kinds where id = 3 order by stamp desc",
        "select TOP 2 label from kinds where id = 3 order by stamp desc",
        "select label from kinds where id = 2 order by stamp desc",
        "select label from kinds where id = '3' order by stamp desc",
        "select label from kinds where id = 4 order by stamp desc",
        "select label from kinds where id in (3, 2) order by stamp desc",
        "select label from kinds where id = 3 order by stamp desc, rowid desc",
        "select label from kinds where id = 3 order by stamp desc, label",
        // Look-ups through keys of every number kind: negatives, Nulls, zero and minus zero.
        "select label from kinds where amount = -0.0005 order by ratio",
        "select label from kinds where amount = 9999.9999",
        "select label from kinds where amount = '-0.0005' order by ratio desc",
        "select label from kinds where value = 0 order by small",
        "select label from kinds where value = -0.75",
        "select label from kinds where value = 1e300",
        "select ratio, amount, stamp from kinds where ratio = 0.5 or amount > 1",
        "select sum(amount), min(ratio), max(stamp), avg(value) from kinds",
        "select flag, count(*) from kinds group by flag order by flag",
        "select id, amount * 2, stamp + 1, ratio * 1 from kinds order by id, rowid",
        // Joins between two tables.
        "select s.Date, n.Name from stat s inner join IDname n on s.id = n.id order by s.Date, "
        "n.Name, s.Close",
        "select n.Name, count(s.id) from IDname n left join stat s on s.id = n.id group by "
        "n.Name order by n.Name",
        "select a.Advice, k.label from advice a, kinds k where a.sortnr = k.id order by "
        "a.Advice, k.rowid",
        "select distinct id from stat order by id desc",
    };
    for (const char* jet : queries) {
        const QString sql = inPlace(QString::fromUtf8(jet));
        ASSERT_FALSE(sql.isEmpty()) << jet;
        const QStringList answered = answer(m_inPlace.db, sql);
        EXPECT_EQ(answered, answer(m_copy.db, onCopy(QString::fromUtf8(jet)))) << jet;
        EXPECT_FALSE(answered.value(0).startsWith(QStringLiteral("error"))) << jet;
    }
}

TEST_F(StoreTableTest, EveryNumberIsFoundThroughItsKey) {
    const StoredTable* numbers = m_store->find(QStringLiteral("numbers"));
    ASSERT_NE(numbers, nullptr);
    for (std::size_t c = 0; c < numbers->columns.size(); ++c) {
        const QString column = numbers->header.columns[c].name;
        for (std::size_t r = 0; r < numbers->rowCount; ++r) {
            const QString sql = QStringLiteral("select rowid from numbers where %1 = %2")
                                    .arg(column)
                                    .arg(numbers->columns[c].number(r), 0, 'g', 17);
            const QStringList found = answer(m_inPlace.db, inPlace(sql));
            EXPECT_EQ(found, answer(m_copy.db, onCopy(sql))) << qPrintable(sql);
            EXPECT_GE(found.size(), 2) << qPrintable(sql); // a header and at least a row
        }
    }
}

TEST_F(StoreTableTest, AnInstrumentsRowsComeInDateOrderWithoutSorting) {
    for (const char* jet : {"Select Date ,Close from STAT where id = 1 order by date",
                            "Select TOP 6 Date,Close from STAT where id = 1 order by date DESC"}) {
        const QString plan = answer(m_inPlace.db, QStringLiteral("EXPLAIN QUERY PLAN ") +
                                                      inPlace(QString::fromUtf8(jet)))
                                 .join(QLatin1Char(' '));
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE")))
            << jet << ": " << qPrintable(plan);
        EXPECT_FALSE(plan.startsWith(QStringLiteral("error"))) << jet << ": " << qPrintable(plan);
    }
}

TEST_F(StoreTableTest, RowidIsThePlaceInTheFileAndTablesTakeNoWrites) {
    auto number = [&](const char* query) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_inPlace.db, inPlace(QString::fromLatin1(query)).toUtf8().constData(),
                           -1, &stmt, nullptr);
        const qint64 n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return n;
    };
    EXPECT_EQ(number("select rowid from IDname where id = 1"), 2);
    char* error = nullptr;
    const QByteArray remove =
        (QStringLiteral("delete from ") + *storedTableSqlName(*m_store, QStringLiteral("stat")))
            .toUtf8();
    EXPECT_NE(sqlite3_exec(m_inPlace.db, remove.constData(), nullptr, nullptr, &error), SQLITE_OK);
    sqlite3_free(error);
    EXPECT_EQ(number("select count(*) from stat"), 11);
}

TEST_F(StoreTableTest, StoredValuesKeepTheirKinds) {
    // The table was written as "kinds", so this also shows that find() ignores case.
    const StoredTable* kinds = m_store->find(QStringLiteral("KINDS"));
    ASSERT_NE(kinds, nullptr);
    const auto& source = s_snapshot->tables.back();
    ASSERT_EQ(kinds->rowCount, source.rows.size());
    // Both sides of this comparison stem from the snapshot. The fixed values after the loop tie
    // the result to what kindsTable() wrote.
    for (std::size_t r = 0; r < source.rows.size(); ++r)
        for (std::size_t c = 0; c < source.columns.size(); ++c)
            EXPECT_EQ(kinds->value(r, c), source.rows[r][c]) << "row " << r << " column " << c;
    // A Single equals only another Single, so a ratio widened to a double on the way would fail
    // here. Currency{12345} counts ten-thousandths, that is 1.2345.
    EXPECT_EQ(kinds->value(0, 3), Value::single(0.3f));
    EXPECT_EQ(kinds->value(0, 2), Value::currency(Currency{12345}));
    // Row 2 has no label and row 3 has an empty one; the store must keep the two apart.
    EXPECT_TRUE(kinds->value(2, 6).isNull());
    EXPECT_EQ(kinds->value(3, 6), Value::text(QString()));
}

} // namespace
