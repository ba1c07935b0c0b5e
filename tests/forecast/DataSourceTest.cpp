// Data sources as the market windows use them.

#include "forecast/DataSource.h"
#include "JetFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qrx;

namespace {

// Gives each test its own forecast file and one open database for its data sources to share. m_dir
// is declared first and so destroyed last, after the fixture has let go of the database.
class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        qrxtest::writeFile(m_dir.filePath("QRX.ntw"), qrxtest::forecastContent());
        m_database = Database::open(m_dir.filePath("QRX.ntw"));
    }

    TempDir m_dir;
    std::shared_ptr<const Database> m_database;
};

} // namespace

TEST_F(DataSourceTest, RefreshRunsTheRecordSourceAndTellsTheGrid) {
    DataSource data1;
    int changed = 0;
    std::vector<int> counts;
    QObject::connect(&data1, &DataSource::recordsetChanged, [&] { ++changed; });
    QObject::connect(&data1, &DataSource::repositioned,
                     [&] { counts.push_back(data1.recordset()->recordCount()); });

    data1.setDatabase(m_database);
    data1.setRecordSource("Select Date,Close from STAT where id = 1 order by date");
    // Setting the database and the query runs nothing; the result set appears with refresh().
    EXPECT_EQ(data1.recordset(), nullptr);
    data1.refresh();
    EXPECT_EQ(changed, 1);
    ASSERT_NE(data1.recordset(), nullptr);
    EXPECT_EQ(data1.recordset()->value("Close"), Value::real(101));

    data1.recordset()->moveLast();
    data1.recordset()->moveFirst();
    // One notice for each of the two moves, both finding 8 rows; refresh() itself sent none.
    EXPECT_EQ(counts, std::vector<int>({8, 8})); // the notice follows the program's own moves

    // A second refresh queries the same open database and gives a fresh result set.
    const Recordset* old = data1.recordset();
    const auto oldDb = data1.recordset()->database();
    data1.setRecordSource("Select Advice from advice where id =1 order by sortnr");
    data1.refresh();
    EXPECT_NE(data1.recordset(), old);
    EXPECT_EQ(data1.recordset()->database(), oldDb);
    EXPECT_EQ(changed, 2);

    data1.closeRecordset();
    EXPECT_EQ(data1.recordset(), nullptr);
    EXPECT_EQ(data1.database(), m_database); // kept for the next refresh
}

TEST_F(DataSourceTest, TakingAResultSetRunsTheOwnQueryOnTheSameDatabase) {
    DataSource data1;
    data1.setDatabase(m_database);
    data1.setRecordSource("Select Date ,Close from STAT where id = 2 order by date");
    data1.refresh();

    DataSource data3; // no path of its own
    int changed = 0;
    QObject::connect(&data3, &DataSource::recordsetChanged, [&] { ++changed; });
    // Both sources now hold the same result set, and data3 gets from it the database that its own
    // refresh needs.
    data3.setRecordset(data1.sharedRecordset());
    EXPECT_EQ(data3.recordset(), data1.recordset());
    data3.setRecordSource("Select Date,NetProfit from STAT where id = 2 order by date");
    // Replaces the shared result set with data3's own and leaves data1's where it was.
    data3.refresh();
    EXPECT_EQ(data3.recordset()->database(), data1.recordset()->database());
    EXPECT_EQ(data3.recordset()->value("NetProfit"), Value::real(2011));
    EXPECT_EQ(data1.recordset()->value("Close"), Value::real(201)); // untouched
    data3.setRecordset(nullptr);
    EXPECT_EQ(data3.recordset(), nullptr);
    // One signal each for taking the result set, refreshing and letting it go.
    EXPECT_EQ(changed, 3);
    EXPECT_THROW(data3.refresh(), DbError); // nothing to refresh from any more

    // A data source that shares another's result set hears its moves too; once released,
    // it does not.
    int data1Moves = 0;
    int data3Moves = 0;
    QObject::connect(&data1, &DataSource::repositioned, [&] { ++data1Moves; });
    QObject::connect(&data3, &DataSource::repositioned, [&] { ++data3Moves; });
    data3.setRecordset(data1.sharedRecordset());
    data1.recordset()->moveNext();
    data3.setRecordset(nullptr);
    data1.recordset()->moveNext();
    // data1 hears both moves. data3 hears the first and was released before the second, so it has
    // 1.
    EXPECT_EQ(data1Moves, 2);
    EXPECT_EQ(data3Moves, 1);
}

TEST_F(DataSourceTest, RefreshFailuresNameTheSourceOrTheFile) {
    DataSource source;
    // With no database there is no file to name, so the message has to identify the source by its
    // object name.
    source.setObjectName("Data2");
    source.setRecordSource("Select Advice from advice where id =1 order by sortnr");
    try {
        source.refresh(); // no database yet
        // Reached only if refresh() did not throw.
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("Data2")) << e.what();
    }
    source.setDatabase(m_database);
    // A blank query fails as well, but now there is a database, so the message names its file.
    source.setRecordSource(" ");
    try {
        source.refresh();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("QRX.ntw")) << e.what();
    }
    // Neither failed refresh leaves a result set behind.
    EXPECT_EQ(source.recordset(), nullptr);
}
