#include "forecast/SqlDialect.h"
#include "JetFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

/// The tables of a file as SQLite would know them: "s_" and the name in lower case.
std::optional<QString> fileTable(const QString& name) {
    static const QStringList tables = {"stat",     "advice",       "t",    "u",
                                       "order by", "sqlite_stat1", "a\"b", "Ärger"};
    for (const QString& table : tables)
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return qrx::quotedSqlName(QStringLiteral("s_") + table.toLower());
    return std::nullopt;
}

qrx::TranslatedQuery translateJetSql(const QString& jet) {
    return qrx::translateJetSql(jet, fileTable);
}

} // namespace

TEST(SqlDialectTest, RewritesTopAndAddsFileOrderAsLastSortKey) {
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    const Case cases[] = {
        {"Select TOP 6 Date,Close from STAT where id = 3 order by date DESC",
         "Select  Date,Close from \"s_stat\" AS \"STAT\" where id = 3 order by date DESC, rowid "
         "LIMIT 6"},
        {"select top 1 * from stat;",
         "select  * from \"s_stat\" AS \"stat\" ORDER BY rowid LIMIT 1"},
        {"Select Advice from advice where id =12 order by sortnr",
         "Select Advice from \"s_advice\" AS \"advice\" where id =12 order by sortnr, rowid"},
        {"SELECT DISTINCT TOP 2 Sign FROM stat ORDER BY Sign",
         "SELECT DISTINCT  Sign FROM \"s_stat\" AS \"stat\" ORDER BY Sign LIMIT 2"},
        {"select DistinctRow id from stat",
         "select  id from \"s_stat\" AS \"stat\" ORDER BY rowid"},
        // Rows that are not single table rows keep SQLite's order.
        {"select max(Date) from stat", "select max(Date) from \"s_stat\" AS \"stat\""},
        {"select id, count(*) from stat group by id",
         "select id, count(*) from \"s_stat\" AS \"stat\" group by id"},
        {"select a.id from stat a, advice b", "select a.id from \"s_stat\" a, \"s_advice\" b"},
        // Words inside literals and brackets are not keywords.
        {"select [top] from [order by] where x = 'TOP 5'",
         "select [top] from \"s_order by\" AS \"order by\" where x = 'TOP 5' ORDER BY rowid"},
        {"select * from t where a in (select b from u order by c)",
         "select * from \"s_t\" AS \"t\" where a in (select b from \"s_u\" AS \"u\" order by c) "
         "ORDER BY rowid"},
    };
    for (const Case& c : cases) {
        const auto q = translateJetSql(QString::fromLatin1(c.jet));
        EXPECT_TRUE(q.error.isEmpty()) << c.jet << ": " << qPrintable(q.error);
        EXPECT_EQ(q.sql, QLatin1String(c.sqlite)) << c.jet;
    }
}

// A file's table may bear any name Jet allows, SQLite's own included: every table a query
// names is given SQLite's name for it, and the query's name stays as its alias.
TEST(SqlDialectTest, EveryTableNamedGetsTheNameSqliteKnowsItBy) {
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    const Case cases[] = {
        {"select * from sqlite_stat1 where sqlite_stat1.id = 1",
         "select * from \"s_sqlite_stat1\" AS \"sqlite_stat1\" where sqlite_stat1.id = 1 ORDER BY "
         "rowid"},
        {"select x from [a\"b]", "select x from \"s_a\"\"b\" AS \"a\"\"b\" ORDER BY rowid"},
        {"select x from \"A\"\"B\" q", "select x from \"s_a\"\"b\" q"},
        {"select x from ärger", "select x from \"s_ärger\" AS \"ärger\" ORDER BY rowid"},
        {"select s.x from STAT as s inner join [Advice] on s.id = Advice.id",
         "select s.x from \"s_stat\" as s inner join \"s_advice\" AS \"Advice\" on s.id = "
         "Advice.id"},
        {"select * from (stat left join advice on stat.id = advice.id), t where t.a in u",
         "select * from (\"s_stat\" AS \"stat\" left join \"s_advice\" AS \"advice\" on stat.id = "
         "advice.id), \"s_t\" AS \"t\" where t.a in \"s_u\""},
        {"select * from t where a not in (1, 2) and b in (select max(c) from u, t)",
         "select * from \"s_t\" AS \"t\" where a not in (1, 2) and b in (select max(c) from "
         "\"s_u\" AS \"u\", \"s_t\" AS \"t\") ORDER BY rowid"},
        {"select (select count(*) from stat) as n from advice",
         "select (select count(*) from \"s_stat\" AS \"stat\") as n from \"s_advice\" AS "
         "\"advice\" ORDER BY rowid"},
    };
    for (const Case& c : cases) {
        const auto q = translateJetSql(QString::fromUtf8(c.jet));
        EXPECT_TRUE(q.error.isEmpty()) << c.jet << ": " << qPrintable(q.error);
        EXPECT_EQ(q.sql, QString::fromUtf8(c.sqlite)) << c.jet;
    }
}

TEST(SqlDialectTest, RefusesWhatSqliteCannotMeanAndTablesTheFileLacks) {
    for (const char* refused :
         {"select top 10 percent * from t", "select top x * from t",
          // Only a SELECT, and only the file's tables: SQLite's own are out of reach.
          "delete from t", "with x as (select 1) select * from x", "pragma table_info(t)",
          "select * from sqlite_master", "select * from sqlite_schema", "select * from main.t",
          "select * from pragma_table_info('t')", "select * from t where a in sqlite_master",
          "select * from t, sqlite_master", "select * from t join sqlite_master on 1",
          "select * from 'stat'", "select 'x from t"}) {
        const auto q = translateJetSql(QString::fromLatin1(refused));
        EXPECT_FALSE(q.error.isEmpty()) << refused;
        EXPECT_TRUE(q.sql.isEmpty()) << refused << ": " << qPrintable(q.sql);
    }
    EXPECT_EQ(translateJetSql(QStringLiteral("select * from nothing")).error,
              QStringLiteral("the file has no table \"nothing\""));
}

TEST(SqlDialectTest, PlainColumnQueriesOnOneTableAskOnlyForRowids) {
    const auto q = translateJetSql(
        "Select TOP 6 Date,[Close] ,\"Net\"\"Profit\" from STAT where id = 3 order by date DESC;");
    ASSERT_TRUE(q.projection.has_value());
    EXPECT_EQ(q.projection->table, QStringLiteral("STAT"));
    EXPECT_EQ(q.projection->columns, QStringList({"Date", "Close", "Net\"Profit"}));
    EXPECT_EQ(q.projection->rowidSql,
              QStringLiteral("SELECT rowid from \"s_stat\" AS \"STAT\" where id = 3 order by date "
                             "DESC, rowid LIMIT 6"));
    const auto all = translateJetSql("select * from [stat]");
    ASSERT_TRUE(all.projection.has_value());
    EXPECT_TRUE(all.projection->columns.isEmpty());
    EXPECT_EQ(all.projection->table, QStringLiteral("stat"));

    for (const char* other :
         {"select Close * 2 from stat", "select Close as c from stat", "select 'x' from stat",
          "select max(Close) from stat", "select Close from stat group by Close"})
        EXPECT_FALSE(translateJetSql(other).projection.has_value()) << other;
}
