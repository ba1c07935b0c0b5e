// Forecast-shaped files written with the project's Jet writer: the program's four query
// texts, names in any case, the IDIDX seek, errors, the path's case and the shared copy.

#include "JetFiles.h"
#include "forecast/Database.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qrx;

namespace {

// Ends at "where id = ", so a test appends the id and the ordering. The uneven blanks around the
// commas belong to the query text; the column names that come back carry none of them.
const QString StatQuery = QStringLiteral(
    "Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,TotalLoss,TotalDeal,ProfitPct,"
    "HitRatio ,PosTrdRatio,DealRatio ,MaxProfit,MaxLoss,AvgProfit,AvgLoss from STAT where id = ");
// TOP 6 is Jet's wording, which SQLite itself does not know, so it has to be turned into something
// SQLite accepts. Like the text above it stays open after "id = ".
const QString NewestQuery = QStringLiteral(
    "Select TOP 6 Date,Close ,DailyProfit,TotalProfit,TotalLoss,HitRatio ,PosTrdRatio,MaxProfit,"
    "MaxLoss,AvgProfit,AvgLoss from STAT where id = ");

// Reads one column straight from the result's rows, so the recordset's current row stays where it
// is and a later value() still sees it. The name must be one of the result's columns, because its
// index is used as it comes.
std::vector<double> column(const Recordset& rs, const char* name) {
    std::vector<double> values;
    const auto& data = *rs.data();
    const int c = data.columnIndex(QLatin1String(name));
    for (const auto& row : data.rows)
        values.push_back(row[std::size_t(c)].toDouble());
    return values;
}

class ForecastFileTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so every test has its own folder, file and
    // opened database, and none sees what another left behind.
    void SetUp() override {
        m_path = m_dir.filePath("QRX.ntw");
        qrxtest::writeFile(m_path, qrxtest::forecastContent());
        m_db = Database::open(m_path);
    }

    // Members are destroyed in reverse order, so standing first keeps the folder object alive
    // until the database has been let go.
    TempDir m_dir;
    QString m_path;
    std::shared_ptr<Database> m_db;
};

} // namespace

TEST_F(ForecastFileTest, StatisticsQueryGivesOneInstrumentOldestFirst) {
    const auto rs = m_db->openQuery(StatQuery + "1 order by date");
    EXPECT_EQ(rs->data()->columnNames,
              QStringList({"Date", "Close", "Sign", "DailyProfit", "NetProfit", "TotalProfit",
                           "TotalLoss", "TotalDeal", "ProfitPct", "HitRatio", "PosTrdRatio",
                           "DealRatio", "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"}));
    // 101 and 102 share a date: they keep their order in the file.
    EXPECT_EQ(column(*rs, "close"), std::vector<double>({101, 102, 103, 104, 105, 106, 107, 108}));
    // An opened query stands on its first row, here the one with close 101. NetProfit is the
    // second computed figure, 101 * 10 + 1 = 1011. The name is spelled in another case than the
    // column.
    EXPECT_EQ(rs->value("Netprofit"), Value::real(1011));
    EXPECT_EQ(rs->value("date").kind(), Value::Kind::DateTime);
    rs->moveLast();
    EXPECT_EQ(rs->value("Sign"), Value::text("Buy"));
    EXPECT_EQ(rs->value("Date").toDate(), QDate(2024, 3, 8)); // time of day 14:30 dropped
    // The stored date is a day number plus 14.5 / 24, so the time survives in the value although
    // toDate() leaves it out.
    EXPECT_EQ(rs->value("Date").toDateTime().time(), QTime(14, 30));
}

TEST_F(ForecastFileTest, AdviceAndColumnQueries) {
    // The file holds these lines as third, first, second, and sortnr is not among the selected
    // columns: it has to order the rows without appearing in the result. The line "other" belongs
    // to id 2 and must stay out.
    const auto advice = m_db->openQuery("Select Advice from advice where id =1 order by sortnr");
    QStringList lines;
    for (const auto& row : advice->data()->rows)
        lines << row[0].toText();
    EXPECT_EQ(lines, QStringList({"first", "second", "third"}));

    const auto chart =
        m_db->openQuery("Select Date,NetProfit from STAT where id = 2 order by date");
    EXPECT_EQ(chart->data()->columnNames, QStringList({"Date", "NetProfit"}));
    // The rows of id 2 lie in the file with closes 202, 201, 203. Sorted by date they give 201 *
    // 10 + 1 = 2011, then 2021 and 2031.
    EXPECT_EQ(column(*chart, "NetProfit"), std::vector<double>({2011, 2021, 2031}));
}

TEST_F(ForecastFileTest, TopSixNewestFirst) {
    // The limit must apply after sorting. Taking six rows in file order first would lose 108, the
    // newest, which is the fifth of this id's rows in the file.
    const auto rs = m_db->openQuery(NewestQuery + "1 order by date DESC");
    EXPECT_EQ(column(*rs, "Close"), std::vector<double>({108, 107, 106, 105, 104, 103}));
    EXPECT_EQ(rs->value("close"), Value::real(108)); // stands on the newest row
    // AvgLoss is the last of the thirteen computed figures: 108 * 10 + 12 = 1092.
    EXPECT_EQ(rs->value("AvgLoss"), Value::real(1092));
    // Equal dates stay in file order also when sorting downwards.
    const auto all =
        m_db->openQuery("select top 8 Close from stat where id = 1 order by date desc");
    // Merely reversing the ascending result would end in 102, 101; the expected end is 101, 102.
    EXPECT_EQ(column(*all, "Close"), std::vector<double>({108, 107, 106, 105, 104, 103, 101, 102}));
    // Without a where clause the rows of both ids compete for the newest date.
    const auto newest = m_db->openQuery("Select TOP 1 Date from stat order by Date DESC");
    EXPECT_EQ(newest->value("Date").toDate(), QDate(2024, 3, 8));
}

TEST_F(ForecastFileTest, ValuesTakenFromTheLoadedTableMatchWhatSqliteReturns) {
    // Plain column lists are answered from the rows as read; aliases make SQLite return
    // the values itself. Both must agree exactly, kinds included.
    const QString plainStat = StatQuery + "1 order by date";
    QString aliased = plainStat;
    // The text searched for must match StatQuery to the blank before the comma. If it did not,
    // nothing would be replaced and the test would compare a query with itself.
    aliased.replace("Select Date ,Close", "Select Date as Date,Close as Close");
    const auto a = m_db->openQuery(plainStat);
    const auto b = m_db->openQuery(aliased);
    // Compares all sixteen columns of every row, though only the first two are aliased: one alias
    // is enough to change the way the whole query is answered.
    EXPECT_EQ(a->data()->rows, b->data()->rows);
    EXPECT_EQ(a->data()->columnKinds, b->data()->columnKinds);

    const auto c = m_db->openQuery(NewestQuery + "1 order by date DESC");
    const auto d = m_db->openQuery("select TOP 6 Date as Date, Close as Close from STAT "
                                   "where id = 1 order by date DESC");
    for (const char* name : {"Date", "Close"})
        EXPECT_EQ(column(*c, name), column(*d, name)) << name;
}

TEST_F(ForecastFileTest, AColumnNamedRowidIsNeverTakenForTheRowsPlace) {
    // In SQLite such a column hides the rowid: its values, one naming no row, must not
    // choose which rows of the loaded table are read.
    using jetw::ColumnType;
    // Two rows share RowID 2, so choosing rows by that column would return one line twice and lose
    // another, while 1000000 lies far beyond the three rows.
    const jetw::Table notes{
        "notes",
        {{"id", ColumnType::Long}, {"RowID", ColumnType::Long}, {"line", ColumnType::Text, 20}},
        {{std::int64_t(1), std::int64_t(2), std::string("first")},
         {std::int64_t(1), std::int64_t(2), std::string("second")},
         {std::int64_t(1), std::int64_t(1000000), std::string("third")}},
        {}};
    const QString path = m_dir.filePath("notes.mdb");
    qrxtest::writeFile(path, {{notes}});
    const auto rs = Database::open(path)->openQuery("select line from notes where id = 1 "
                                                    "order by line");
    std::vector<Value> lines;
    for (const auto& row : rs->data()->rows)
        lines.push_back(row[0]);
    EXPECT_EQ(lines, std::vector<Value>(
                         {Value::text("first"), Value::text("second"), Value::text("third")}));
}

TEST_F(ForecastFileTest, NamesInAnyCase) {
    const auto a = m_db->openQuery("select CLOSE from stat where ID = 2 order by DATE");
    const auto b = m_db->openQuery("SELECT close FROM STAT WHERE id = 2 ORDER BY date");
    EXPECT_EQ(a->data()->rows, b->data()->rows);
    EXPECT_EQ(a->data()->columnNames, QStringList("Close")); // the table's spelling
    // The table is asked for in capitals, yet its columns come back as the file spells them.
    EXPECT_EQ(m_db->columnNames("IDNAME"), QStringList({"id", "Name"}));
    EXPECT_EQ(m_db->openTable("VERSION", Recordset::Kind::Table)->value("verno"),
              Value::text("1.000"));
}

TEST_F(ForecastFileTest, SeekTheNamesTableThroughIdidx) {
    // The table's first stored row is id 2, so finding US$-DEM for id 1 shows that seek moved by
    // the index and not that the recordset merely stood there.
    const auto names = m_db->openTable("IDname", Recordset::Kind::Table);
    names->setIndex("IDIDX");
    names->seek("=", 1);
    EXPECT_EQ(names->value("Name"), Value::text("US$-DEM"));
    names->seek("=", 2);
    EXPECT_EQ(names->value("name"), Value::text("US$-JPY"));
    names->seek("=", 24);
    EXPECT_TRUE(names->noMatch());
    EXPECT_THROW(names->setIndex("NoSuchIndex"), DbError);
    // A refused setIndex leaves the index chosen before in force.
    EXPECT_EQ(names->index(), QStringLiteral("IDIDX"));
}

TEST_F(ForecastFileTest, ErrorsNameTheFileAndWhatIsMissing) {
    // Gives an empty text when the call throws nothing, which then fails the contains checks
    // below. Exceptions of other types pass through and fail the test.
    auto messageOf = [](auto&& call) {
        try {
            call();
        } catch (const DbError& e) {
            return e.message();
        }
        return QString();
    };
    const QString table = messageOf([&] { m_db->openTable("advise", Recordset::Kind::Dynaset); });
    EXPECT_TRUE(table.contains("table \"advise\"")) << table.toStdString();
    EXPECT_TRUE(table.contains(m_path)) << table.toStdString();
    EXPECT_THROW(m_db->columnNames("nothing"), DbError);

    const QString column = messageOf([&] { m_db->openQuery("Select Date,Foo from STAT"); });
    EXPECT_TRUE(column.contains("\"Select Date,Foo from STAT\"")) << column.toStdString();
    EXPECT_TRUE(column.contains("no such column: Foo")) << column.toStdString();
    EXPECT_TRUE(column.contains(m_path)) << column.toStdString();

    // The file is only read: nothing else than a query runs.
    for (const char* sql : {"delete from stat", "update stat set Close = 0", "drop table stat",
                            "attach database 'x.db' as x", "select 1; delete from stat",
                            "pragma query_only=0", "select top 5 percent * from stat"}) {
        // A statement that went through would give an empty message, which cannot contain the SQL,
        // so this check also proves the refusal.
        const QString message = messageOf([&] { m_db->openQuery(QLatin1String(sql)); });
        EXPECT_TRUE(message.contains(QLatin1String(sql))) << sql << ": " << message.toStdString();
    }
    // Eight rows of id 1 and three of id 2: none of the statements above changed the loaded data.
    EXPECT_EQ(m_db->openQuery("select count(*) as n from stat")->value("n"), Value::integer(11));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("x.db")));
}

TEST_F(ForecastFileTest, FileNameInAnyCaseReachesTheOneFile) {
    // Only the case differs from the name written in SetUp. The database reports the spelling on
    // disk, and its tables come in the order they were written.
    const auto db = Database::open(m_dir.filePath("qrx.ntw"));
    EXPECT_EQ(db->path(), m_path);
    EXPECT_EQ(db->tableNames(), QStringList({"stat", "advice", "IDname", "Version"}));
}
