#pragma once

// The in-file description of one table, as its tdef pages and rows need it.

#include <cstdint>
#include <string>
#include <vector>

namespace jetw::detail {

/// Jet type codes, including those only the system tables use.
namespace type {
constexpr std::uint8_t Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6,
                       Double = 7, DateTime = 8, Binary = 9, Text = 10, Ole = 11, Memo = 12;
}

namespace columnFlag {
constexpr std::uint8_t Fixed = 0x01, Nullable = 0x02, System = 0x10;
}

namespace indexFlag {
constexpr std::uint8_t Unique = 0x01, IgnoreNulls = 0x02, Required = 0x08;
}

struct ColumnDef {
    std::string name; ///< code page 1252
    std::uint8_t type = type::Long;
    std::uint16_t number = 0;
    std::uint16_t varIndex = 0; ///< variable columns: their rank; fixed: variable columns before
    std::uint16_t fixedOffset = 0;
    std::uint16_t length = 0;
    std::uint8_t flags = 0;

    bool fixed() const { return (flags & columnFlag::Fixed) != 0; }
    bool longValue() const { return type == type::Memo || type == type::Ole; }
};

struct IndexDef {
    std::string name;                   ///< code page 1252
    std::vector<std::uint16_t> columns; ///< column numbers, ascending order
    std::uint8_t flags = 0;             ///< indexFlag bits
    bool primaryKey = false;            ///< logical index type 1
    std::uint32_t usageMap = 0;         ///< row pointer of the map of its pages
    std::uint32_t rootPage = 0;
};

/// Usage maps of one memo or OLE column.
struct LongValueMaps {
    std::uint16_t column = 0;
    std::uint32_t usedPages = 0; ///< row pointer
    std::uint32_t freePages = 0; ///< row pointer
};

struct TableDefinition {
    std::string name; ///< code page 1252
    bool system = false;
    std::vector<ColumnDef> columns; ///< in column-number order
    std::vector<IndexDef> indexes;  ///< real and logical indexes, one for one
    /// Real-index numbers in the order of the logical entries; empty means 0, 1, 2...
    std::vector<std::uint32_t> logicalOrder;
    std::uint32_t rowCount = 0;
    std::uint32_t ownedPages = 0; ///< row pointer of the pages-owned map
    std::uint32_t freePages = 0;  ///< row pointer of the pages-with-space map
    std::vector<LongValueMaps> longValueMaps;

    std::size_t variableColumnCount() const;
    std::size_t fixedAreaLength() const;
};

/// Byte length of a fixed column's value in a row (a bool has none).
std::uint16_t fixedLength(std::uint8_t columnType);

/// Numbers the columns and assigns their fixed offsets and variable ranks.
void layOutColumns(TableDefinition& table);

/// The logical bytes of the table definition (first page header included, next-page
/// link 0): what the tdef pages hold when put one after the other.
std::string encodeTableDef(const TableDefinition& table);

} // namespace jetw::detail
