// The qrx-query command: CSV output of a query on a real file, and its failure status.

#include "JetFiles.h"
#include "support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// What one run of the command left behind, with both output streams kept apart so that a test can
// tell rows from messages.
struct ToolRun {
    // The exit code, or -1 when the process crashed, which matches neither the 0 nor the 1 the
    // tests expect.
    int status;
    QString out;
    QString err;
};

// Runs the program named by the QRX_QUERY_EXE macro and waits up to 30 seconds for it. Output is
// read only after the wait, so it is whole when the process has ended.
ToolRun runQuery(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QRX_QUERY_EXE), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(QueryToolTest, PrintsRowsAsCsv) {
    // Column E is not printed but decides the order: the row with 333333333 comes before the one
    // with 0. The added column ends in a comma and a quote, so its CSV field is wrapped in quotes
    // and the inner quote doubled. The Null column leaves nothing after the last comma.
    const ToolRun run = runQuery({qrxtest::realFile("testV1997.mdb"),
                                  "select A, F, G, H, I, A || ',\"' as quoted, null as empty "
                                  "from Table1 order by E desc"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(),
              std::string("A,F,G,H,I,quoted,empty\n"
                          "abcdefg,444.555,1974-09-21T00:00:00,3.5000,true,"
                          "\"abcdefg,\"\"\",\n"
                          "a,0,1981-12-12T00:00:00,0.0000,false,\"a,\"\"\",\n"));
}

TEST(QueryToolTest, FailsWithMessageAndStatusOne) {
    const ToolRun bad = runQuery({qrxtest::realFile("testV1997.mdb"), "select nope from Table1"});
    EXPECT_EQ(bad.status, 1);
    // A failed query prints no header line either, so standard output stays empty.
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains("no such column: nope")) << bad.err.toStdString();

    const ToolRun missing = runQuery({"/nonexistent/qrx.ntw", "select 1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("/nonexistent/qrx.ntw")) << missing.err.toStdString();
}

// The Single nearest 0.3 is about 0.300000012 as a double; the output has to be 0.3 all the same.
TEST(QueryToolTest, PrintsSinglesInTheirShortestForm) {
    TempDir dir;
    const QString path = dir.filePath("single.mdb");
    jetw::Table t{
        "t", {{"id", jetw::ColumnType::Long}, {"ratio", jetw::ColumnType::Single}}, {}, {}};
    // The empty cell in row 3 is a Null and prints as nothing after the comma.
    t.rows = {{std::int64_t(1), 0.3},
              {std::int64_t(2), 1e-8},
              {std::int64_t(3), jetw::Cell{}},
              {std::int64_t(4), -2.5}};
    qrxtest::writeFile(path, {{t}});
    const ToolRun run = runQuery({path, "select * from t"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "id,ratio\n1,0.3\n2,1e-08\n3,\n4,-2.5\n");
}
