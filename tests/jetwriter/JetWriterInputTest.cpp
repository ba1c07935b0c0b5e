// Content the writer must refuse, with a message that names the table and column.

#include "tools/jetwriter/JetWriter.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace jetw;

namespace {

// One table, row and index that buildJet3 accepts; the cases below each spoil a fresh copy. They
// address cells by position (0 is id, 1 name, 2 b, 8 required), so a column inserted in the middle
// would make them spoil the wrong cell.
DatabaseContent valid() {
    Table t;
    t.name = "IDname";
    t.columns = {{"id", ColumnType::Long},
                 {"name", ColumnType::Text, 5},
                 {"b", ColumnType::Byte},
                 {"i", ColumnType::Integer},
                 {"s", ColumnType::Single},
                 {"when", ColumnType::DateTime},
                 {"yes", ColumnType::Boolean},
                 {"note", ColumnType::Memo},
                 {"required", ColumnType::Double, 50, false}};
    // Byte, Integer and Long cells all hold a std::int64_t, and a Single cell holds a double. A
    // value can therefore have the right C++ type and still be out of range for its column.
    t.rows = {{std::int64_t(1), std::string("abc"), std::int64_t(2), std::int64_t(3), 1.5,
               DateTime{40000}, true, std::string("memo"), 2.0}};
    t.indexes = {{"IDIDX", {"id"}}};
    DatabaseContent c;
    c.tables = {t};
    return c;
}

// spoil is a plain function pointer, so its lambdas cannot capture anything. Every string in
// mentions must occur somewhere in the exception's message.
struct BadCase {
    const char* what;
    void (*spoil)(DatabaseContent&);
    std::vector<const char*> mentions;
};

// Column names are expected with their quotation marks: a bare b or s would be found in almost any
// message. Messages count rows from 1, so rows[0] is "row 1". The first case stores 2147483648,
// one more than a 32-bit Long can hold.
const BadCase kCases[] = {
    {"Long out of range",
     [](DatabaseContent& c) { c.tables[0].rows[0][0] = std::int64_t(1) << 31; },
     {"IDname", "\"id\"", "row 1"}},
    {"Byte negative",
     [](DatabaseContent& c) { c.tables[0].rows[0][2] = std::int64_t(-1); },
     {"IDname", "\"b\""}},
    {"Integer too big",
     [](DatabaseContent& c) { c.tables[0].rows[0][3] = std::int64_t(40000); },
     {"\"i\""}},
    {"text in a number column",
     [](DatabaseContent& c) { c.tables[0].rows[0][0] = std::string("7"); },
     {"\"id\""}},
    {"text too long",
     [](DatabaseContent& c) { c.tables[0].rows[0][1] = std::string("abcdef"); },
     {"\"name\"", "5"}},
    {"text not in code page 1252",
     [](DatabaseContent& c) {
         // These three bytes are well-formed UTF-8, so the refusal must come from the code page.
         // The lone 0xC3 further down is the opposite case: a lead byte with no byte after it.
         c.tables[0].rows[0][1] = std::string("\xE6\x97\xA5"); /* 日 */
     },
     {"IDname", "\"name\"", "1252"}},
    {"memo not in code page 1252",
     [](DatabaseContent& c) {
         c.tables[0].rows[0][7] = std::string("\xCE\xA9"); /* Ω */
     },
     {"\"note\"", "1252"}},
    {"invalid UTF-8",
     [](DatabaseContent& c) { c.tables[0].rows[0][1] = std::string("\xC3"); },
     {"\"name\""}},
    {"Single overflow", [](DatabaseContent& c) { c.tables[0].rows[0][4] = 1e39; }, {"\"s\""}},
    {"NaN", [](DatabaseContent& c) { c.tables[0].rows[0][8] = std::nan(""); }, {"\"required\""}},
    {"date before year 100",
     [](DatabaseContent& c) { c.tables[0].rows[0][5] = DateTime{-700000}; },
     {"\"when\""}},
    {"Null Boolean",
     [](DatabaseContent& c) { c.tables[0].rows[0][6] = Cell{}; },
     {"\"yes\"", "Null"}},
    {"Null in a required column",
     [](DatabaseContent& c) { c.tables[0].rows[0][8] = Cell{}; },
     {"\"required\"", "Null"}},
    {"row too short",
     [](DatabaseContent& c) { c.tables[0].rows[0].pop_back(); },
     {"IDname", "row 1"}},
    {"unknown index column",
     [](DatabaseContent& c) { c.tables[0].indexes[0].columns = {"ident"}; },
     {"IDname", "IDIDX", "\"ident\""}},
    {"text key",
     [](DatabaseContent& c) { c.tables[0].indexes[0].columns = {"name"}; },
     {"IDIDX", "\"name\""}},
    {"duplicate key in a unique index",
     [](DatabaseContent& c) {
         // The copied row holds id 1 again, and the unique flag turns that repeat into an error.
         c.tables[0].rows.push_back(c.tables[0].rows[0]);
         c.tables[0].indexes[0].unique = true;
     },
     {"IDname", "IDIDX"}},
    {"Null primary key",
     [](DatabaseContent& c) {
         // A Null key is accepted in a unique index, as the next test shows, so here it is the
         // primaryKey flag that makes it an error.
         c.tables[0].rows[0][0] = Cell{};
         c.tables[0].indexes[0].primaryKey = true;
     },
     {"IDIDX", "Null"}},
    {"two columns of one name",
     [](DatabaseContent& c) { c.tables[0].columns[1].name = "ID"; },
     {"IDname", "\"ID\""}},
    {"table name twice", [](DatabaseContent& c) { c.tables.push_back(c.tables[0]); }, {"IDname"}},
    {"system table name",
     [](DatabaseContent& c) { c.tables[0].name = "msysobjects"; },
     {"msysobjects"}},
    {"name with a dot",
     [](DatabaseContent& c) { c.tables[0].columns[2].name = "b.x"; },
     {"IDname", "\"b.x\""}},
    {"text length 0",
     [](DatabaseContent& c) { c.tables[0].columns[1].textLength = 0; },
     {"\"name\""}},
    {"row wider than a page",
     [](DatabaseContent& c) {
         // Nine texts of 255 characters need 2295 bytes, over the 2012 a row may take, although
         // each one fits its own column. The index has to go as well: it names id, which no longer
         // exists, and would be refused for that instead.
         Table& t = c.tables[0];
         t.columns.clear();
         t.rows.assign(1, {});
         t.indexes.clear();
         for (int i = 0; i < 9; ++i) {
             t.columns.push_back({"t" + std::to_string(i), ColumnType::Text, 255});
             t.rows[0].push_back(std::string(255, 'x'));
         }
     },
     {"IDname", "row 1", "2012"}},
};

// The unspoiled content must pass first, or every case could be refused for a reason it does not
// test. An exception of another type is not caught here and fails the test.
TEST(JetWriterInput, RefusesContentItCannotWrite) {
    ASSERT_NO_THROW(buildJet3(valid()));
    for (const BadCase& bad : kCases) {
        SCOPED_TRACE(bad.what);
        DatabaseContent c = valid();
        bad.spoil(c);
        try {
            buildJet3(c);
            // ADD_FAILURE does not return, so the remaining cases still run after one is wrongly
            // accepted.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            for (const char* part : bad.mentions)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
                    << "message: " << e.what();
        }
    }
}

// The copies get Null ids, which leaves the keys 1, Null, Null. Left at 1 they would be refused as
// duplicates.
TEST(JetWriterInput, AcceptsRepeatedNullKeysInAUniqueIndexAndEveryCodePage1252Letter) {
    DatabaseContent c = valid();
    c.tables[0].indexes[0].unique = true;
    c.tables[0].rows.push_back(c.tables[0].rows[0]);
    c.tables[0].rows.push_back(c.tables[0].rows[0]);
    c.tables[0].rows[1][0] = Cell{};
    c.tables[0].rows[2][0] = Cell{};
    // The text goes into the memo because the name column takes only 5 characters. Characters such
    // as € (U+20AC, byte 0x80) have a code page byte that differs from their Unicode value, while
    // from ¡ on the two are equal.
    c.tables[0].rows[1][7] = std::string("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ "
                                         "¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚ"
                                         "ÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ");
    EXPECT_NO_THROW(buildJet3(c));
}

// The content is valid, so only the missing folder can fail. std::invalid_argument does not derive
// from std::runtime_error, so a refusal of the content would not pass for a write error.
TEST(JetWriterInput, WriteFailureNamesTheFile) {
    try {
        writeJet3("/nonexistent-folder/x.mdb", valid());
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x.mdb"), std::string::npos);
    }
}

} // namespace
