// Result sets: moves, the record count rule, column look-up and the reposition notice.

#include "JetFiles.h"
#include "forecast/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qrx;

namespace {

// Writes and opens a small database of its own for each test, so no test depends on what another
// did.
class RecordsetTest : public ::testing::Test {
protected:
    // The three rows are (0, \"\"), (Null, Null) and (5, \"x\") in file order; std::monostate
    // stands for Null. Tests rely on this order when they move from row to row.
    void SetUp() override {
        // Null, zero and empty text side by side, in a number and a text column.
        jetw::Table t{"Cells",
                      {{"n", jetw::ColumnType::Long}, {"txt", jetw::ColumnType::Text, 20}},
                      {{std::int64_t(0), std::string()},
                       {std::monostate{}, std::monostate{}},
                       {std::int64_t(5), std::string("x")}},
                      {}};
        qrxtest::writeFile(m_dir.filePath("cells.mdb"), {{t}});
        m_db = Database::open(m_dir.filePath("cells.mdb"));
    }

    // Declared before m_db, so it is destroyed after it: the fixture lets go of the database
    // before the directory that holds its file.
    TempDir m_dir;
    std::shared_ptr<Database> m_db;
};

} // namespace

TEST_F(RecordsetTest, NullIsNeitherZeroNorEmptyText) {
    const auto rs = m_db->openTable("cells", Recordset::Kind::Dynaset);
    EXPECT_EQ(rs->value("N"), Value::integer(0));
    EXPECT_EQ(rs->value("TXT"), Value::text(QString()));
    rs->moveNext();
    EXPECT_TRUE(rs->value("n").isNull());
    EXPECT_TRUE(rs->value("txt").isNull());
    // Queries see the same difference.
    const auto q = m_db->openQuery("select count(*) as c from cells where txt = ''");
    // Only the first row matches. In SQL a comparison of Null with '' is not true, so the Null row
    // is not counted.
    EXPECT_EQ(q->value("C"), Value::integer(1));
}

// A query's record count is the number of the furthest row visited, not the size of the result.
// Over three rows it goes 1 on opening, 2 after a step, still 2 after stepping back, and 3 once
// the last row is reached.
TEST_F(RecordsetTest, MovesAndTheRecordCountRule) {
    const auto rs = m_db->openQuery("select n from cells");
    EXPECT_EQ(rs->recordCount(), 1); // opened on its first row
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->value("n"), Value::integer(0));
    rs->moveNext();
    EXPECT_EQ(rs->recordCount(), 2);
    rs->movePrevious();
    EXPECT_EQ(rs->recordCount(), 2); // visited rows are not forgotten
    rs->moveLast();
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->value("n"), Value::integer(5));
    rs->moveNext(); // from the last row: no current row, no error
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->hasCurrentRow());
    EXPECT_NO_THROW(rs->moveNext());
    EXPECT_TRUE(rs->eof());
    rs->moveFirst();
    EXPECT_EQ(rs->value("n"), Value::integer(0));
    // Stepping back from the first row sets bof without an error, just as stepping past the last
    // one sets eof.
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->recordCount(), 3);

    // A table result set knows its size from the start.
    EXPECT_EQ(m_db->openTable("cells", Recordset::Kind::Table)->recordCount(), 3);
}

// With no rows at all, both ends are reported at once.
TEST_F(RecordsetTest, EmptyResultHasNoCurrentRow) {
    const auto rs = m_db->openQuery("select n from cells where n > 100");
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->bof());
    // Moving in an empty result is allowed and changes nothing; only reading a value throws.
    rs->moveLast();
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_THROW(rs->value("n"), DbError);
}

TEST_F(RecordsetTest, ValueErrorsNameTheColumn) {
    const auto rs = m_db->openQuery("select n from cells");
    try {
        rs->value("Missing");
        FAIL();
    } catch (const DbError& e) {
        // A name that matches no column is quoted as the caller wrote it, together with the file.
        EXPECT_TRUE(e.message().contains("\"Missing\"")) << e.what();
        EXPECT_TRUE(e.message().contains("cells.mdb")) << e.what();
    }
    // Two steps are needed to get past the end: to the last row, then beyond it.
    rs->moveLast();
    rs->moveNext();
    try {
        rs->value("N");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("No current row")) << e.what();
        // The caller asked for \"N\", yet the message gives \"n\", the column's own spelling.
        EXPECT_TRUE(e.message().contains("\"n\"")) << e.what();
    }
    // Once closed, a result set refuses moves and reads with a DbError, while closing it again is
    // harmless.
    rs->close();
    EXPECT_FALSE(rs->isOpen());
    EXPECT_THROW(rs->moveFirst(), DbError);
    EXPECT_THROW(rs->value("n"), DbError);
    EXPECT_NO_THROW(rs->close());
}

TEST_F(RecordsetTest, RepositionListenersHearEveryMove) {
    const auto rs = m_db->openQuery("select n from cells");
    int first = 0;
    int second = 0;
    std::vector<int> countsSeen;
    // The listener captures local variables by reference and asks the result set for its count
    // from inside the notice, so it sees the state after the move.
    rs->addRepositionListener([&] {
        ++first;
        countsSeen.push_back(rs->recordCount());
    });
    // The id is the handle for removing this listener later. The first listener is never removed,
    // so its id is not kept.
    const int id = rs->addRepositionListener([&] { ++second; });
    rs->moveLast();
    rs->moveFirst();
    rs->moveNext();
    rs->movePrevious();
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(countsSeen.front(), 3); // the count is final when the notice of moveLast arrives
    // Removing one listener leaves the other in place: after one more move the first has 5 notices
    // and the second still 4.
    rs->removeRepositionListener(id);
    rs->moveNext();
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 4);
}
