// Index B-trees: both readers see the index with its name and key column, and the pages
// decode to every key in order, each pointing at the row that holds it.

#include "IndexPages.h"
#include "LibmdbCatalog.h"
#include "MdbReaderDump.h"
#include "support/TempDir.h"
#include "tools/jetwriter/JetWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace jetw;

namespace {

// A file that cannot be opened gives an empty array, which walkIndex then reports as a page
// outside the file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The id a Long key encodes, or nothing for a Null key.
std::optional<std::int32_t> decodeLongKey(const QByteArray& key) {
    // A Null key is a single zero byte with no value after it.
    if (key.size() == 1 && key[0] == 0)
        return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 1; i < 5; ++i)
        v = v << 8 | static_cast<std::uint8_t>(key[i]);
    // The sign bit is stored inverted so that keys sort correctly as plain bytes: -1 is kept as
    // 7FFFFFFF and 0 as 80000000. Inverting it again restores the id.
    return static_cast<std::int32_t>(v ^ 0x80000000u);
}

double decodeDoubleKey(const QByteArray& key) {
    std::uint64_t v = 0;
    for (int i = 1; i < 9; ++i)
        v = v << 8 | static_cast<std::uint8_t>(key[i]);
    // Positive numbers are stored with the sign bit set, negative ones with every bit inverted,
    // which makes larger magnitudes sort lower. So 1.0 is kept as BFF0000000000000 and -1.0 as
    // 400FFFFFFFFFFFFF; the top bit tells which step to undo.
    v = (v >> 63) ? (v ^ 0x8000000000000000ull) : ~v;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

/// The Long value stored at offset 1 (the first fixed column) of the row a pointer names.
std::optional<std::int32_t> idAt(const QByteArray& file, unsigned rowPointer) {
    // The pointer holds the page number above its lowest byte, and the row's number on that page
    // in that byte.
    const qsizetype page = qsizetype(rowPointer >> 8) * 2048;
    const int row = rowPointer & 0xFF;
    // Two-byte row offsets start at byte 10 of the page. The top three bits are not part of the
    // offset and are masked off.
    const int offset = (static_cast<std::uint8_t>(file[page + 10 + 2 * row]) |
                        static_cast<std::uint8_t>(file[page + 11 + 2 * row]) << 8) &
                       0x1FFF;
    const int columns = static_cast<std::uint8_t>(file[page + offset]);
    // Rows are laid down from the end of the page towards its start, so a row ends where the one
    // before it begins, and row 0 ends at 2048.
    const int rowEnd = row == 0 ? 2048
                                : (static_cast<std::uint8_t>(file[page + 8 + 2 * row]) |
                                   static_cast<std::uint8_t>(file[page + 9 + 2 * row]) << 8) &
                                      0x1FFF;
    // The row closes with one bit per column, rounded up to whole bytes; two columns take one
    // byte. The lowest bit belongs to the first column and is set when it has a value.
    const auto maskByte = static_cast<std::uint8_t>(file[page + rowEnd - (columns + 7) / 8]);
    if (!(maskByte & 1))
        return std::nullopt;
    std::int32_t v;
    std::memcpy(&v, file.constData() + page + offset + 1, 4);
    return v;
}

/// A table shaped like the forecast file's IDname, rows in shuffled id order with two
/// Null ids and negative ones.
Table idNameTable(int rows) {
    Table t;
    t.name = "IDname";
    t.columns = {{"id", ColumnType::Long}, {"name", ColumnType::Text, 50}};
    std::vector<std::int64_t> ids;
    // Two places are left for the Null rows, so rows must be at least 2. With 24 rows the ids run
    // from -56 to 91 in steps of 7.
    for (int i = 0; i < rows - 2; ++i)
        ids.push_back((i - rows / 3) * 7);
    // The fixed seed keeps runs repeatable, and the shuffle means the writer has to sort the keys
    // itself.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    for (std::int64_t id : ids)
        t.rows.push_back({id, "Instrument " + std::to_string(id)});
    // One Null lands in the middle and one at the end, so finding both at the front of the index
    // proves that they were sorted.
    t.rows.insert(t.rows.begin() + std::ptrdiff_t(t.rows.size() / 2),
                  {Cell{}, std::string("no id")});
    t.rows.push_back({Cell{}, std::string("no id either")});
    t.indexes = {{"IDIDX", {"id"}, false, false}};
    return t;
}

// A row count and the number of tree levels it must produce.
struct TreeCase {
    int rows;
    int depth;
};

class IndexTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(IndexTree, ReadersSeeTheIndexAndItsPagesHoldEveryKeyInOrder) {
    const TreeCase tc = GetParam();
    TempDir dir;
    const QString path = dir.filePath("idname.mdb");
    DatabaseContent content;
    content.tables = {idNameTable(tc.rows)};
    // The same file is now read in three independent ways: by libmdb with its mdb-schema tool, by
    // the other reader, and by the raw page walk.
    writeJet3(path.toStdString(), content);

    const auto tables = readWithLibmdb(path);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].fetchedRows, tc.rows);
    ASSERT_EQ(tables[0].indexes.size(), 1u);
    const LibmdbIndex& index = tables[0].indexes[0];
    EXPECT_EQ(index.name, "IDIDX");
    EXPECT_EQ(index.columns, QStringList{"id"});

    QProcess schema;
    schema.start("mdb-schema", {path, "mysql"});
    // False when the tool is missing as well as when it takes longer than 30 seconds.
    ASSERT_TRUE(schema.waitForFinished(30000));
    EXPECT_TRUE(schema.readAllStandardOutput().contains("ADD INDEX `IDIDX` (`id`)"));

    const QJsonObject read = dumpedTable(dumpWithMdbReader(path), "IDname");
    EXPECT_EQ(read.value("rows").toArray().size(), tc.rows);
    const QJsonArray indexes = read.value("indexes").toArray();
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes[0].toObject().value("name").toString(), "IDIDX");
    EXPECT_EQ(indexes[0].toObject().value("columns").toArray(), QJsonArray{"id"});

    const QByteArray file = readAll(path);
    const IndexWalk walk = walkIndex(file, index.rootPage, tables[0].tdefPage);
    ASSERT_TRUE(walk.problem.isEmpty()) << walk.problem.toStdString();
    EXPECT_EQ(walk.depth, tc.depth);
    ASSERT_EQ(walk.keys.size(), std::size_t(tc.rows));
    std::vector<std::optional<std::int32_t>> keys;
    for (std::size_t i = 0; i < walk.keys.size(); ++i) {
        keys.push_back(decodeLongKey(walk.keys[i]));
        // Ties every key to its row: the id decoded from the index must equal the one stored in
        // the row the pointer names. This would catch correct keys with mixed-up pointers, which
        // the sorted comparison below cannot see.
        ASSERT_EQ(keys.back(), idAt(file, walk.rowPointers[i])) << "entry " << i;
    }
    std::vector<std::optional<std::int32_t>> expected;
    for (const auto& row : content.tables[0].rows) {
        // get_if returns null for a cell that holds no integer, which here means a Null id.
        const auto* id = std::get_if<std::int64_t>(&row[0]);
        expected.push_back(id ? std::optional<std::int32_t>(std::int32_t(*id)) : std::nullopt);
    }
    std::sort(expected.begin(), expected.end()); // nullopt first, as Null keys sort
    EXPECT_EQ(keys, expected);
}

// 24 rows fit one leaf; 5,000 need a root node over leaves; 30,000 a third level.
INSTANTIATE_TEST_SUITE_P(Sizes, IndexTree,
                         ::testing::Values(TreeCase{24, 1}, TreeCase{5000, 2}, TreeCase{30000, 3}));

TEST(IndexKeys, DateAndDoubleKeysSortNumericallyAndPrimaryKeyIsFlagged) {
    Table t;
    t.name = "Series";
    t.columns = {{"day", ColumnType::DateTime, 0, false}, {"level", ColumnType::Double}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    std::vector<double> days;
    for (int i = 0; i < 3000; ++i) {
        // Every 500th day is negative, from -0.25 down to -2500.25, so both ways of encoding a
        // double are used. The other days are positive and all differ, as a primary key needs.
        days.push_back(i % 500 == 0 ? -(i + 0.25) : 30000.0 + i * 0.37);
        // Every tenth level is Null, 300 in all.
        t.rows.push_back({DateTime{days.back()}, i % 10 ? Cell{spread(random)} : Cell{}});
    }
    t.indexes = {{"PrimaryKey", {"day"}, true, false}, {"byLevel", {"level", "day"}}};
    TempDir dir;
    const QString path = dir.filePath("series.mdb");
    DatabaseContent content;
    content.tables = {t};
    writeJet3(path.toStdString(), content);

    const auto tables = readWithLibmdb(path);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].indexes.size(), 2u);
    EXPECT_EQ(tables[0].indexes[0].type, 1); // primary key
    EXPECT_EQ(tables[0].indexes[1].columns, (QStringList{"level", "day"}));

    const IndexWalk walk =
        walkIndex(readAll(path), tables[0].indexes[0].rootPage, tables[0].tdefPage);
    ASSERT_TRUE(walk.problem.isEmpty()) << walk.problem.toStdString();
    std::vector<double> decoded;
    for (const QByteArray& key : walk.keys)
        decoded.push_back(decodeDoubleKey(key));
    std::sort(days.begin(), days.end());
    // Exact equality is right here, because the key keeps all 64 bits of the double.
    EXPECT_EQ(decoded, days);

    const IndexWalk byLevel =
        walkIndex(readAll(path), tables[0].indexes[1].rootPage, tables[0].tdefPage);
    ASSERT_TRUE(byLevel.problem.isEmpty()) << byLevel.problem.toStdString();
    ASSERT_EQ(byLevel.keys.size(), 3000u);
    EXPECT_EQ(byLevel.keys.front().left(1), QByteArray(1, '\0')); // Null levels first
    double previous = -1e300;
    for (const QByteArray& key : byLevel.keys) {
        // A Null level has no number to decode; its one byte is followed directly by the key of
        // the day.
        if (key[0] == 0)
            continue;
        // The first nine bytes are the level, one leading byte and eight of the number. The rest
        // is the day, which only orders equal levels.
        const double level = decodeDoubleKey(key.left(9));
        EXPECT_LE(previous, level);
        previous = level;
    }
}

TEST(IndexKeys, EmptyTableHasOneEmptyLeaf) {
    TempDir dir;
    const QString path = dir.filePath("empty.mdb");
    DatabaseContent content;
    // The table is built for its columns and index only; its two Null rows are removed before
    // writing.
    content.tables = {idNameTable(2)};
    content.tables[0].rows.clear();
    writeJet3(path.toStdString(), content);
    const auto tables = readWithLibmdb(path);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].fetchedRows, 0);
    const IndexWalk walk =
        walkIndex(readAll(path), tables[0].indexes.at(0).rootPage, tables[0].tdefPage);
    // The walk also checks the free space, so an empty leaf has to report all 1800 bytes as free.
    EXPECT_TRUE(walk.problem.isEmpty());
    EXPECT_EQ(walk.depth, 1);
    EXPECT_TRUE(walk.keys.empty());
    EXPECT_EQ(dumpedTable(dumpWithMdbReader(path), "IDname").value("rows").toArray().size(), 0);
}

} // namespace
