// The reading process's answer as an attacker who owns that process would write it: every
// record is checked before anything is built from it, and no stream costs the program
// more than its bound.

#include "forecast/SnapshotStream.h"
#include "core/DbError.h"
#include "forecast/Database.h"

#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

using namespace qrx;

namespace {

// The path openStream is told the bytes belong to. Error messages must quote it.
const QString kPath = QStringLiteral("/data/QRX.ntw");
// The size in bytes, 1 MiB, that the database file is said to have. The limits on counts, rows and
// memory are measured against it, so it must be ample for the small streams here.
constexpr qint64 kFileSize = 1 << 20;

using Kind = Value::Kind;

/// A small forecast file's tables: the names with their index, the version, statistics.
JetSnapshot forecastTables() {
    // Positions matter to the callers: 0 is IDname, 1 is Version and 2 is stat. The cases below
    // change tables by these numbers, and writeStartUpAnswer sends the first two whole and only
    // describes the third.
    JetSnapshot s;
    JetSnapshot::Table names;
    names.name = QStringLiteral("IDname");
    names.columns = {{"ID", Kind::Integer}, {"Name", Kind::Text}};
    names.indexes = {{QStringLiteral("IDIDX"), {QStringLiteral("ID")}, true, true}};
    names.rows = {{Value::integer(1), Value::text(QStringLiteral("US$-DEM"))},
                  {Value::integer(13), Value::text(QStringLiteral("Coca Cola"))}};
    JetSnapshot::Table version;
    version.name = QStringLiteral("Version");
    version.columns = {{"VerNo", Kind::Text}};
    version.rows = {{Value::text(QStringLiteral("1.000"))}};
    JetSnapshot::Table stat;
    stat.name = QStringLiteral("stat");
    stat.columns = {{"ID", Kind::Integer}, {"Date", Kind::DateTime}, {"Close", Kind::Double}};
    // The later of the two dates has a Null Close, which lets a test see that Null comes through
    // the stream as Null.
    stat.rows = {{Value::integer(13), Value::dateTime(JetDateTime{46000}), Value::real(15.11)},
                 {Value::integer(13), Value::dateTime(JetDateTime{46001}), Value::null()}};
    s.tables = {names, version, stat};
    return s;
}

// Applies one change to otherwise sound tables before they are written, so the change is the only
// reason a reader can have to refuse the stream.
QByteArray streamOf(const std::function<void(JetSnapshot&)>& change) {
    JetSnapshot s = forecastTables();
    change(s);
    return serializeSnapshot(s);
}

/// A stream written record by record, as a reader taken over could write it.
QByteArray written(const std::function<void(SnapshotStreamWriter&)>& write) {
    // Declared before the writer, whose output function appends to it by reference and so must not
    // outlive it.
    QByteArray out;
    SnapshotStreamWriter writer([&out](const char* data, std::size_t size) {
        out.append(data, qsizetype(size));
        return true;
    });
    write(writer);
    // Pushes out whatever the writer still holds; without this the returned bytes could lack their
    // end.
    writer.flush();
    return out;
}

// The table without its rows. beginTable and describeTable get this form, and rows follow one at a
// time through addRow.
JetSnapshot::Table header(const JetSnapshot::Table& table) {
    return {table.name, table.columns, table.indexes, {}};
}

/// The start-up's answer: names and version read, statistics described, the newest date.
void writeStartUpAnswer(SnapshotStreamWriter& w, const Value& greatest,
                        const QString& greatestTable = QStringLiteral("stat"),
                        const QString& greatestColumn = QStringLiteral("Date")) {
    // The records go out in a fixed order: version, tables with rows, the described table, the
    // greatest value, the end mark. The greatest value has to follow the description, since its
    // table and column are checked against the tables the stream holds.
    const JetSnapshot s = forecastTables();
    w.setJetVersion(3);
    for (int t = 0; t < 2; ++t) {
        w.beginTable(header(s.tables[std::size_t(t)]));
        for (const auto& row : s.tables[std::size_t(t)].rows)
            w.addRow(row);
        w.endTable();
    }
    // Gives the columns and indexes of stat but none of its rows.
    w.describeTable(header(s.tables[2]));
    w.greatestValue(greatestTable, greatestColumn, greatest);
    w.done();
}

/// The message of the DbError that building a database from the stream gives, or "".
QString openingError(const QByteArray& stream, qint64 fileSize = kFileSize) {
    // Only a DbError is turned into text. Another exception leaves the helper and fails the test,
    // and an empty result means the stream was accepted.
    try {
        Database::openStream(kPath, stream, fileSize);
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

/// `tables` tables of `columns` columns and one row each.
QByteArray wideTables(int tables, int columns) {
    // Makes the stream heavy in columns and light in rows: 32 tables of 4,096 columns are 131,072
    // columns with a single value each. That puts the memory limit to the test without many bytes
    // of row data.
    return written([&](SnapshotStreamWriter& w) {
        w.setJetVersion(4);
        for (int t = 0; t < tables; ++t) {
            JetSnapshot::Table table;
            table.name = QStringLiteral("t%1").arg(t);
            for (int c = 0; c < columns; ++c)
                table.columns.push_back({QStringLiteral("c%1").arg(c), Kind::Double});
            w.beginTable(table);
            w.addRow(std::vector<Value>(std::size_t(columns), Value::real(1)));
            w.endTable();
        }
        w.done();
    });
}

/// One table "t" of one Integer column and `rows` rows.
QByteArray manyRows(int rows) {
    // The values are simply 0 to rows - 1; what counts is how many rows arrive for the file size
    // given to openStream.
    return written([&](SnapshotStreamWriter& w) {
        w.setJetVersion(3);
        w.beginTable({QStringLiteral("t"), {{QStringLiteral("a"), Kind::Integer}}, {}, {}});
        for (int r = 0; r < rows; ++r)
            w.addRow(std::vector<Value>{Value::integer(r)});
        w.endTable();
        w.done();
    });
}

} // namespace

TEST(SnapshotStream, EachUnsoundRecordEndsTheReadingAsADamagedFile) {
    struct Case {
        const char* name;
        QByteArray stream;
        const char* reason;
        qint64 fileSize = kFileSize;
    };
    const Value newest = Value::dateTime(JetDateTime{46001});
    const Case cases[] = {
        {"an index key naming no column",
         streamOf([](JetSnapshot& s) { s.tables[0].indexes[0].columns = {"Nothing"}; }),
         "an index names a column its table lacks"},
        {"an index without keys",
         streamOf([](JetSnapshot& s) { s.tables[0].indexes[0].columns.clear(); }),
         "an index has no key column"},
        {"text in a number column",
         streamOf([](JetSnapshot& s) { s.tables[2].rows[0][0] = Value::text("13"); }),
         "a value is not of its column's type"},
        {"a Boolean in an Integer column",
         streamOf([](JetSnapshot& s) { s.tables[0].rows[0][0] = Value::boolean(true); }),
         "a value is not of its column's type"},
        {"two tables of one name",
         streamOf([](JetSnapshot& s) { s.tables[1].name = QStringLiteral("idNAME"); }),
         "two tables share a name"},
        {"two columns of one name",
         streamOf([](JetSnapshot& s) { s.tables[2].columns[2].name = QStringLiteral("date"); }),
         "two columns of a table share a name"},
        {"a table without columns", streamOf([](JetSnapshot& s) {
             s.tables.push_back({QStringLiteral("bare"), {}, {}, {}});
         }),
         "a table has no name or no column"},
        {"a table without a name", streamOf([](JetSnapshot& s) { s.tables[1].name.clear(); }),
         "a table has no name or no column"},
        {"a Jet version that does not exist", streamOf([](JetSnapshot& s) { s.jetVersion = 9; }),
         "it names no Jet version"},
        {"a greatest value of a table not sent", written([&](SnapshotStreamWriter& w) {
             writeStartUpAnswer(w, newest, QStringLiteral("advice"));
         }),
         "names a table it does not hold"},
        {"a greatest value of a column not there", written([&](SnapshotStreamWriter& w) {
             writeStartUpAnswer(w, newest, QStringLiteral("stat"), QStringLiteral("Time"));
         }),
         "names a column its table lacks"},
        {"a greatest value of another type",
         written([](SnapshotStreamWriter& w) { writeStartUpAnswer(w, Value::text("today")); }),
         "a value is not of its column's type"},
        {"a greatest value given twice", written([&](SnapshotStreamWriter& w) {
             const JetSnapshot s = forecastTables();
             w.setJetVersion(3);
             w.describeTable(header(s.tables[2]));
             w.greatestValue(QStringLiteral("stat"), QStringLiteral("Date"), newest);
             w.greatestValue(QStringLiteral("STAT"), QStringLiteral("date"), newest);
             w.done();
         }),
         "two greatest values name one column"},
        {"bytes after the end", serializeSnapshot(forecastTables()) + "Z",
         "something follows its end"},
        {"a name longer than the file", serializeSnapshot(forecastTables()),
         "a count or length is beyond what the file has room for", 6},
        {"more records than the file has room for", manyRows(20),
         "more records than the file has room for", 10},
        {"more memory than a file of its size needs", wideTables(32, 4096),
         "it would take more memory than a file of its size needs"},
    };
    for (const Case& c : cases) {
        const QString message = openingError(c.stream, c.fileSize);
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("The database file \"%1\" is damaged: it could not be read").arg(kPath)))
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason)))
            << c.name << ": " << message.toStdString();
    }
}

// The counterpart of the refusals above: the same tables without a change must open, and index,
// query and Null must all work on them.
TEST(SnapshotStream, ASoundStreamOpensAndItsIndexSeeks) {
    const auto database =
        Database::openStream(kPath, serializeSnapshot(forecastTables()), kFileSize);
    const auto names = database->openTable(QStringLiteral("IDname"), Recordset::Kind::Table);
    names->setIndex(QStringLiteral("IDIDX"));
    names->seek(QStringLiteral("="), 13);
    // The test ends here when the key is not found, because the next line reads the current row.
    ASSERT_FALSE(names->noMatch());
    EXPECT_EQ(names->value(QStringLiteral("Name")).toText(), QStringLiteral("Coca Cola"));
    const auto rows = database->openQuery(
        QStringLiteral("select Date, Close from stat where ID = 13 order by Date desc"));
    // Sorted by date downwards, the row of day 46001 comes first, and a query opens on its first
    // row, so no move is needed.
    EXPECT_EQ(rows->value(QStringLiteral("Close")).kind(), Kind::Null);
}

TEST(SnapshotStream, ATableOnlyDescribedCannotBeQueriedButAnswersWithAnError) {
    const Value newest = Value::dateTime(JetDateTime{46001});
    const auto database = Database::openStream(
        kPath, written([&](SnapshotStreamWriter& w) { writeStartUpAnswer(w, newest); }), kFileSize);
    // Answered from the value sent in the stream, since none of the rows of stat arrived.
    EXPECT_EQ(database->greatestValue(QStringLiteral("stat"), QStringLiteral("Date")), newest);
    try {
        // An empty result would look as if stat had no rows, so the query has to throw and say
        // that the table was never read.
        database->openQuery(QStringLiteral("select * from stat"));
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("\"stat\" was described but never read")))
            << e.what();
    }
}

TEST(SnapshotStream, TheReadersMessageIsShownAsPlainTextOnly) {
    // The literal is split after \\x07 because a hex escape takes in all hex digits that follow,
    // and the C and a of \"Call\" are such digits. The tail of 5,000 letters makes the text longer
    // than the limit checked below.
    const QString hostile = QStringLiteral("\x1b[2J\x1b]0;owned\x07"
                                           "Call us\r\nnow") +
                            QString(5000, QLatin1Char('x'));
    const QString message = openingError(written([&](SnapshotStreamWriter& w) {
        w.setJetVersion(3);
        w.error(hostile);
    }));
    // Each control character becomes one space: the escape before \"[2J\" gives the leading space,
    // and the carriage return and line feed give the two before \"now\". The text stands at the
    // very start, without the words used for a damaged file.
    EXPECT_TRUE(message.startsWith(QStringLiteral(" [2J ]0;owned Call us  now")))
        << message.toStdString();
    // The whole text is 5,026 characters long and must be cut to exactly the limit.
    EXPECT_EQ(message.size(), qsizetype(kMaxStreamMessageLength));
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which puts its own allocator in place of the one mallinfo2
// reports on.
TEST(SnapshotStream, WideTablesOfFewRowsTakeMemoryForTheRowsThatArrive) {
    // Sixteen tables of 4,096 columns and one row: a block for 1,024 rows made at the
    // first row took 32 MiB a table.
    const QByteArray stream = wideTables(16, 4096);
    // Adds the bytes in use inside the heap to those in blocks mapped on their own. Large
    // allocations go to the second group, so either figure alone could miss the growth.
    const auto heapInUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    // Taken after the stream is built, so the stream's own bytes do not count as growth. The
    // database is still alive at the second reading, so all it holds does count.
    const std::size_t before = heapInUse();
    // Tables of this width are refused above when there are 32 of them for a 1 MiB file. Half as
    // many for an 8 MiB file must open.
    const auto database = Database::openStream(kPath, stream, 8 << 20);
    const std::size_t grown = heapInUse() - before;
    EXPECT_EQ(database->tableNames().size(), 16);
    EXPECT_LT(grown, std::size_t(kStreamMemoryFactor * (8 << 20) + kStreamMemoryAllowance));
    // A fixed ceiling that does not move with the constants. Blocks for 1,024 rows of 4,096
    // doubles would take 16 times 32 MiB, or 512 MiB, and miss it by far.
    EXPECT_LT(grown, std::size_t(48) << 20);
}
#endif

// The budget counts each distinct text of a column once, as the store holds it: rows that
// repeat one text cost their cells alone, while as many distinct texts overrun the budget.
TEST(SnapshotStream, ATextRepeatedInItsColumnIsCountedOnce) {
    constexpr int kRows = 30000; // of 200-unit texts: 44 MB counted one by one, 24 MB allowed
    const auto textRows = [](bool distinct) {
        return written([&](SnapshotStreamWriter& w) {
            w.setJetVersion(4);
            w.beginTable({QStringLiteral("t"), {{QStringLiteral("a"), Kind::Text}}, {}, {}});
            for (int r = 0; r < kRows; ++r)
                w.addRow(std::vector<Value>{Value::text(
                    QString::number(distinct ? r : 0).leftJustified(200, QLatin1Char('x')))});
            w.endTable();
            w.done();
        });
    };
    const auto repeated = Database::openStream(kPath, textRows(false), kFileSize);
    EXPECT_EQ(repeated->openTable(QStringLiteral("t"), Recordset::Kind::Table)->recordCount(),
              kRows);
    EXPECT_TRUE(openingError(textRows(true))
                    .contains(QLatin1String("more memory than a file of its size needs")));
}
