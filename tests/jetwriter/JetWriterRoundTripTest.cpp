// Writes a file with every column type the writer offers and reads every value back,
// exactly, with both readers: libmdb (through the database layer) and mdb-reader.

#include "LibmdbCatalog.h"
#include "MdbReaderDump.h"
#include "forecast/Database.h"
#include "support/TempDir.h"
#include "tools/jetwriter/JetWriter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace jetw;

namespace {

// The fixed-size columns of manyRowsTable take 35 bytes a row, about 3.5 MB in all. That is well
// past the 1024 pages of 2048 bytes (2 MB) which the usage map test needs, so lower this number
// with care.
constexpr int kManyRows = 100000;

// Several characters here, such as €, Œ and „, are in code page 1252 but not in Latin-1. The big
// table appends a number to each text, so the empty entry becomes a text of digits only.
const std::vector<std::string> kTexts = {"plain", "é ü ß € Œ ™ …", "", "Größe – „Zoll“", "x"};

/// The big table: fixed and variable columns of every kind except memo, with extremes,
/// Nulls in every nullable column and enough rows for the reference-form usage map.
Table manyRowsTable() {
    Table t;
    t.name = "Prognose Großtabelle";
    t.columns = {{"id", ColumnType::Long},        {"value", ColumnType::Double},
                 {"date", ColumnType::DateTime},  {"name", ColumnType::Text, 40},
                 {"flag", ColumnType::Boolean},   {"small", ColumnType::Byte},
                 {"medium", ColumnType::Integer}, {"money", ColumnType::Currency},
                 {"single", ColumnType::Single}};
    // These include the largest finite double and the smallest one above zero. 0.1 and 1/3 have no
    // exact binary form, so a detour through rounded decimals would show up in the exact
    // comparisons.
    const std::vector<double> doubles = {
        0.1, -2.5e-300, 1.7976931348623157e308, 5e-324, -123456789.123456789, 1.0 / 3.0};
    // Day 0 is 30 December 1899. The first value is 1 January 100 and the fifth the last second of
    // 9999, the two ends of the date range; 45123.604166666664 has the time 14:30.
    const std::vector<double> days = {-657434.0, 45123.604166666664, 0.75,
                                      -1.5,      2958465.9999884259, 36525.0};
    // The database layer keeps currency as a double, exact up to 2^53 ten-thousandths.
    const std::vector<std::int64_t> money = {
        0, 1, -1, 9007199254740991LL, -9007199254740991LL, 123456789};
    for (int i = 0; i < kManyRows; ++i) {
        std::vector<Cell> row(t.columns.size());
        const std::size_t k = static_cast<std::size_t>(i);
        // The largest product is 99999 * 21474 = 2147378526, just inside a 32-bit Long. The sign
        // alternates (0, -21474, 42948), so the index on id receives its keys unsorted.
        row[0] = std::int64_t{i % 2 ? -i : i} * 21474;
        row[1] = doubles[k % doubles.size()] * (i % 3 ? -1.0 : 1.0);
        row[2] = DateTime{days[k % days.size()]};
        row[3] = kTexts[k % kTexts.size()] + std::to_string(i % 977);
        row[4] = i % 3 == 0;
        row[5] = std::int64_t{i % 256};
        // Covers the whole 16-bit range: i = 0 gives -32768 and i = 65535 gives 32767.
        row[6] = std::int64_t{i % 65536 - 32768};
        row[7] = Currency{money[k % money.size()]};
        // The first factor is a multiple of 0.25 no larger than 500.25, so it needs at most 11
        // significant bits, and ldexp changes only the exponent. Each value therefore fits a float
        // exactly.
        row[8] = std::ldexp(static_cast<double>(i % 1000) - 500.25, i % 20 - 10);
        // Rows 5, 102, 199 and so on hold Null everywhere except in flag, because the writer
        // refuses a Null Boolean.
        if (i % 97 == 5) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (t.columns[c].type != ColumnType::Boolean)
                    row[c] = Cell{};
            }
        }
        t.rows.push_back(std::move(row));
    }
    // Set after the loop, which would otherwise overwrite these extremes with its own pattern.
    t.rows[1][0] = std::int64_t{std::numeric_limits<std::int32_t>::min()};
    t.rows[2][0] = std::int64_t{std::numeric_limits<std::int32_t>::max()};
    t.rows[3][3] = std::string(40, 'W');  // full length
    t.rows[4][8] = 3.4028234663852886e38; // largest float
    return t;
}

/// Memos in each of their forms, next to a wide text column that pushes a short memo out
/// of the row.
Table memoTable() {
    Table t;
    t.name = "Notes";
    t.columns = {{"id", ColumnType::Long},
                 {"note", ColumnType::Memo},
                 {"wide", ColumnType::Text, 255},
                 {"other", ColumnType::Memo}};
    // Appends whole units until at least n bytes are reached, so a multi-byte UTF-8 character is
    // never cut. The result can be longer than n: text(1000, "right ") gives 167 units, 1002
    // bytes.
    auto text = [](std::size_t n, const std::string& unit) {
        std::string s;
        while (s.size() < n)
            s += unit;
        return s;
    };
    const std::vector<Cell> notes = {
        Cell{},
        std::string(),
        std::string("short memo with é and €"),
        text(1024, "a"),                    // largest inline memo
        text(1500, "Ünïcödé "),             // one LVAL row
        text(9000, "chain of LVAL rows. "), // several pages
    };
    for (std::size_t i = 0; i < 40; ++i) {
        std::vector<Cell> row{std::int64_t(i), notes[i % notes.size()], Cell{}, Cell{}};
        // Rows 3, 7, 11 and so on. Here 255 + 1000 + 1002 bytes make 2257, although each memo
        // alone is short enough to stay inline. The notes replaced here still occur elsewhere, in
        // rows 1, 5 and 9 for example.
        if (i % 4 == 3) { // the row would pass 2012 bytes with both memos inline
            row[2] = text(255, "w");
            row[1] = text(1000, "left ");
            row[3] = text(1000, "right ");
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

/// Rows whose variable data ends on every side of the 256-byte steps, so that the jump
/// table is needed, and sometimes padded with the dummy byte Access writes.
Table jumpTable() {
    Table t;
    t.name = "Jumps";
    t.columns = {
        {"a", ColumnType::Text, 255}, {"n", ColumnType::Long}, {"b", ColumnType::Text, 255}};
    // The length of a is i % 256. That of b steps by 7, which shares no factor with 256, so it
    // also reaches every length from 0 to 255 but out of step with a. Row 101 has 101 and 195
    // bytes, 296 together, and so crosses one 256-byte step; every fifth row has a Null b instead.
    for (int i = 0; i < 600; ++i)
        t.rows.push_back({std::string(std::size_t(i % 256), 'a'), std::int64_t(i),
                          i % 5 == 0 ? Cell{} : Cell{std::string(std::size_t(i * 7 % 256), 'b')}});
    return t;
}

/// 200 columns: a table definition over several pages.
Table wideTable() {
    Table t;
    t.name = "Wide";
    // The names alone come to 3290 characters, more than one page of 2048 bytes holds. The 200
    // doubles of a row take 1600 bytes and still fit in one.
    for (int c = 0; c < 200; ++c)
        t.columns.push_back({"column number " + std::to_string(c), ColumnType::Double});
    for (int r = 0; r < 3; ++r) {
        std::vector<Cell> row;
        // Row r has its single Null in column r. All other values differ from each other, since c
        // / 7 stays below 29 and rows are 1000 apart, so a swapped column or row cannot go
        // unnoticed.
        for (int c = 0; c < 200; ++c)
            row.push_back(c == r ? Cell{} : Cell{r * 1000.0 + c / 7.0});
        t.rows.push_back(std::move(row));
    }
    return t;
}

// The usage map test addresses the tables by position, so the big table must stay first and the
// memo table second.
DatabaseContent content() {
    DatabaseContent c;
    c.created = DateTime{45292.5};
    c.tables = {manyRowsTable(), memoTable(), jumpTable(), wideTable()};
    // Both flags are false: id is Null in many rows, which a primary key does not allow.
    c.tables[0].indexes = {{"byId", {"id"}, false, false}};
    return c;
}

// std::get throws if the cell holds no string, so callers deal with Null cells first.
QString qtext(const Cell& cell) {
    return QString::fromStdString(std::get<std::string>(cell));
}

/// mdb-reader's date: milliseconds since 1970 rounded as JavaScript's Math.round does.
QString isoDate(double days) {
    // 25569 is the day number of 1 January 1970. Adding 0.5 and taking the floor rounds halves
    // upwards for negative values too: -2.5 becomes -2, where std::round would give -3. Day
    // 45123.604166666664 ends as 14:30:00.000.
    const double ms = std::floor((days - 25569.0) * 86400.0 * 1000.0 + 0.5);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc())
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char('Z');
}

/// mdb-reader's currency text: the exact decimal with four places.
QString currencyText(std::int64_t v) {
    // The sign is written separately, since -1 / 10000 is 0 and would lose it: -1 must give
    // "-0.0001". The remainder is padded to four digits, so 123456789 gives "12345.6789". Negating
    // as unsigned also holds for the lowest 64-bit value, which has no positive counterpart.
    const bool negative = v < 0;
    const auto magnitude =
        negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

::testing::AssertionResult sameAsMdbReader(const Column& column, const Cell& cell,
                                           const QJsonValue& read) {
    // A QJsonDocument holds only an array or an object, so the single value is wrapped in an array
    // to be printed.
    auto failure = [&]() {
        return ::testing::AssertionFailure()
               << "column " << column.name << ": mdb-reader read "
               << QJsonDocument(QJsonArray{read}).toJson(QJsonDocument::Compact).toStdString();
    };
    // Has to come before the switch: std::get would throw on a Null cell.
    if (std::holds_alternative<std::monostate>(cell))
        return read.isNull() ? ::testing::AssertionSuccess() : failure();
    bool same = false;
    switch (column.type) {
    case ColumnType::Boolean:
        same = read.isBool() && read.toBool() == std::get<bool>(cell);
        break;
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
        // JSON numbers arrive as doubles, which hold every 32-bit integer exactly, so comparing
        // with == is sound.
        same = read.isDouble() && read.toDouble() == double(std::get<std::int64_t>(cell));
        break;
    case ColumnType::Double:
        same = read.isDouble() && read.toDouble() == std::get<double>(cell);
        break;
    case ColumnType::Single:
        // The cell holds a double but the column only a float, so both sides are narrowed before
        // they are compared.
        same = read.isDouble() &&
               static_cast<float>(read.toDouble()) == static_cast<float>(std::get<double>(cell));
        break;
    case ColumnType::DateTime:
        same = read.toString() == isoDate(std::get<DateTime>(cell).days);
        break;
    case ColumnType::Currency:
        same = read.toString() == currencyText(std::get<Currency>(cell).tenThousandths);
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        same = read.toString() == qtext(cell);
        break;
    }
    return same ? ::testing::AssertionSuccess() : failure();
}

::testing::AssertionResult sameAsLibmdb(const Column& column, const Cell& cell,
                                        const qrx::Value& read) {
    auto failure = [&]() {
        return ::testing::AssertionFailure() << "column " << column.name << ": libmdb read "
                                             << read.toDisplayString().toStdString();
    };
    if (std::holds_alternative<std::monostate>(cell))
        return read.isNull() ? ::testing::AssertionSuccess() : failure();
    // A Null read where a value was written fails before any conversion, which keeps an empty text
    // distinct from Null.
    if (read.isNull())
        return failure();
    bool same = false;
    switch (column.type) {
    case ColumnType::Boolean:
        same = read == qrx::Value::boolean(std::get<bool>(cell));
        break;
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
        // The kind counts as well: the right number delivered as a double would fail.
        same = read.kind() == qrx::Value::Kind::Integer &&
               read.toInteger() == std::get<std::int64_t>(cell);
        break;
    case ColumnType::Double:
        same = read.toDouble() == std::get<double>(cell);
        break;
    case ColumnType::Single:
        same = read == qrx::Value::single(static_cast<float>(std::get<double>(cell)));
        break;
    case ColumnType::DateTime:
        // Compares the day number itself, bit for bit, without the rounding to milliseconds that
        // isoDate applies.
        same = read.toJetDateTime().days == std::get<DateTime>(cell).days;
        break;
    case ColumnType::Currency:
        same = read.kind() == qrx::Value::Kind::Currency &&
               read == qrx::Value::currency({std::get<Currency>(cell).tenThousandths});
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        same = read.toText() == qtext(cell);
        break;
    }
    return same ? ::testing::AssertionSuccess() : failure();
}

// Writes the file once for all tests of the suite, because building 100000 rows for each would be
// slow. The tests share the content and the file, so they must only read them.
class JetWriterRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_content = new DatabaseContent(content());
        s_dir = new TempDir;
        s_path = new QString(s_dir->filePath(QStringLiteral("roundtrip.mdb")));
        writeJet3(s_path->toStdString(), *s_content);
    }
    static void TearDownTestSuite() {
        delete s_path;
        delete s_dir;
        delete s_content;
    }

    static DatabaseContent* s_content;
    static TempDir* s_dir;
    static QString* s_path;
};

DatabaseContent* JetWriterRoundTrip::s_content = nullptr;
TempDir* JetWriterRoundTrip::s_dir = nullptr;
QString* JetWriterRoundTrip::s_path = nullptr;

TEST_F(JetWriterRoundTrip, MdbReaderReadsEveryValue) {
    const QJsonObject dump = dumpWithMdbReader(*s_path);
    // Both counts and the row count below are asserted before anything is indexed, so a missing
    // table or row is reported as such and not as a wrong value.
    ASSERT_EQ(dump.value("tables").toArray().size(), int(s_content->tables.size()));
    for (const Table& table : s_content->tables) {
        SCOPED_TRACE(table.name);
        // Looks the table up by name, so this test does not depend on the order in which the
        // reader lists tables.
        const QJsonObject read = dumpedTable(dump, QString::fromStdString(table.name));
        const QJsonArray columns = read.value("columns").toArray();
        ASSERT_EQ(columns.size(), int(table.columns.size()));
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            EXPECT_EQ(columns[int(c)].toObject().value("name").toString().toStdString(),
                      table.columns[c].name);
        const QJsonArray rows = read.value("rows").toArray();
        ASSERT_EQ(rows.size(), int(table.rows.size()));
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const QJsonArray row = rows[int(r)].toArray();
            // ASSERT ends the test at the first wrong cell; a systematic error would otherwise
            // print a message for each of the many thousand cells.
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                ASSERT_TRUE(sameAsMdbReader(table.columns[c], table.rows[r][c], row[int(c)]))
                    << "row " << r;
        }
    }
    const QJsonArray indexes = dumpedTable(dump, "Prognose Großtabelle").value("indexes").toArray();
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes[0].toObject().value("name").toString(), "byId");
}

TEST_F(JetWriterRoundTrip, LibmdbReadsEveryValue) {
    const auto db = qrx::Database::open(*s_path);
    // The writer's content lists user tables only, so this also fails if a system table shows up
    // among the names.
    ASSERT_EQ(db->tableNames().size(), qsizetype(s_content->tables.size()));
    for (const Table& table : s_content->tables) {
        SCOPED_TRACE(table.name);
        const QString name = QString::fromStdString(table.name);
        QStringList expectedColumns;
        for (const Column& c : table.columns)
            expectedColumns << QString::fromStdString(c.name);
        EXPECT_EQ(db->columnNames(name), expectedColumns);
        const auto data = db->openTable(name, qrx::Recordset::Kind::Table)->data();
        ASSERT_EQ(data->rows.size(), table.rows.size());
        // Cells are compared by position, so the rows must come back in the order they were
        // written, not in the order of the index on id.
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                ASSERT_TRUE(sameAsLibmdb(table.columns[c], table.rows[r][c], data->rows[r][c]))
                    << "row " << r;
        }
    }
}

TEST_F(JetWriterRoundTrip, LibmdbWalksAllPagesThroughTheUsageMaps) {
    // libmdb's own fetch loop follows the table's usage map: in reference form here,
    // since the big table spans more than 1024 pages.
    const auto tables = readWithLibmdb(*s_path);
    // Asserted because the lines below index the result. They also rely on catalog order matching
    // the order in content().
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].fetchedRows, kManyRows);
    // declaredRows is the count stored in the table definition, fetchedRows the number of rows
    // really reached. Pages missing from the usage map would lower only the second.
    EXPECT_EQ(tables[0].declaredRows, kManyRows);
    EXPECT_GT(QFileInfo(*s_path).size(), 1024 * 2048);
    EXPECT_EQ(tables[1].fetchedRows, 40);
}

TEST(JetWriter, SameContentGivesSameBytes) {
    DatabaseContent c;
    c.created = DateTime{40000};
    c.tables = {memoTable()};
    // Two separate builds must agree in every byte, so nothing in the file may depend on the
    // clock, on addresses or on chance. The size check then requires whole pages of 2048 bytes.
    EXPECT_EQ(buildJet3(c), buildJet3(c));
    EXPECT_EQ(buildJet3(c).size() % 2048, 0u);
}

} // namespace
