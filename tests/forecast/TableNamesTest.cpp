// A file's tables may bear any name Jet allows, SQLite's own among them: each is queried
// by its name (in any case, bracketed or quoted) in the program and in qrx-query, and
// none hides another table or SQLite's.

#include "JetFiles.h"
#include "forecast/Database.h"
#include "forecast/ForecastSession.h"
#include "support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace qrx;

namespace {

/// Names that SQLite keeps for itself, that need quoting, that differ in case or letters
/// only, and one that is the program's own name for the first stored table.
const char* const kOddNames[] = {"sqlite_stat1", "sqlite_master", "sqlite_schema",
                                 "temp",         "say \"hi\"",    "it's",
                                 "with blanks",  "Ärger",         "stored_table_0"};

jetw::Table oddTable(const std::string& name) {
    return {name,
            {{"id", jetw::ColumnType::Long}, {"note", jetw::ColumnType::Text, 80}},
            {{std::int64_t(2), "second of " + name}, {std::int64_t(1), "first of " + name}},
            {}};
}

/// Each text of a query's first column, in the order of its rows.
QStringList firstColumn(const Database& db, const QString& query) {
    QStringList texts;
    const auto rows = db.openQuery(query);
    for (rows->moveFirst(); rows->hasCurrentRow(); rows->moveNext())
        texts << rows->value(0).toText();
    return texts;
}

class TableNamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        jetw::DatabaseContent content = qrxtest::forecastContent();
        for (const char* name : kOddNames)
            content.tables.push_back(oddTable(name));
        qrxtest::writeFile(path(), content);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString path() { return s_dir->filePath(QStringLiteral("QRX.ntw")); }

    static TempDir* s_dir;
};

TempDir* TableNamesTest::s_dir = nullptr;

TEST_F(TableNamesTest, EveryTableIsQueriedByItsOwnName) {
    const auto db = Database::open(path());
    for (const char* name : kOddNames) {
        const QString table = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        const QStringList expected{QStringLiteral("first of ") + table,
                                   QStringLiteral("second of ") + table};
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        for (const QString& query :
             {QStringLiteral("select note from [%1] order by id").arg(table),
              QStringLiteral("select note from [%1] order by id").arg(table.toUpper()),
              QStringLiteral("select note from \"%1\" as t order by t.id").arg(quoted),
              QStringLiteral("select o.note from [%1] o inner join IDname on o.id = IDname.id "
                             "order by IDname.Name")
                  .arg(table)}) {
            EXPECT_EQ(firstColumn(*db, query), expected) << qPrintable(query);
        }
    }
    // The forecast tables answer as they do in any file.
    EXPECT_EQ(firstColumn(*db, QStringLiteral("select Advice from advice where id = 1 order by "
                                              "sortnr")),
              QStringList({"first", "second", "third"}));
    EXPECT_EQ(firstColumn(*db, QStringLiteral("select count(*) from stat")), QStringList{"11"});
}

TEST_F(TableNamesTest, TheForecastSessionOpensBesideThem) {
    const auto session = ForecastSession::open(path());
    session->readAll();
    session->names().seek(QStringLiteral("="), 2);
    EXPECT_EQ(session->names().value(QStringLiteral("Name")).toText(), QStringLiteral("US$-JPY"));
    EXPECT_EQ(firstColumn(*session->database(),
                          QStringLiteral("select top 1 Close from stat where id = 2 order by "
                                         "Date desc")),
              QStringList{"203"});
}

TEST_F(TableNamesTest, QueryCommandPrintsThem) {
    QProcess query;
    query.start(QStringLiteral(QRX_QUERY_EXE),
                {path(), QStringLiteral("select id, note from sqlite_stat1 order by id")});
    ASSERT_TRUE(query.waitForFinished(30000));
    EXPECT_EQ(query.exitCode(), 0) << query.readAllStandardError().toStdString();
    EXPECT_EQ(query.readAllStandardOutput().toStdString(),
              "id,note\n1,first of sqlite_stat1\n2,second of sqlite_stat1\n");
}

} // namespace
