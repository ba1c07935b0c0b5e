// Runs the built qrx-report on the signal fixture, as a user or a script would.

#include "SignalFixture.h"
#include "support/RecordFixture.h"
#include "support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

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
    const ReportRun run = runReport({"--full", m_path, "13"});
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
    const ReportRun run = runReport({"--full", m_path});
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

// Tables beside the forecast's, under names that SQLite keeps for itself, change nothing.
TEST_F(ReportCommand, TablesNamedAsSqlitesOwnChangeNothing) {
    forecastwriter::ForecastFixture fixture = signalfixture::signalFixture();
    for (const char* name : {"sqlite_stat1", "sqlite_master"})
        fixture.addTable(
            {name, {{"tbl", jetw::ColumnType::Text, 50}}, {{std::string("stat")}}, {}});
    const QString beside = m_dir.filePath("beside.ntw");
    fixture.write(beside);
    for (const QStringList& form : {QStringList{}, QStringList{"--json"}, QStringList{"--full"}}) {
        const ReportRun alone = runReport(QStringList{m_path} + form);
        ReportRun withTables = runReport(QStringList{beside} + form);
        EXPECT_EQ(withTables.exitCode, alone.exitCode) << withTables.err.toStdString();
        EXPECT_TRUE(withTables.err.isEmpty()) << withTables.err.toStdString();
        EXPECT_EQ(withTables.out.replace(beside, m_path), alone.out);
    }
}

// The board groups by market window in the catalogue's order, keeps the order asked
// within a group, and gives levels and distances from the close; 20 lacks AvgLoss, so
// its window writes the stop profit alone, and 7 has no rows.
TEST_F(ReportCommand, BoardOfSignalsGroupedByWindow) {
    const ReportRun run = runReport({m_path, "20", "13", "7", "4"});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_EQ(
        run.out.toStdString(),
        "Currencies (Cur)\n"
        "ID  Instrument  Signal  Since       Age   Close  Stop profit   To SP  Stop loss   "
        "To SL\n"
        " 4  NZ$-US$     SELL    1997-07-17    1  1.7000       1.6700  -1.76%     1.7220  "
        "+1.29%\n"
        "\n"
        "Indices (Indx)\n"
        "ID  Instrument  Signal  Since       Age   Close  Stop profit   To SP  Stop loss   "
        "To SL\n"
        " 7  FTSE 100    -       -             -       -            -       -          -       "
        "-  The file holds no rows for this instrument.\n"
        "\n"
        "Stocks NYSE (Nyse1)\n"
        "ID  Instrument  Signal  Since       Age   Close  Stop profit   To SP  Stop loss   "
        "To SL\n"
        "13  Coca Cola   BUY     1997-07-18    1  1.7000       1.7300  +1.76%     1.6780  "
        "-1.29%\n"
        "\n"
        "Stocks Nasdaq (Nasdaq1)\n"
        "ID  Instrument  Signal  Since       Age   Close  Stop profit   To SP  Stop loss   "
        "To SL\n"
        "20  3Com        BUY     1997-07-18    1  1.7000       1.7300  +1.76%          -       "
        "-\n"
        "\n");
}

// Rows of instrument 1, stored out of date order, with a row without NetProfit in the
// middle and one without a Date; 2 has no rows; 3 has a marked NetProfit that
// damageMarkedNetProfit turns into infinity, which no writer would store.
constexpr double kMarkedNetProfit = 123.456789;

QByteArray bytesOf(double value) {
    QByteArray bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value); // little-endian, as Jet stores it
    return bytes;
}

/// Overwrites the one stored copy of kMarkedNetProfit in the file with infinity.
void damageMarkedNetProfit(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray content = file.readAll();
    const QByteArray marked = bytesOf(kMarkedNetProfit);
    const qsizetype at = content.indexOf(marked);
    ASSERT_GE(at, 0);
    ASSERT_EQ(content.indexOf(marked, at + 1), -1);
    content.replace(at, marked.size(), bytesOf(std::numeric_limits<double>::infinity()));
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(content), content.size());
}

forecastwriter::ForecastFixture trackFixture() {
    using signalfixture::addExampleRow;
    forecastwriter::ForecastFixture fixture;
    fixture.addAllNames();
    const QDate monday(1997, 7, 7);
    struct Day {
        int offset;
        const char* sign;
        std::optional<double> netProfit;
    };
    // By date: B | S | B (no NetProfit) | S | B | S | B B.
    const Day days[] = {{5, "S", 1.2},          {0, "B", 1.0}, {3, "S", 0.8}, {6, "B", 2.0},
                        {2, "B", std::nullopt}, {4, "B", 0.6}, {1, "S", 0.5}};
    for (const Day& day : days)
        fixture.addStat(1, monday.addDays(day.offset), 1.5, day.sign).netProfit = day.netProfit;
    addExampleRow(fixture, 1, monday.addDays(7), "B").netProfit = 1.7;
    fixture.addStat(1, monday, 1.5, "S").date.reset();
    fixture.content().stats.back().netProfit = 5;

    fixture.addStat(3, monday, 1.5, "B");
    fixture.addStat(3, monday.addDays(1), 1.5, "B").netProfit = kMarkedNetProfit;
    return fixture;
}

TEST_F(ReportCommand, JsonFiguresAndAnUnreadableInstrument) {
    const QString path = m_dir.filePath("track.ntw");
    trackFixture().write(path);
    damageMarkedNetProfit(path);
    const ReportRun run = runReport({"--json", path, "1", "2", "3"});

    // 3 is named on standard error and left out; the others are reported.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.err.contains(path + ": instrument 3 (GBP-US$): NetProfit of statistics row 2 "
                                        "(1997-07-08) is not a finite number"))
        << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    const QJsonArray instruments = document.object()["instruments"].toArray();
    ASSERT_EQ(instruments.size(), 2);

    const QJsonObject first = instruments[0].toObject();
    EXPECT_EQ(first.keys().size(), 13); // the twelve figures and the track record
    EXPECT_EQ(first["id"], 1);
    EXPECT_EQ(first["name"], "US$-DEM");
    EXPECT_EQ(first["window"], "Cur");
    EXPECT_EQ(first["signal"], "BUY");
    EXPECT_EQ(first["since"], "1997-07-13");
    EXPECT_EQ(first["age_rows"], 2);
    EXPECT_EQ(first["close"], 1.7);
    EXPECT_EQ(first["max_drawdown"], 0.5);
    EXPECT_EQ(first["current_drawdown"], 0.3);
    const QJsonObject record = first["record"].toObject();
    // The first BUY row (+1.0), the one without NetProfit (no change) and the lone one
    // (-0.2).
    EXPECT_EQ(record["periods"], 3);
    EXPECT_EQ(record["profitable"], 1);
    EXPECT_EQ(record["mean_result"], 0.266666666667);
    const QJsonObject levels = first["levels"].toObject();
    EXPECT_EQ(levels["stop_profit"], 1.73);
    EXPECT_EQ(levels["profit_reentry"], 1.729);
    EXPECT_EQ(levels["profit_far"], 1.742);
    EXPECT_EQ(levels["stop_loss"], 1.678);
    EXPECT_EQ(levels["loss_reentry"], 1.679);
    EXPECT_EQ(levels["loss_far"], 1.654);
    const QJsonObject texts = first["texts"].toObject();
    EXPECT_EQ(texts["signal"], "7/14/97  10AM EDT  Basic Signal: BUY 01.70");
    EXPECT_EQ(texts["lines"].toArray()[2], "Stop Loss    <= 01.68");

    const QJsonObject none = instruments[1].toObject();
    EXPECT_EQ(none["id"], 2);
    for (const char* key : {"signal", "since", "age_rows", "close", "levels", "texts",
                            "max_drawdown", "current_drawdown", "record"})
        EXPECT_TRUE(none[key].isNull()) << key;

    // The board of the same file reports the two as well.
    const ReportRun board = runReport({path});
    EXPECT_EQ(board.exitCode, 4);
    EXPECT_TRUE(board.out.contains(" 1  US$-DEM"));
    EXPECT_TRUE(board.out.contains(" 2  US$-JPY"));
    EXPECT_TRUE(board.out.contains("12  US$-CHF"));
    EXPECT_FALSE(board.out.contains("GBP-US$"));
}

// The board at a terminal: util-linux's script gives the report a pseudo-terminal as its
// standard output. The colour codes wrap the signal alone, so the columns still line up.
TEST_F(ReportCommand, BoardColoursTheSignalAtATerminal) {
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        GTEST_SKIP() << "no script command to give the report a terminal";
    // The locale goes to the report alone: a shell given one it lacks warns at the terminal.
    const QString command = QStringLiteral("env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 '%1' '%2' 13 4")
                                .arg(QStringLiteral(QRX_REPORT_PATH), m_path);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("SHELL", "/bin/sh");
    environment.remove("NO_COLOR");
    process.setProcessEnvironment(environment);
    process.start(script, {"-qec", command, "/dev/null"});
    ASSERT_TRUE(process.waitForFinished(60000));
    QString atTerminal = QString::fromUtf8(process.readAllStandardOutput());
    atTerminal.remove('\r');

    EXPECT_TRUE(atTerminal.contains(" 4  NZ$-US$     \x1b[31mSELL\x1b[0m    1997-07-17"))
        << atTerminal.toStdString();
    EXPECT_TRUE(atTerminal.contains("13  Coca Cola   \x1b[34mBUY\x1b[0m     1997-07-18"))
        << atTerminal.toStdString();
    QString plain = atTerminal;
    plain.remove(QRegularExpression("\x1b\\[[0-9]+m"));
    EXPECT_EQ(plain, runReport({m_path, "13", "4"}).out);
}

TEST_F(ReportCommand, VersionAndOneOutputForm) {
    const ReportRun version = runReport({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("qrx-report ")) << version.out.toStdString();
    const ReportRun both = runReport({"--json", "--tsv", m_path});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.out.isEmpty());
}

} // namespace

// The track record worked out by hand in support/RecordFixture.h, as --record prints it and
// --json gives it.
TEST(ReportRecord, PeriodsMonthsAndFiguresWorkedOutByHand) {
    TempDir dir;
    const QString path = dir.filePath("QRX.ntw");
    recordfixture::recordFixture().write(path);
    const QString id = QString::number(recordfixture::kId);

    const ReportRun text = runReport({"--record", id, path});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(u'\n');
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[0], "Track Record - IBM");
    EXPECT_EQ(lines[2], "Periods");
    EXPECT_EQ(lines[4], "BUY\t12/30/96\t12/31/96\t2\t10.0000\t11.0000\t1.5000\t15.00%\t1.5000\t"
                        "0.5000\t1.5000");
    EXPECT_EQ(lines[7], "SELL (open)\t2/4/97\t2/5/97\t2\t9.0000\t13.0000\t2.7500\t30.56%\t"
                        "3.0000\t2.7500\t2.7500");
    EXPECT_TRUE(text.out.contains("\nMonths and years\nYear\tJan\t"));
    EXPECT_TRUE(text.out.contains("\n1997\t-1.0000\t2.2500\t\t\t\t\t\t\t\t\t\t\t1.2500\n"));
    EXPECT_TRUE(text.out.contains("\nProfit factor\t1.0000\n"));
    EXPECT_TRUE(text.out.contains("\nIts recovery\t1 trading day\n"));
    EXPECT_EQ(runReport({"--record", "25", path}).exitCode, 2);
    EXPECT_EQ(runReport({"--record", id, "--json", path}).exitCode, 2);

    const ReportRun json = runReport({"--json", path, id});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject record = QJsonDocument::fromJson(json.out.toUtf8())
                                   .object()["instruments"]
                                   .toArray()[0]
                                   .toObject()["track_record"]
                                   .toObject();
    const QJsonArray periods = record["periods"].toArray();
    ASSERT_EQ(periods.size(), 4);
    EXPECT_EQ(periods[1].toObject()["result"].toDouble(), 0.5);
    EXPECT_EQ(periods[2].toObject()["close_before"].toDouble(), 11);
    EXPECT_TRUE(periods[3].toObject()["open"].toBool());
    const QJsonArray months = record["months"].toArray();
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[0].toObject()["months"].toArray()[11].toDouble(), 1.5);
    EXPECT_TRUE(months[0].toObject()["months"].toArray()[0].isNull());
    const QJsonObject figures = record["figures"].toObject();
    EXPECT_EQ(figures["net_result"].toDouble(), 2.75);
    EXPECT_EQ(figures["holding"].toDouble(), 3);
    EXPECT_EQ(figures["profit_factor"].toDouble(), 1);
    EXPECT_EQ(figures["mean_loss"].toDouble(), -2);
    EXPECT_EQ(figures["longest_winning_streak"].toInt(), 2);
    EXPECT_EQ(figures["deepest_drawdown"].toDouble(), 2);
    EXPECT_EQ(figures["deepest_drawdown_peak"].toString(), "1997-01-03");
    EXPECT_EQ(figures["recovery_days"].toInt(), 1);
    EXPECT_EQ(figures["current_drawdown"].toDouble(), 0.25);
    EXPECT_TRUE(record["notes"].toArray().isEmpty());
}

// --record's exit status says whether the instrument has a row with a Date: rows without a
// NetProfit still make periods (and a note), an instrument without rows makes the exit 3.
TEST(ReportRecord, ExitStatusFollowsTheRowsWithADate) {
    TempDir dir;
    const QString path = dir.filePath("QRX.ntw");
    forecastwriter::ForecastFixture fixture = recordfixture::recordFixture();
    constexpr int kWithoutNetProfit = 13;
    fixture.addStat(kWithoutNetProfit, QDate(1997, 2, 4), 40, "B").netProfit.reset();
    fixture.addStat(kWithoutNetProfit, QDate(1997, 2, 5), 41, "S").netProfit.reset();
    fixture.write(path);

    const ReportRun withoutNetProfit =
        runReport({"--record", QString::number(kWithoutNetProfit), path});
    EXPECT_EQ(withoutNetProfit.exitCode, 0) << withoutNetProfit.err.toStdString();
    EXPECT_TRUE(withoutNetProfit.out.contains(
        "\n2 rows without a NetProfit: no change counted on those days.\n"))
        << withoutNetProfit.out.toStdString();
    EXPECT_TRUE(withoutNetProfit.out.contains("\nSELL (open)\t2/5/97\t2/5/97\t1\t"));

    const ReportRun withoutRows = runReport({"--record", "1", path});
    EXPECT_EQ(withoutRows.exitCode, 3) << withoutRows.err.toStdString();
    EXPECT_TRUE(
        withoutRows.out.contains("\nThe file holds no statistics rows for this instrument.\n"))
        << withoutRows.out.toStdString();
}
