// Runs the built qrx-report on the signal fixture, as a user or a script would.

#include "SignalFixture.h"
#include "support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ReportRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The report in the en_US regional settings, so dates read month/day/two-digit year.
ReportRun runReport(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "en_US.UTF-8");
    environment.insert("LANG", "en_US.UTF-8");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QRX_REPORT_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.filePath("QRX.ntw");
        signalfixture::signalFixture().write(m_path);
    }
    TempDir m_dir;
    QString m_path;
};

TEST_F(ReportCommand, BlockShowsWhatTheWindowShows) {
    const ReportRun run = runReport({m_path, "13"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "id: 13\n"
                       "name: Coca Cola\n"
                       "date: 7/18/97\n"
                       "status: ok\n"
                       "colour: blue\n"
                       "signal: 7/18/97  Close  Basic Signal: BUY 01.70\n"
                       "next: NEXT BASIC Signal At: 7/21/97  Close \n"
                       "period: SP/SL Current Period: 7/18/97  Close  7/21/97  Close \n"
                       "line0: Stop Profit  >= 01.73\n"
                       "line1: BUY Again   <= 01.73  -  Or BUY Again  >= 01.74\n"
                       "line2: Stop Loss    <= 01.68\n"
                       "line3: BUY Again   >= 01.68  -  Or BUY Again  <= 01.65\n"
                       "\n");
}

// Ids in the order asked; an instrument without rows is reported and makes the exit 3.
TEST_F(ReportCommand, TabSeparatedLinesAndMissingSignals) {
    const ReportRun run = runReport({"--tsv", m_path, "4", "19", "7"});
    EXPECT_EQ(run.exitCode, 3);
    const QStringList lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 5); // header, three instruments, the empty text after the end
    EXPECT_EQ(lines[0], "id\tname\tdate\tstatus\tcolour\tsignal\tnext\tperiod\tline0\tline1\t"
                        "line2\tline3");
    EXPECT_EQ(lines[1], "4\tNZ$-US$\t7/17/97\tok\tred\t"
                        "7/17/97  16PM EDT  Basic Signal: SELL 01.70\t"
                        "NEXT BASIC Signal At: 7/18/97  16PM EDT \t"
                        "SP/SL Current Period: 7/17/97  16PM EDT  7/18/97  16PM EDT \t"
                        "Stop Profit  <= 01.67\t"
                        "SELL Again  <= 01.67  -  Or SELL Again  >= 01.68\t"
                        "Stop Loss    >= 01.72\t"
                        "SELL Again  >= 01.72  -  Or SELL Again  <= 01.70");
    EXPECT_EQ(lines[2], "19\tOracle\t7/20/97\tok\tred\t"
                        "7/20/97  Close  Basic Signal: SELL 01.70\t"
                        "NEXT BASIC Signal At: 7/21/97  Close \t"
                        "SP/SL Current Period: 7/20/97  Close  7/21/97  Close \t\t\t\t");
    EXPECT_EQ(lines[3], "7\tFTSE 100\t\tno-rows\t\t\t\t\t\t\t\t");
}

TEST_F(ReportCommand, EveryInstrumentInIdOrder) {
    const ReportRun run = runReport({m_path});
    EXPECT_EQ(run.exitCode, 3); // most ids of the fixture have no rows
    QStringList ids;
    for (const QString& line : run.out.split('\n'))
        if (line.startsWith("id: "))
            ids << line.mid(4);
    QStringList expected;
    for (int id = 1; id <= 24; ++id)
        expected << QString::number(id);
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(run.out.contains("id: 8\nname: S&P 500\ndate: 7/18/97\nstatus: incomplete-row\n"));
}

TEST_F(ReportCommand, BadFileAndBadIds) {
    const QString notJet = m_dir.filePath("notes.ntw");
    {
        QFile file(notJet);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
    const QString missing = m_dir.filePath("missing.ntw");
    for (const QString& path : {notJet, missing}) {
        const ReportRun run = runReport({path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(path)) << run.err.toStdString();
    }
    for (const char* id : {"25", "0", "x"}) {
        const ReportRun run = runReport({m_path, "1", id});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QString("\"%1\"").arg(id))) << run.err.toStdString();
    }
    EXPECT_EQ(runReport({}).exitCode, 2);
}

} // namespace
