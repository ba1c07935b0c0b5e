// The reading process: what a fault inside it gives the program, and that the snapshot it
// passes back is the one read in the program's own process.

#include "forecast/IsolatedReader.h"
#include "JetFiles.h"
#include "core/DbError.h"
#include "forecast/JetReader.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace qrx;

namespace {

const QString kPath = QStringLiteral("/data/QRX.ntw");

/// The message of the DbError that reading in a child gives, or "" when it gave none.
QString childError(const SnapshotReading& read, int timeLimitMs = 20000) {
    try {
        readInChildProcess(kPath, read, timeLimitMs);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

void expectSameSnapshot(const JetSnapshot& a, const JetSnapshot& b) {
    EXPECT_EQ(a.jetVersion, b.jetVersion);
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

JetSnapshot readWith(JetReadMode mode, const QString& path) {
    const JetReadMode before = jetReadMode();
    setJetReadMode(mode);
    try {
        JetSnapshot s = readJetSnapshot(path);
        setJetReadMode(before);
        return s;
    } catch (...) {
        setJetReadMode(before);
        throw;
    }
}

TEST(IsolatedReader, FaultsOfTheReadingProcessBecomeAnErrorNamingTheFile) {
    struct Case {
        const char* what;
        SnapshotReading read;
        int timeLimitMs;
        const char* expected;
    };
    const Case cases[] = {
        // The default action, not a sanitizer's handler: its report would be noise here.
        {"segfault",
         [](SnapshotSink&) {
             std::signal(SIGSEGV, SIG_DFL);
             std::raise(SIGSEGV);
         },
         20000, "could not be read"},
        {"abort", [](SnapshotSink&) { std::raise(SIGABRT); }, 20000, "could not be read"},
        {"exit", [](SnapshotSink&) { ::_exit(1); }, 20000, "could not be read"},
        {"exit after a row",
         [](SnapshotSink& sink) {
             sink.beginTable(
                 {QStringLiteral("t"), {{QStringLiteral("a"), Value::Kind::Integer}}, {}, {}});
             sink.addRow({Value::integer(1)});
             ::_exit(0);
         },
         20000, "could not be read"},
        {"loop", [](SnapshotSink&) { ::pause(); }, 300, "longer than"},
        {"error after a row",
         [](SnapshotSink& sink) {
             sink.beginTable(
                 {QStringLiteral("t"), {{QStringLiteral("a"), Value::Kind::Integer}}, {}, {}});
             sink.addRow({Value::integer(1)});
             throw DbError(QStringLiteral("The database file x is bad."));
         },
         20000, "The database file x is bad."},
    };
    for (const Case& c : cases) {
        const QString message = childError(c.read, c.timeLimitMs);
        EXPECT_TRUE(message.contains(QLatin1String(c.expected)))
            << c.what << ": " << message.toStdString();
        if (!QLatin1String(c.what).startsWith(QLatin1String("error")))
            EXPECT_TRUE(message.contains(kPath)) << c.what << ": " << message.toStdString();
    }
}

TEST(IsolatedReader, ChildAndInProcessReadsGiveTheSameSnapshot) {
    for (const char* name : {"testV1997.mdb", "indexTestV1997.mdb", "compIndexTestV1997.mdb"}) {
        const QString path = qrxtest::realFile(name);
        expectSameSnapshot(readWith(JetReadMode::InProcess, path),
                           readWith(JetReadMode::ChildProcess, path));
    }
}

TEST(IsolatedReader, EveryKindOfValueSurvivesTheRoundTrip) {
    JetSnapshot s;
    s.jetVersion = 4;
    JetSnapshot::Table t;
    t.name = QStringLiteral("Tàble");
    t.columns = {{"a", Value::Kind::Integer}, {"b", Value::Kind::Text}};
    t.indexes.push_back({QStringLiteral("IDIDX"), {QStringLiteral("a")}, true, true});
    t.rows = {{Value::integer(-9), Value::text(QStringLiteral("ÄÖ €"))},
              {Value::null(), Value::text(QString())},
              {Value::boolean(true), Value::real(-0.5)},
              {Value::currency(Currency{std::numeric_limits<std::int64_t>::min()}),
               Value::currency(Currency{123456789012345})},
              {Value::dateTime(JetDateTime{-1.25}),
               Value::integer(std::numeric_limits<std::int64_t>::max())}};
    s.tables = {t, JetSnapshot::Table{}};
    expectSameSnapshot(s, deserializeSnapshot(serializeSnapshot(s), kPath));
}

TEST(IsolatedReader, ACutOrAlteredStreamIsAnErrorNotACrash) {
    JetSnapshot s = readWith(JetReadMode::InProcess, qrxtest::realFile("testV1997.mdb"));
    const QByteArray bytes = serializeSnapshot(s);
    for (qsizetype cut :
         {qsizetype(0), qsizetype(3), qsizetype(17), bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(deserializeSnapshot(bytes.left(cut), kPath), DbError) << cut;
    QByteArray altered = bytes;
    std::memset(altered.data() + 4, 0xff, 4); // a record no writer writes
    EXPECT_THROW(deserializeSnapshot(altered, kPath), DbError);
    EXPECT_THROW(deserializeSnapshot(bytes + QByteArray(1, '\0'), kPath), DbError);
}

} // namespace
