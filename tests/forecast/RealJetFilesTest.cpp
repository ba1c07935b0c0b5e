// The real Access 97 files made by Microsoft's own engine.

#include "JetFiles.h"
#include "forecast/Database.h"

#include <gtest/gtest.h>

using namespace qrx;
using qrxtest::realFile;

namespace {

// Sorting frees the tests from the order in which the indexes are listed. QString sorts capitals
// before small letters, so an expected list has \"PrimaryKey\" ahead of \"column10\".
QStringList indexNames(const Database& db, const QString& table) {
    QStringList names;
    for (const auto& index : db.indexes(table))
        names << index.name;
    names.sort();
    return names;
}

} // namespace

TEST(RealJetFilesTest, TablesColumnsAndEveryValueType) {
    const auto db = Database::open(realFile("testV1997.mdb"));
    EXPECT_EQ(db->tableNames(), QStringList({"Table1", "Table2", "Table3", "Table4"}));
    // The table is called \"Table1\" in the file; the small letters check that look-up by name
    // ignores case.
    EXPECT_EQ(db->columnNames("table1"),
              QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    EXPECT_EQ(db->columnNames("Table2").size(), 89);

    const auto rs = db->openTable("Table1", Recordset::Kind::Table);
    const auto& data = *rs->data();
    using K = Value::Kind;
    // Kinds are listed in column order, A to I. C, D and E all arrive as Integer.
    EXPECT_EQ(data.columnKinds,
              std::vector<K>({K::Text, K::Text, K::Integer, K::Integer, K::Integer, K::Double,
                              K::DateTime, K::Currency, K::Boolean}));
    // Stops the test here when the count is wrong, because the rows are indexed below.
    ASSERT_EQ(data.rows.size(), 2u);
    // The zeros in this row are real values, each of its column's kind, and must not turn into
    // Null.
    EXPECT_EQ(data.rows[0],
              std::vector<Value>({Value::text("a"), Value::text("b"), Value::integer(0),
                                  Value::integer(0), Value::integer(0), Value::real(0),
                                  Value::dateTime(JetDateTime::fromDate(QDate(1981, 12, 12))),
                                  Value::currency(Currency{0}), Value::boolean(false)}));
    // Currency holds ten-thousandths as a whole number: 35000 / 10000 = 3.5, the value the query
    // below looks for and the display text shows as 3.5000.
    EXPECT_EQ(
        data.rows[1],
        std::vector<Value>({Value::text("abcdefg"), Value::text("hijklmnop"), Value::integer(2),
                            Value::integer(222), Value::integer(333333333), Value::real(444.555),
                            Value::dateTime(JetDateTime::fromDate(QDate(1974, 9, 21))),
                            Value::currency(Currency{35000}), Value::boolean(true)}));
    // Through a query the kinds and exact values come back the same.
    const auto q = db->openQuery("select H, G, F, I from table1 where h = 3.5");
    // Names are asked for in mixed case and the columns were selected in another order than the
    // table has them, so each value must be found by name and not by position.
    EXPECT_EQ(q->value("h"), Value::currency(Currency{35000}));
    EXPECT_EQ(q->value("H").toDisplayString(), QStringLiteral("3.5000"));
    EXPECT_EQ(q->value("g").toDate(), QDate(1974, 9, 21));
    EXPECT_EQ(q->value("F").toDouble(), 444.555);
    EXPECT_EQ(q->value("I"), Value::boolean(true));
}

// The expected lists hold the names a caller can use as an index; relationships are kept out
// although the file stores entries for them as well.
TEST(RealJetFilesTest, IndexNamesLeaveOutRelationshipEntries) {
    const auto db = Database::open(realFile("testV1997.mdb"));
    EXPECT_EQ(indexNames(*db, "Table1"), QStringList({"B", "PrimaryKey"}));
    EXPECT_EQ(indexNames(*db, "Table2"),
              QStringList({"PrimaryKey", "column10", "column14", "column75", "id"}));
    EXPECT_EQ(indexNames(*db, "Table3"), QStringList({"PrimaryKey", "id"}));
    // Each of the two indexes has a single column: \"B\" is on column B and \"PrimaryKey\" on
    // column A. Only the latter may carry the primary key mark.
    for (const auto& index : db->indexes("Table1")) {
        EXPECT_EQ(index.columns, QStringList(index.name == "B" ? "B" : "A"))
            << index.name.toStdString();
        EXPECT_EQ(index.primaryKey, index.name == "PrimaryKey");
    }

    const auto idx = Database::open(realFile("indexTestV1997.mdb"));
    // "Table2Table1" and "Table3Table1" are relationship entries, not indexes with columns.
    EXPECT_EQ(indexNames(*idx, "Table1"), QStringList({"PrimaryKey", "id"}));
}

TEST(RealJetFilesTest, NullsAndAggregatesOverFiveHundredRows) {
    const auto db = Database::open(realFile("compIndexTestV1997.mdb"));
    const auto q = db->openQuery("select sum(CD_AGENTE) as s, min(CD_AGENTE) as lo, "
                                 "max(cd_agente) as hi, count(*) as n, count(CD_AGENTE) as c "
                                 "from Table1");
    // The sum of an Integer column must itself be an Integer, not a real number, since the kinds
    // are compared too.
    EXPECT_EQ(q->value("s"), Value::integer(1563456));
    EXPECT_EQ(q->value("lo"), Value::integer(19));
    EXPECT_EQ(q->value("hi"), Value::integer(4813));
    // count(*) counts rows and count(CD_AGENTE) skips Nulls, so 512 - 510 = 2 rows have no number.
    // The next query finds just those two.
    EXPECT_EQ(q->value("n"), Value::integer(512));
    EXPECT_EQ(q->value("c"), Value::integer(510));

    const auto nulls = db->openQuery("select DC_AGENTE from Table1 where CD_AGENTE is null");
    // The record count of a query result covers only the rows visited so far, so the test goes to
    // the end before asking for the total.
    nulls->moveLast();
    EXPECT_EQ(nulls->recordCount(), 2);

    // Without a query or an index the rows come as the file stores them. The checks use several
    // spellings of the table and column names on purpose.
    const auto table = db->openTable("TABLE1", Recordset::Kind::Dynaset);
    EXPECT_EQ(table->value("cd_agente"), Value::integer(19)); // file order
    table->moveNext();
    EXPECT_EQ(table->value("CD_AGENTE"), Value::integer(27));
    table->moveNext();
    EXPECT_EQ(table->value("CD_AGENTE"), Value::integer(35));
    EXPECT_EQ(table->value("RS_AGENTE"), Value::text("abc"));
}

TEST(RealJetFilesTest, SetIndexAndSeek) {
    const auto db = Database::open(realFile("indexTestV1997.mdb"));
    const auto table = db->openTable("Table1", Recordset::Kind::Table);
    // Any case is accepted, but index() answers with the name as the file spells it.
    table->setIndex("ID");
    EXPECT_EQ(table->index(), QStringLiteral("id"));
    // Seek compares with the key of the index set above, so setIndex has to come first.
    table->seek("=", 2);
    EXPECT_FALSE(table->noMatch());
    EXPECT_EQ(table->value("data"), Value::text("baz11-2"));
    // No row has the key 9. A failed seek leaves no current row instead of staying on the row
    // found before, so reading a value throws.
    table->seek("=", 9);
    EXPECT_TRUE(table->noMatch());
    EXPECT_FALSE(table->hasCurrentRow());
    EXPECT_THROW(table->value("data"), DbError);
    // A failed seek does no lasting harm: the next one finds its row without any move in between.
    table->seek("=", 0);
    EXPECT_EQ(table->value("data"), Value::text("baz0"));

    // The message must name the index asked for, the table and the file, so that a user can tell
    // which of several databases lacks the index.
    try {
        table->setIndex("Table2Table1");
        FAIL() << "a relationship entry is not an index";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("\"Table2Table1\"")) << e.what();
        EXPECT_TRUE(e.message().contains("table \"Table1\"")) << e.what();
        EXPECT_TRUE(e.message().contains("indexTestV1997.mdb")) << e.what();
    }
}
