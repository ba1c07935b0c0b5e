// Files written by the forecast writer and by qrx-demo, read back with mdbtools, an
// independent Jet reader.

#include "support/TempDir.h"
#include "tools/demo/ForecastWriter.h"

#include "ToolProcess.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace forecastwriter {
namespace {

using qrxtest::ProcessResult;

// Gives the tools in these tests one shared limit of 60000 ms, so a hanging mdbtools or demo
// command can't block the suite for good.
ProcessResult run(const QString& program, const QStringList& arguments) {
    return qrxtest::runTool(program, arguments, 60000);
}

/// The rows of a table as mdb-export writes them: header first; dates as "MM/DD/YY
/// hh:mm:ss" (libmdb 1.0 ignores a date format given to it).
QStringList exportTable(const QString& file, const QString& table) {
    // The bare name makes QProcess look the tool up on the PATH, so mdbtools has to be installed
    // where these tests run.
    const ProcessResult result = run("mdb-export", {file, table});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The output ends with a newline; skipping empty parts drops the piece after it, so size() is
    // the header plus the number of rows.
    return result.out.split('\n', Qt::SkipEmptyParts);
}

// The row without a sign checks that a Null reaches the file: it is exported as nothing between
// two commas, as in 1.7,, below, while a present text comes out in quotes.
TEST(ForecastFile, FixtureReadsBackThroughMdbtools) {
    TempDir dir;
    const QString path = dir.filePath("QRX.ntw");
    ForecastFixture f;
    f.addStat(1, QDate(1997, 7, 18), 1.7234, "B");
    f.addStat(1, QDate(1997, 7, 17), 1.7, "S").sign.reset();
    f.addName(1, "US$-DEM");
    f.addAdvice(1, "Stay long", 1);
    f.write(path);

    const QStringList tables = run("mdb-tables", {"-1", path}).out.split('\n', Qt::SkipEmptyParts);
    // The tables come back in the order in which toDatabaseContent builds them.
    EXPECT_EQ(tables, (QStringList{"stat", "advice", "IDname", "Version"}));

    const QStringList stat = exportTable(path, "stat");
    ASSERT_EQ(stat.size(), 3);
    EXPECT_TRUE(stat[0].startsWith("id,Date,Close,Sign,DailyProfit,NetProfit"))
        << stat[0].toStdString();
    EXPECT_TRUE(stat[1].startsWith("1,\"07/18/97 00:00:00\",1.7234,\"B\","))
        << stat[1].toStdString();
    EXPECT_TRUE(stat[2].startsWith("1,\"07/17/97 00:00:00\",1.7,,")) << stat[2].toStdString();
    // value(1) is the first data row; on a missing row it gives an empty string, so the check
    // fails instead of reading past the list.
    EXPECT_EQ(exportTable(path, "IDname").value(1), "1,\"US$-DEM\"");
    EXPECT_EQ(exportTable(path, "Version").value(1), "\"1.000\"");
}

TEST(ForecastFile, DemoCommandWritesTheAskedDates) {
    TempDir dir;
    const QString path = dir.filePath("QRX.ntw");
    // 17 May 2024 is a Friday, so two days back is Wednesday the 15th, and three rows reach back
    // to Monday the 13th.
    const ProcessResult written =
        run(QRX_DEMO_COMMAND, {"--output", path, "--today", "2024-05-17", "--days-old", "2",
                               "--rows", "3", "--forecast-version", "2.000"});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.isEmpty());

    const QStringList stat = exportTable(path, "stat");
    ASSERT_EQ(stat.size(), 1 + 24 * 3);
    // Rows are ordered by date, then id: the last is instrument 24 on the newest day, the first is
    // instrument 1 on the oldest.
    EXPECT_TRUE(stat.last().startsWith("24,\"05/15/24 00:00:00\",")) << stat.last().toStdString();
    EXPECT_TRUE(stat[1].startsWith("1,\"05/13/24 00:00:00\",")) << stat[1].toStdString();
    EXPECT_EQ(exportTable(path, "Version").value(1), "\"2.000\"");
    EXPECT_EQ(exportTable(path, "IDname").size(), 25);

    // Writes to the same path again, so the earlier file must give way to the new one. The date
    // asked for, 18 May 2024, is a Saturday, which shows that the newest row keeps its date at a
    // weekend.
    const ProcessResult future = run(
        QRX_DEMO_COMMAND, {"--output", path, "--today", "2024-05-17", "--future", "--rows", "1"});
    ASSERT_EQ(future.exitCode, 0) << future.err.toStdString();
    EXPECT_TRUE(exportTable(path, "stat").last().startsWith("24,\"05/18/24 00:00:00\","));
}

TEST(ForecastFile, DemoCommandRefusesBadArguments) {
    // Each of these stops in parseArguments, before any data is generated, so no file named x is
    // left behind.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--output"}, QStringList{"--output", "x", "--seed", "many"},
          QStringList{"--output", "x", "--today", "2024-13-01"},
          QStringList{"--output", "x", "--future", "--days-old", "1"},
          QStringList{"--output", "x", "--colour"}}) {
        const ProcessResult result = run(QRX_DEMO_COMMAND, arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("qrx-demo: ")) << result.err.toStdString();
    }
    // The arguments are valid here, so the failure comes from writing; the message has to carry
    // the path.
    const ProcessResult unwritable =
        run(QRX_DEMO_COMMAND, {"--output", "/nonexistent/folder/QRX.ntw", "--rows", "1"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains("/nonexistent/folder/QRX.ntw"))
        << unwritable.err.toStdString();
}

} // namespace
} // namespace forecastwriter
