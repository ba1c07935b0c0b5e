#pragma once

// Writes Jet 3 (Access 97) database files, for tests and the demo forecast file.
// Standard C++ only, so that any tool or test can link it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace jetw {

enum class ColumnType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Integer = 3, ///< 16-bit
    Long = 4,    ///< 32-bit
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Text = 10,
    Memo = 12,
};

struct Column {
    std::string name; ///< UTF-8; stored in code page 1252
    ColumnType type = ColumnType::Double;
    int textLength = 50; ///< Text columns: 1 to 255 characters
    bool nullable = true;
};

/// Days since 1899-12-30; the fraction is the time of day.
struct DateTime {
    double days = 0;
};

/// A signed count of ten-thousandths.
struct Currency {
    std::int64_t tenThousandths = 0;
};

/// One cell: monostate is Null. Text is UTF-8 and must be representable in code page 1252.
using Cell =
    std::variant<std::monostate, bool, std::int64_t, double, Currency, DateTime, std::string>;

struct Index {
    std::string name;
    std::vector<std::string> columns; ///< numeric, date or Boolean columns only, ascending
    bool primaryKey = false;          ///< implies unique and no Null keys
    bool unique = false;              ///< keys with a Null column may still repeat, as in Jet
};

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
    std::vector<Index> indexes;
};

struct DatabaseContent {
    std::vector<Table> tables;
    /// Creation time recorded in the catalog; 0 days means the time of writing. Set it
    /// to get the same bytes from the same content.
    DateTime created{};
};

/// The bytes of a Jet 3 file holding the given tables, laid out as Access 97 lays them out:
/// header page, free-page map, MSysObjects/MSysACEs/MSysQueries/MSysRelationships, then per
/// table its definition, usage maps, data pages, long-value pages and index B-trees.
///
/// Cells by column type: Boolean takes bool (never Null); Byte, Integer and Long take
/// std::int64_t within range; Currency takes Currency; Single and Double take double or
/// std::int64_t (finite); DateTime takes DateTime (years 100 to 9999); Text and Memo take
/// UTF-8 std::string that code page 1252 can represent (Text up to its textLength).
/// Memos up to 1024 bytes stay in the row unless the row would pass 2012 bytes; longer
/// ones go to one LVAL row or a chain of them.
///
/// Throws std::invalid_argument, naming the table and the column, index or row, when the
/// content can't be written: a value that does not fit its column, text outside code page
/// 1252, an unknown or text index column, a repeated key in a unique index, a row wider
/// than a page, a name Jet would refuse.
std::vector<std::uint8_t> buildJet3(const DatabaseContent& content);

/// Writes buildJet3(content) to a file; throws std::runtime_error naming the file on failure.
void writeJet3(const std::string& path, const DatabaseContent& content);

} // namespace jetw
