// The reading process from the program's side: what a fault inside it gives the program,
// and that the snapshot it passes back is the one read in the program's own process.

#include "forecast/IsolatedReader.h"
#include "JetFiles.h"
#include "core/DbError.h"
#include "forecast/Database.h"
#include "forecast/ReadingPlace.h"
#include "support/TempDir.h"
#include "tools/demo/DemoForecast.h"

#include <QDir>
#include <QtEndian>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <stop_token>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qrx;

namespace {

// Only a name for the snapshots decoded from memory below; these tests open no such file.
const QString kPath = QStringLiteral("/data/QRX.ntw");

// A sanitized reader lets its leak check open files read-only (reader/Sandbox.cpp).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
// Tells how this test program was built, so the reader has to be built with the same setting for
// the tests below to expect the right behaviour.
constexpr bool kSanitized = false;
#endif

/// Points the program at another reading program while it lives.
class ReaderStandIn {
public:
    ReaderStandIn(const QString& path, const QStringList& leadingArguments = {}) {
        setReaderExecutable(path, leadingArguments);
    }
    ~ReaderStandIn() { setReaderExecutable(QString()); }
};

/// The message of the DbError that reading `path` gives, or "" when it gave none.
QString readError(const QString& path, int timeLimitMs = 20000) {
    // A test file that cannot be opened gives a text of its own, so that it is not mistaken for a
    // reading that went well.
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("test: cannot open ") + path;
        readInReaderProcess(file, {}, timeLimitMs);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

// Leaves the path out, so snapshots decoded under another name can be compared too. The order of
// tables, columns, indexes and rows counts.
void expectSameSnapshot(const JetSnapshot& a, const JetSnapshot& b) {
    EXPECT_EQ(a.jetVersion, b.jetVersion);
    // Stops here when the counts differ, since the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(a.tables.size(), b.tables.size());
    for (std::size_t t = 0; t < a.tables.size(); ++t) {
        const auto& x = a.tables[t];
        const auto& y = b.tables[t];
        EXPECT_EQ(x.name, y.name);
        ASSERT_EQ(x.columns.size(), y.columns.size());
        for (std::size_t c = 0; c < x.columns.size(); ++c) {
            EXPECT_EQ(x.columns[c].name, y.columns[c].name);
            EXPECT_EQ(x.columns[c].kind, y.columns[c].kind);
        }
        ASSERT_EQ(x.indexes.size(), y.indexes.size());
        for (std::size_t i = 0; i < x.indexes.size(); ++i) {
            EXPECT_EQ(x.indexes[i].name, y.indexes[i].name);
            EXPECT_EQ(x.indexes[i].columns, y.indexes[i].columns);
            EXPECT_EQ(x.indexes[i].primaryKey, y.indexes[i].primaryKey);
            EXPECT_EQ(x.indexes[i].unique, y.indexes[i].unique);
        }
        EXPECT_EQ(x.rows, y.rows) << "table " << x.name.toStdString();
    }
}

// The mode is a setting of the whole program, so it is put back both on success and on an error.
// The exception is thrown on unchanged, for the caller to judge.
JetSnapshot readWith(JetReadMode mode, const QString& path, const QStringList& tables = {}) {
    const JetReadMode before = jetReadMode();
    setJetReadMode(mode);
    try {
        JetSnapshot s = readJetSnapshot(path, tables);
        setJetReadMode(before);
        return s;
    } catch (...) {
        setJetReadMode(before);
        throw;
    }
}

QStringList tableNames(const JetSnapshot& snapshot) {
    QStringList names;
    for (const auto& table : snapshot.tables)
        names << table.name;
    return names;
}

QString writeDemoFile(const TempDir& dir) {
    forecastwriter::DemoOptions options;
    // A fixed newest day and length keep the file's span independent of the day the test runs.
    options.newest = QDate(2024, 3, 8);
    options.tradingDays = 40;
    const QString path = dir.filePath(QStringLiteral("QRX.ntw"));
    forecastwriter::writeForecast(path, forecastwriter::generateDemo(options));
    return path;
}

TEST(IsolatedReader, FaultsOfTheReadingProcessBecomeAnErrorNamingTheFile) {
    struct Case {
        const char* mode;
        const char* expected;
    };
    const Case cases[] = {
        {"segfault", "failed with signal 11"},
        {"abort", "failed with signal 6"},
        {"forbidden", "its sandbox forbids and was stopped (signal 31)"},
        {"garbled", "its snapshot is unsound: it holds a record of no known kind"},
        {"cut", "its snapshot is unsound: it ended early"},
        {"trailing", "its snapshot is unsound: something follows its end"},
        {"status", "did not end cleanly"},
        // What a reader says of itself chooses nothing: a reader taken over by the file
        // can end with any status or raise any signal.
        {"xcpu", "failed with signal 24"},
        {"memory", "ended with status 5"},
        {"lockdown", "ended with status 3"},
        {"unknown", "ended with status 2"},
    };
    const QString path = qrxtest::realFile("testV1997.mdb");
    for (const Case& c : cases) {
        const ReaderStandIn standIn(QStringLiteral(QRX_FAULTY_READER), {QString::fromUtf8(c.mode)});
        try {
            readJetSnapshot(path);
            ADD_FAILURE() << c.mode << ": no error";
        } catch (const ReaderFailure& e) {
            ADD_FAILURE() << c.mode << ": a failure of the reader: " << e.what();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected)))
                << c.mode << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\" is damaged").arg(path)))
                << c.mode << ": " << e.what();
        }
    }
}

/// The ReaderFailure that taking the answer of `run` gives, or "" when there is none.
QString readerFailureOf(ReaderRun& run) {
    SnapshotBuilder builder(kPath);
    try {
        run.receive(builder);
    } catch (const ReaderFailure& e) {
        return e.message();
    } catch (const DbError& e) {
        return QStringLiteral("not a failure of the reader: ") + e.message();
    }
    return QString();
}

TEST(IsolatedReader, TheReadersOwnFailuresAreWhatTheProgramSawNotWhatTheReaderSaid) {
    const QString path = qrxtest::realFile("testV1997.mdb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    {
        // The processor time the reader used, not a signal it could raise itself: a reader
        // started ahead spins past its 2 s while the program does other work, until the
        // kernel stops it.
        const ReaderStandIn standIn(QStringLiteral(QRX_FAULTY_READER), {QStringLiteral("cpu")});
        auto run = ReaderRun::start(file.handle(), file.size(), path, ReadRequest{}, 1000);
        // Until the kernel has stopped it, however long a busy machine takes to give it its
        // 2 s; the reader is left to be reaped by the answer.
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
        const QString message = readerFailureOf(*run);
        EXPECT_TRUE(message.contains(QLatin1String(" s of processor time (2 s are allowed)")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(QRX_FAULTY_READER))) << message.toStdString();
    }
    {
        const ReaderStandIn standIn(QStringLiteral(QRX_FAULTY_READER), {QStringLiteral("hang")});
        auto run = ReaderRun::start(file.handle(), file.size(), path, ReadRequest{}, 300);
        const QString message = readerFailureOf(*run);
        EXPECT_TRUE(message.contains(QLatin1String("took longer than the 1 s allowed")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("damaged"))) << message.toStdString();
    }
    const ReaderStandIn missing(QStringLiteral("/nonexistent/qrx-reader"));
    try {
        readJetSnapshot(path);
        ADD_FAILURE() << "a missing reader: no error";
    } catch (const ReaderFailure& e) {
        EXPECT_EQ(e.message(), QStringLiteral("QUORAX could not start its reading program "
                                              "\"/nonexistent/qrx-reader\" to read \"%1\": No "
                                              "such file or directory.")
                                   .arg(path));
    }
}

/// A sink that spends 2 ms of processor time on each row, as a slow build from a crafted
/// answer would.
class SlowSink : public SnapshotBuilder {
public:
    using SnapshotBuilder::SnapshotBuilder;
    void addRow(std::vector<Value>&& row) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < until) {
        }
        SnapshotBuilder::addRow(std::move(row));
    }
};

TEST(IsolatedReader, TheTimeSpentOnTheAnswerCountsTowardTheLimit) {
    // The answer is all there in the pipe: waits alone would never reach the limit.
    const TempDir dir;
    QFile file(writeDemoFile(dir));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    SlowSink sink(file.fileName());
    const auto began = std::chrono::steady_clock::now();
    try {
        readInReaderProcess(file.handle(), file.size(), file.fileName(), ReadRequest{}, 500, sink);
        ADD_FAILURE() << "no error";
    } catch (const ReaderFailure& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("took longer than the 1 s allowed")))
            << e.what();
    }
    // Handing every row of the file to the sink would take some 40 s; the limit stops it
    // after half a second of this thread's processor time, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}

/// The descriptors this process has open.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

/// Whether a child of this process is left unreaped (a zombie) or still runs.
bool anyChildLeft() {
    return ::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

/// A sink that runs out of memory at the first row, as a store could.
class OutOfMemorySink : public SnapshotBuilder {
public:
    using SnapshotBuilder::SnapshotBuilder;
    void addRow(std::vector<Value>&&) override { throw std::bad_alloc(); }
};

TEST(IsolatedReader, EveryWayOutOfAReadingClosesThePipeAndReapsTheReader) {
    const QString path = qrxtest::realFile("testV1997.mdb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int descriptors = openDescriptors();
    {
        // Out of memory while building: a plain message naming the file.
        OutOfMemorySink sink(path);
        try {
            readInReaderProcess(file.handle(), file.size(), path, ReadRequest{}, 20000, sink);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The database file \"%1\" could not be read: "
                                                  "there is not enough memory for what it holds.")
                                       .arg(path));
        }
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_FALSE(anyChildLeft());
    }
    {
        // A stop requested while the reader hangs: abandoned at once.
        const ReaderStandIn standIn(QStringLiteral(QRX_FAULTY_READER), {QStringLiteral("hang")});
        std::stop_source stop;
        std::thread stopper([&] {
            ::usleep(200 * 1000);
            stop.request_stop();
        });
        const auto began = std::chrono::steady_clock::now();
        SnapshotBuilder sink(path);
        EXPECT_THROW(readInReaderProcess(file.handle(), file.size(), path, ReadRequest{}, 20000,
                                         sink, stop.get_token()),
                     ReadingAbandoned);
        stopper.join();
        // Far below the 20 s the reading would otherwise wait, however loaded the machine.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_FALSE(anyChildLeft());
    }
    {
        // A reader started ahead whose answer is never taken.
        const ReaderStandIn standIn(QStringLiteral(QRX_FAULTY_READER), {QStringLiteral("hang")});
        ReaderRun::start(file.handle(), file.size(), path, ReadRequest{}, 20000).reset();
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_FALSE(anyChildLeft());
    }
}

TEST(IsolatedReader, ADatabaseDroppedWhileTheRestIsReadEndsThatReadingAtOnce) {
    const TempDir dir;
    const QString demo = writeDemoFile(dir);
    const ReaderStandIn standIn(QStringLiteral(QRX_FAULTY_READER),
                                {QStringLiteral("rest-hangs"), readerExecutable()});
    std::shared_ptr<Database> database =
        Database::openPartly(demo, {QStringLiteral("IDname"), QStringLiteral("Version")},
                             ColumnName{QStringLiteral("stat"), QStringLiteral("Date")});
    database->startReadingRest();
    ::usleep(100 * 1000); // the reading of the rest is under way, held up by its reader
    const auto began = std::chrono::steady_clock::now();
    database.reset();
    // Far below the 20 s its reading would otherwise wait, however loaded the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_FALSE(anyChildLeft());
}

TEST(IsolatedReader, TheReadingsOwnErrorArrivesWithItsMessage) {
    const ReaderStandIn standIn(QStringLiteral(QRX_FAULTY_READER), {QStringLiteral("error")});
    // The whole text is compared: an error the reading reports itself is passed on as it is,
    // without a note about damage or the file's name added to it.
    EXPECT_EQ(readError(qrxtest::realFile("testV1997.mdb")),
              QStringLiteral("The database file x is bad."));
}

TEST(IsolatedReader, OnlyTheTimeSpentWaitingOnTheReaderCounts) {
    // A reader started ahead that answered long ago is heard, however late the program
    // comes for its answer (a program stopped, or slow to start).
    QFile file(qrxtest::realFile("testV1997.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The limit is 300 ms and the sleep below lasts 1200 ms. Were the time counted from the start,
    // the run would be overdue before receive is called.
    auto run = ReaderRun::start(file.handle(), file.size(), file.fileName(), ReadRequest{}, 300);
    ::usleep(1200 * 1000);
    SnapshotBuilder builder(file.fileName());
    EXPECT_NO_THROW(run->receive(builder));
    EXPECT_FALSE(builder.take().tables.empty());
}

TEST(IsolatedReader, TheReaderIsFoundBesideTheProgram) {
    EXPECT_EQ(
        readerExecutable(),
        QFileInfo(QStringLiteral(QRX_FAULTY_READER)).dir().filePath(QStringLiteral("qrx-reader")));
}

TEST(IsolatedReader, ReaderAndInProcessReadsGiveTheSameSnapshot) {
    for (const char* name : {"testV1997.mdb", "indexTestV1997.mdb", "compIndexTestV1997.mdb"}) {
        SCOPED_TRACE(name);
        const QString path = qrxtest::realFile(name);
        expectSameSnapshot(readWith(JetReadMode::InProcess, path),
                           readWith(JetReadMode::ChildProcess, path));
    }
    const TempDir dir;
    const QString demo = writeDemoFile(dir);
    const JetSnapshot read = readWith(JetReadMode::ChildProcess, demo);
    expectSameSnapshot(readWith(JetReadMode::InProcess, demo), read);
    // Checked on its own, since the comparison above leaves the path out.
    EXPECT_EQ(read.path, demo);
}

TEST(IsolatedReader, OnlyTheTablesAskedForAreRead) {
    const TempDir dir;
    const QString demo = writeDemoFile(dir);
    // Neither the case nor the order is the file's, so the names have to be matched without regard
    // to case.
    const QStringList asked{QStringLiteral("version"), QStringLiteral("IDNAME")};
    const JetSnapshot whole = readWith(JetReadMode::InProcess, demo);
    for (const JetReadMode mode : {JetReadMode::InProcess, JetReadMode::ChildProcess}) {
        const JetSnapshot part = readWith(mode, demo, asked);
        QStringList names = tableNames(part);
        // The comparison is about which tables came, not about their order.
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("IDname"), QStringLiteral("Version")}));
        for (const auto& table : part.tables)
            for (const auto& full : whole.tables)
                if (full.name == table.name)
                    EXPECT_EQ(table.rows, full.rows) << table.name.toStdString();
    }
    // A name the file does not hold is no error; it simply adds no table.
    EXPECT_TRUE(
        readWith(JetReadMode::ChildProcess, demo, {QStringLiteral("nosuch")}).tables.empty());
}

/// A copy of an Access 97 file whose user tables claim two billion indexes, each table's
/// definition continuing on its own page for ever: libmdb allocates an index after
/// another until something stops it.
QString writeFileClaimingEndlessIndexes(const TempDir& dir) {
    QFile source(qrxtest::realFile("testV1997.mdb"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    constexpr int pageSize = 2048;
    for (const int page : {29, 50, 54}) { // the user tables' definitions
        // Pages are counted from 0, so page 29 begins at byte 29 * 2048 = 59392.
        char* definition = bytes.data() + page * pageSize;
        // The first byte of a table definition page is 2. The check guards the fixed page numbers:
        // with another source file the writes below would land in unrelated data.
        EXPECT_EQ(definition[0], 2) << "page " << page << " is not a table definition";
        // Jet files are little-endian on every machine. With the link leading back to the same
        // page, a reader following it does not come to the end of the definition.
        qToLittleEndian<quint32>(quint32(page), definition + 4); // the next page: itself
        qToLittleEndian<quint32>(0x7fffffff, definition + 27);   // the number of indexes
    }
    const QString path = dir.filePath(QStringLiteral("QRX.ntw"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The file object closes when the function returns, which flushes the bytes before the caller
    // opens the path.
    out.write(bytes);
    return path;
}

TEST(IsolatedReader, AFileClaimingEndlessTablesRunsIntoTheReadersLimits) {
    const TempDir dir;
    const QString path = writeFileClaimingEndlessIndexes(dir);
    // A sanitized reader has no address-space limit (its shadow memory is terabytes): a
    // short time limit stops it instead.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    try {
        readInReaderProcess(file, {}, kSanitized ? 2000 : 60000);
        ADD_FAILURE() << "no error";
    } catch (const ReaderFailure& e) {
        EXPECT_TRUE(kSanitized) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("allowed and was stopped"))) << e.what();
    } catch (const DbError& e) {
        // Out of memory long before the time is up: the reader's word for it is not taken,
        // so the file is a damaged one.
        EXPECT_FALSE(kSanitized) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("is damaged"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("status 5"))) << e.what();
    }
}

TEST(IsolatedReader, EveryKindOfValueSurvivesTheRoundTrip) {
    JetSnapshot s;
    s.jetVersion = 4;
    JetSnapshot::Table t;
    t.name = QStringLiteral("Tàble");
    // One column for each kind of value, the last of kind Null. The index below names column f as
    // "F", and the spelling has to come back as given.
    t.columns = {{"a", Value::Kind::Integer},  {"b", Value::Kind::Text},
                 {"c", Value::Kind::Boolean},  {"d", Value::Kind::Double},
                 {"e", Value::Kind::Currency}, {"f", Value::Kind::DateTime},
                 {"g", Value::Kind::Single},   {"h", Value::Kind::Null}};
    t.indexes.push_back(
        {QStringLiteral("IDIDX"), {QStringLiteral("a"), QStringLiteral("F")}, true, true});
    const Value null = Value::null();
    // The rows hold the ends of the 64-bit range, text beyond ASCII, an empty text and a date
    // before day 0: -1.25 is 29 December 1899, 06:00. The fractions are exact in binary, so
    // equality is a fair test. In the last row every column is null, which must stay distinct from
    // an empty text.
    t.rows = {
        {Value::integer(-9), Value::text(QStringLiteral("ÄÖ €")), Value::boolean(true),
         Value::real(-0.5), Value::currency(Currency{std::numeric_limits<std::int64_t>::min()}),
         Value::dateTime(JetDateTime{-1.25}), Value::single(3.5f), null},
        {Value::integer(std::numeric_limits<std::int64_t>::max()), Value::text(QString()),
         Value::boolean(false), Value::real(1e300), Value::currency(Currency{123456789012345}),
         Value::dateTime(JetDateTime{45000.75}), Value::single(-0.25f), null},
        {null, null, null, null, null, null, null, null}};
    // A table without rows still has to bring its name and columns through, and it follows a
    // filled one, so the decoder must find where that one ends.
    JetSnapshot::Table u;
    u.name = QStringLiteral("empty");
    u.columns = {{"x", Value::Kind::Text}};
    s.tables = {t, u};
    const QByteArray stream = serializeSnapshot(s);
    expectSameSnapshot(s, deserializeSnapshot(stream, kPath, stream.size()));
}

TEST(IsolatedReader, ACutOrAlteredStreamIsAnErrorNotACrash) {
    JetSnapshot s = readWith(JetReadMode::InProcess, qrxtest::realFile("testV1997.mdb"));
    const QByteArray bytes = serializeSnapshot(s);
    const auto read = [&](const QByteArray& stream) {
        // The size passed on stays that of the whole stream, also when the stream is cut or
        // lengthened.
        return deserializeSnapshot(stream, kPath, bytes.size());
    };
    // The untouched stream has to be read well first; otherwise the errors below would prove
    // nothing about the changes.
    EXPECT_NO_THROW(read(bytes));
    for (qsizetype cut :
         {qsizetype(0), qsizetype(3), qsizetype(17), bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(read(bytes.left(cut)), DbError) << cut;
    QByteArray altered = bytes;
    std::memset(altered.data() + 4, 0xff, 4); // a record no writer writes
    EXPECT_THROW(read(altered), DbError);
    // One byte too many is refused as well: a stream must stop exactly at its end.
    EXPECT_THROW(read(bytes + QByteArray(1, '\0')), DbError);
}

} // namespace
