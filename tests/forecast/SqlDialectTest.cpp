/*
 * Checks how Jet SELECT statements are turned into SQLite ones, purely by comparing text, with no
 * database open. Each test hands a statement to translateJetSql and looks at the parts of its
 * result. One is the rewritten SQL, another an error text that is empty on success. The third is
 * an optional projection for plain column lists on one table, which splits the query into column
 * names and a statement that fetches only rowids. The calls share no state, so the order of the
 * tests does not matter.
 */
#include "forecast/SqlDialect.h"

#include <gtest/gtest.h>

using qrx::translateJetSql;

// TOP n is cut from its place and returns as LIMIT n at the end, which leaves two spaces behind
// \"Select\". The rowid goes after any keys already there, so it only settles ties: two rows of
// the same date come in file order. A closing semicolon has to go, or the added text would follow
// it.
TEST(SqlDialectTest, RewritesTopAndAddsFileOrderAsLastSortKey) {
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    const Case cases[] = {
        {"Select TOP 6 Date,Close from STAT where id = 3 order by date DESC",
         "Select  Date,Close from STAT where id = 3 order by date DESC, rowid LIMIT 6"},
        {"select top 1 * from stat;", "select  * from stat ORDER BY rowid LIMIT 1"},
        {"Select Advice from advice where id =12 order by sortnr",
         "Select Advice from advice where id =12 order by sortnr, rowid"},
        {"SELECT DISTINCT TOP 2 Sign FROM stat ORDER BY Sign",
         "SELECT DISTINCT  Sign FROM stat ORDER BY Sign LIMIT 2"},
        {"select DistinctRow id from stat", "select  id from stat ORDER BY rowid"},
        // Rows that are not single table rows keep SQLite's order.
        {"select max(Date) from stat", "select max(Date) from stat"},
        {"select id, count(*) from stat group by id", "select id, count(*) from stat group by id"},
        {"select a.id from stat a, advice b", "select a.id from stat a, advice b"},
        // Words inside literals and brackets are not keywords.
        {"select [top] from [order by] where x = 'TOP 5'",
         "select [top] from [order by] where x = 'TOP 5' ORDER BY rowid"},
        {"select * from t where a in (select b from u order by c)",
         "select * from t where a in (select b from u order by c) ORDER BY rowid"},
    };
    for (const Case& c : cases) {
        const auto q = translateJetSql(QString::fromLatin1(c.jet));
        EXPECT_TRUE(q.error.isEmpty()) << c.jet;
        EXPECT_EQ(q.sql, QLatin1String(c.sqlite)) << c.jet;
    }
}

// SQLite's LIMIT takes a number of rows, so a percentage or a word after TOP gives an error
// instead of a query with another meaning.
TEST(SqlDialectTest, RefusesWhatSqliteCannotMean) {
    EXPECT_FALSE(translateJetSql(QStringLiteral("select top 10 percent * from t")).error.isEmpty());
    EXPECT_FALSE(translateJetSql(QStringLiteral("select top x * from t")).error.isEmpty());
    // Not a SELECT, or an open quote: passed on for SQLite to judge.
    EXPECT_EQ(translateJetSql(QStringLiteral("delete from t")).sql,
              QStringLiteral("delete from t"));
    // With the quote open, anything appended would land inside the literal, so the text must come
    // back unchanged.
    EXPECT_EQ(translateJetSql(QStringLiteral("select 'x from t")).sql,
              QStringLiteral("select 'x from t"));
}

TEST(SqlDialectTest, PlainColumnQueriesOnOneTableAskOnlyForRowids) {
    // Covers the three ways to write a column name: bare, in brackets, and in double quotes where
    // a doubled quote stands for one. The last gives Net\"Profit.
    const auto q = translateJetSql(
        "Select TOP 6 Date,[Close] ,\"Net\"\"Profit\" from STAT where id = 3 order by date DESC;");
    // The projection is read below, so the test must stop when there is none.
    ASSERT_TRUE(q.projection.has_value());
    EXPECT_EQ(q.projection->table, QStringLiteral("STAT"));
    EXPECT_EQ(q.projection->columns, QStringList({"Date", "Close", "Net\"Profit"}));
    // The condition, the order and the limit stay in the rowid statement; only the column list is
    // replaced.
    EXPECT_EQ(
        q.projection->rowidSql,
        QStringLiteral("SELECT rowid from STAT where id = 3 order by date DESC, rowid LIMIT 6"));
    const auto all = translateJetSql("select * from [stat]");
    ASSERT_TRUE(all.projection.has_value());
    // An empty list stands for all columns, as asked for by the star.
    EXPECT_TRUE(all.projection->columns.isEmpty());
    EXPECT_EQ(all.projection->table, QStringLiteral("stat"));

    // None of these can be answered by just reading named columns of the chosen rows: they compute
    // a value, rename a column, return a literal or join several rows into one.
    for (const char* other :
         {"select Close * 2 from stat", "select Close as c from stat", "select 'x' from stat",
          "select max(Close) from stat", "select Close from stat group by Close"})
        EXPECT_FALSE(translateJetSql(other).projection.has_value()) << other;
}
