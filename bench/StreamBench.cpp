// qrx-bench-stream: what crafted answers of the reading process cost the program, as a
// reader taken over by a crafted file could send them, through the real pipe.
//
//   qrx-bench-stream                     every case, each in a process of its own
//   qrx-bench-stream --measure CASE DIR  one case on a file written into DIR: prints
//                                        "peak_kib=N ms=N bound_kib=N file_kib=N outcome=..."
//   qrx-bench-stream --file CASE DIR     writes the case's file (the measuring process starts it)
//   qrx-bench-stream --write CASE ...    the stand-in reader of the case (the program starts it)
//
// Each case opens its file as the start-up does (Database::openPartly: the names and version
// read, the rest described, the newest date), then reads the rest in the background and
// waits for it (startReadingRest, readAllTables); the stand-in answers each of the two
// requests with the case's crafted stream. The figures: the growth of the process's peak
// resident memory over that opening (the file's own copy included), the time it took, and
// the bound the snapshot stream's header states for the file's size.

#include "core/Value.h"
#include "forecast/Database.h"
#include "forecast/IsolatedReader.h"
#include "forecast/SnapshotStream.h"
#include "forecast/StreamBudget.h"
#include "tools/demo/DemoForecast.h"
#include "tools/demo/ForecastWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace qrx;
using Kind = Value::Kind;

namespace {

/// A crafted answer: its name, the size of the file it answers for, and the two streams.
struct Case {
    const char* name;
    const char* what;
    qint64 fileMiB;                       ///< 0: the demo file as written (about 2.6 MB)
    void (*first)(SnapshotStreamWriter&); ///< to the start-up's request
    void (*rest)(SnapshotStreamWriter&);  ///< to the request for the rest
};

JetSnapshot::Table table(const QString& name, int columns, Kind kind,
                         const QString& columnName = QStringLiteral("c")) {
    JetSnapshot::Table t;
    t.name = name;
    for (int c = 0; c < columns; ++c)
        t.columns.push_back({columns == 1 ? columnName : columnName + QString::number(c), kind});
    return t;
}

/// The start-up's tables as a sound file gives them: IDname and Version read, stat and
/// advice described.
void soundStart(SnapshotStreamWriter& w) {
    w.setJetVersion(4);
    JetSnapshot::Table names;
    names.name = QStringLiteral("IDname");
    names.columns = {{QStringLiteral("ID"), Kind::Integer}, {QStringLiteral("Name"), Kind::Text}};
    names.indexes = {{QStringLiteral("IDIDX"), {QStringLiteral("ID")}, true, true}};
    w.beginTable(names);
    w.addRow(std::vector<Value>{Value::integer(1), Value::text(QStringLiteral("US$-DEM"))});
    w.endTable();
    w.beginTable(table(QStringLiteral("Version"), 1, Kind::Text, QStringLiteral("VerNo")));
    w.addRow(std::vector<Value>{Value::text(QStringLiteral("1.000"))});
    w.endTable();
    JetSnapshot::Table stat;
    stat.name = QStringLiteral("stat");
    stat.columns = {{QStringLiteral("ID"), Kind::Integer},
                    {QStringLiteral("Date"), Kind::DateTime}};
    w.describeTable(stat);
    w.describeTable(table(QStringLiteral("advice"), 1, Kind::Integer, QStringLiteral("ID")));
}

void newestDate(SnapshotStreamWriter& w) {
    w.greatestValue(QStringLiteral("stat"), QStringLiteral("Date"),
                    Value::dateTime(JetDateTime{46000}));
}

/// stat and advice as a sound file gives them, one row each.
void soundRest(SnapshotStreamWriter& w) {
    w.setJetVersion(4);
    JetSnapshot::Table stat;
    stat.name = QStringLiteral("stat");
    stat.columns = {{QStringLiteral("ID"), Kind::Integer},
                    {QStringLiteral("Date"), Kind::DateTime}};
    w.beginTable(stat);
    w.addRow(std::vector<Value>{Value::integer(1), Value::dateTime(JetDateTime{46000})});
    w.endTable();
    w.beginTable(table(QStringLiteral("advice"), 1, Kind::Integer, QStringLiteral("ID")));
    w.addRow(std::vector<Value>{Value::integer(1)});
    w.endTable();
}

void manyGreatest(SnapshotStreamWriter& w) {
    soundStart(w);
    for (int i = 0; i < 5'000'000; ++i) {
        newestDate(w);
        if (i % 4096 == 0 && !w.flush())
            return;
    }
}

/// An 'X' message that claims 200 M code units and sends them.
void hugeMessage(SnapshotStreamWriter& w) {
    w.setJetVersion(4);
    w.flush();
    constexpr std::uint32_t units = 200'000'000;
    const char tag = 'X';
    writeToStandardOutput(&tag, 1);
    writeToStandardOutput(reinterpret_cast<const char*>(&units), 4);
    const std::vector<char16_t> chunk(1 << 16, u'x');
    for (std::uint32_t sent = 0; sent < units; sent += std::uint32_t(chunk.size()))
        if (!writeToStandardOutput(reinterpret_cast<const char*>(chunk.data()), chunk.size() * 2))
            return;
}

void manyDescribedTables(SnapshotStreamWriter& w) {
    soundStart(w);
    for (int t = 0; t < 70'000; ++t) {
        w.describeTable(table(QStringLiteral("t%1").arg(t), 1, Kind::Integer));
        if (t % 1024 == 0 && !w.flush())
            return;
    }
    newestDate(w);
}

void manyTables(SnapshotStreamWriter& w) {
    soundRest(w);
    for (int t = 0; t < 70'000; ++t) {
        w.beginTable(table(QStringLiteral("t%1").arg(t), 1, Kind::Integer));
        w.addRow(std::vector<Value>{Value::integer(t)});
        w.endTable();
        if (t % 1024 == 0 && !w.flush())
            return;
    }
}

/// Tables of 4,096 Double columns with 1,025 rows each: one row past a whole block.
void wideTables(SnapshotStreamWriter& w) {
    soundRest(w);
    const std::vector<Value> row(4096, Value::real(1));
    for (int t = 0; t < 4; ++t) {
        w.beginTable(table(QStringLiteral("wide%1").arg(t), 4096, Kind::Double));
        for (int r = 0; r < 1025; ++r)
            if (w.addRow(row), !w.flush())
                return;
        w.endTable();
    }
}

/// A table of 3,500 rows of 1,024 Double columns: near what one budget allows. False when
/// the program stopped listening.
bool nearOneBudget(SnapshotStreamWriter& w, const QString& name) {
    const std::vector<Value> row(1024, Value::real(1));
    w.beginTable(table(name, 1024, Kind::Double));
    for (int r = 0; r < 3500; ++r)
        if (w.addRow(row), !w.flush())
            return false;
    w.endTable();
    return true;
}

/// As much as one budget allows in each of the two streams: the start-up's names table
/// and the rest's statistics, each of wide rows.
void bigStart(SnapshotStreamWriter& w) {
    soundStart(w);
    if (nearOneBudget(w, QStringLiteral("extra")))
        newestDate(w);
}

void bigRest(SnapshotStreamWriter& w) {
    soundRest(w);
    nearOneBudget(w, QStringLiteral("more"));
}

/// Rows of distinct short texts: the store keeps each with its lists and lookup.
void shortTexts(SnapshotStreamWriter& w) {
    soundRest(w);
    w.beginTable(table(QStringLiteral("texts"), 1, Kind::Text));
    for (int r = 0; r < 2'000'000; ++r) {
        w.addRow(std::vector<Value>{Value::text(QString::number(r, 36))});
        if (r % 4096 == 0 && !w.flush())
            return;
    }
    w.endTable();
}

/// A mix: wide described tables with a greatest value of each column, many indexes.
void deepMix(SnapshotStreamWriter& w) {
    soundStart(w);
    for (int t = 0; t < 64; ++t) {
        JetSnapshot::Table wide = table(QStringLiteral("mix%1").arg(t), 4096, Kind::Integer);
        for (int i = 0; i < 64; ++i)
            wide.indexes.push_back({QStringLiteral("i%1").arg(i), {QStringLiteral("c%1").arg(i)}});
        w.describeTable(wide);
        for (int c = 0; c < 4096; ++c)
            w.greatestValue(wide.name, QStringLiteral("c%1").arg(c), Value::integer(c));
        if (!w.flush())
            return;
    }
    newestDate(w);
}

void soundStartWhole(SnapshotStreamWriter& w) {
    soundStart(w);
    newestDate(w);
}

const Case kCases[] = {
    {"many-greatest", "5 million 'G' records", 0, manyGreatest, soundRest},
    {"huge-message", "an 'X' message of 200 M code units", 0, hugeMessage, soundRest},
    {"described-tables", "70,000 tables described ('H')", 0, manyDescribedTables, soundRest},
    {"read-tables", "70,000 tables of one row each", 0, soundStartWhole, manyTables},
    {"wide-tables", "4 tables of 4,096 columns, 1,025 rows each", 16, soundStartWhole, wideTables},
    {"two-streams", "each stream near one budget", 16, bigStart, bigRest},
    {"short-texts", "2 million rows of distinct short texts", 0, soundStartWhole, shortTexts},
    {"deep-mix", "64 described tables of 4,096 columns, 64 indexes, a greatest value each", 16,
     deepMix, soundRest},
};

const Case* findCase(const char* name) {
    for (const Case& c : kCases)
        if (!std::strcmp(c.name, name))
            return &c;
    std::fprintf(stderr, "qrx-bench-stream: no case \"%s\"\n", name);
    return nullptr;
}

int writeCase(const Case& c, int argc, char** argv) {
    bool first = false;
    for (int i = 0; i < argc; ++i)
        first = first || !std::strcmp(argv[i], "--describe-others");
    SnapshotStreamWriter writer(writeToStandardOutput);
    (first ? c.first : c.rest)(writer);
    writer.done();
    writer.flush();
    return 0;
}

long peakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// The demo file, padded with zero pages to `mib` MiB when that is given.
int writeFile(const Case& c, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("QRX.ntw"));
    forecastwriter::writeForecast(path, forecastwriter::generateDemo({}));
    if (c.fileMiB > 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.resize(c.fileMiB << 20))
            return 1;
    }
    return 0;
}

int measureCase(const Case& c, const QString& folder, const char* self) {
    // Written by a process of its own, so that the writer's memory is not this one's peak.
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QString::fromLocal8Bit(self),
                 {QStringLiteral("--file"), QString::fromLatin1(c.name), folder});
    if (!writer.waitForFinished(-1) || writer.exitCode() != 0)
        return 1;
    const QString path = QDir(folder).filePath(QStringLiteral("QRX.ntw"));
    const qint64 size = QFileInfo(path).size();
    setReaderExecutable(QString::fromLocal8Bit(self),
                        {QStringLiteral("--write"), QString::fromLatin1(c.name)});
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    QString outcome = QStringLiteral("opened");
    try {
        const auto database =
            Database::openPartly(path, {QStringLiteral("IDname"), QStringLiteral("Version")},
                                 ColumnName{QStringLiteral("stat"), QStringLiteral("Date")});
        database->startReadingRest();
        database->readAllTables();
    } catch (const DbError& e) {
        // The reason alone: the message names the file first.
        const QString message = e.message();
        const qsizetype why = message.indexOf(QLatin1String("could not be read ("));
        outcome = QStringLiteral("refused: ") + (why < 0 ? message : message.mid(why + 19));
    }
    const qint64 ms = timer.elapsed();
    const auto bound = StreamBudget(size).limit() >> 10;
    std::printf("peak_kib=%ld ms=%lld bound_kib=%llu file_kib=%lld outcome=%s\n",
                peakKiB() - before, static_cast<long long>(ms),
                static_cast<unsigned long long>(bound), static_cast<long long>(size >> 10),
                outcome.left(160).toUtf8().constData());
    return 0;
}

int runAll(const char* self) {
    std::printf("%-17s %10s %10s %9s  %s\n", "case", "peak MiB", "bound MiB", "ms", "outcome");
    for (const Case& c : kCases) {
        QTemporaryDir folder;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromLocal8Bit(self),
                    {QStringLiteral("--measure"), QString::fromLatin1(c.name), folder.path()});
        child.waitForFinished(-1);
        const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        const auto field = [&](const char* key) {
            const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
            for (const QString& part : line.split(QLatin1Char(' ')))
                if (part.startsWith(prefix))
                    return part.mid(prefix.size());
            return QString();
        };
        const QString outcome = line.mid(line.indexOf(QLatin1String("outcome=")) + 8);
        std::printf("%-17s %10.1f %10.1f %9s  %s\n", c.name, field("peak_kib").toDouble() / 1024,
                    field("bound_kib").toDouble() / 1024, qPrintable(field("ms")),
                    qPrintable(outcome.left(110)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && !std::strcmp(argv[1], "--write")) {
        const Case* c = findCase(argv[2]);
        return c ? writeCase(*c, argc, argv) : 2;
    }
    QCoreApplication app(argc, argv);
    if (argc > 3 && !std::strcmp(argv[1], "--file")) {
        const Case* c = findCase(argv[2]);
        return c ? writeFile(*c, QString::fromLocal8Bit(argv[3])) : 2;
    }
    if (argc > 3 && !std::strcmp(argv[1], "--measure")) {
        const Case* c = findCase(argv[2]);
        return c ? measureCase(*c, QString::fromLocal8Bit(argv[3]), argv[0]) : 2;
    }
    return runAll(argv[0]);
}
