/*
 * Assigns the column layout that rows depend on and serialises a table description into one
 * continuous definition. layOutColumns must run before encodeTableDef or encodeRow, since both use
 * the numbers and offsets it sets. Row count, usage map pointers and index roots are copied as
 * they stand, so they must be final before encoding. Most sections are located by the counts near
 * the start and by their order, so moving one shifts the meaning of all that follow.
 */
#include "jetwriter/TableDefinition.h"

#include "jetwriter/ByteOrder.h"

#include <stdexcept>

namespace jetw::detail {
namespace {

constexpr std::uint16_t kSortOrderGeneral = 0x0409;
constexpr std::uint16_t kCodePage = 1252;

// Each record takes 18 bytes whatever the type: fixed columns still carry a varIndex, and numeric
// ones still carry the sort order and code page.
void appendColumn(std::string& out, const TableDefinition& table, const ColumnDef& c) {
    out.push_back(static_cast<char>(c.type));
    appendLe16(out, c.number);
    appendLe16(out, c.varIndex);
    appendLe16(out, table.system ? 0 : c.number);
    appendLe16(out, 0x0001);
    appendLe16(out, kSortOrderGeneral);
    appendLe16(out, kCodePage);
    out.push_back(static_cast<char>(c.flags));
    appendLe16(out, c.fixedOffset);
    appendLe16(out, c.length);
}

void appendName(std::string& out, const std::string& name) {
    // The length is a single byte and no terminator follows, so a name can have at most 255 bytes.
    out.push_back(static_cast<char>(name.size()));
    out += name;
}

void appendRealIndex(std::string& out, const IndexDef& index) {
    // All ten column slots are written, with 0xFFFF in the unused ones, so a record is 39 bytes
    // for any index. An index can therefore have no more than ten columns.
    for (std::size_t k = 0; k < 10; ++k) {
        if (k < index.columns.size()) {
            appendLe16(out, index.columns[k]);
            out.push_back(1); // ascending
        } else {
            appendLe16(out, 0xFFFF);
            out.push_back(0);
        }
    }
    appendLe32(out, index.usageMap);
    appendLe32(out, index.rootPage);
    out.push_back(static_cast<char>(index.flags));
}

void appendLogicalIndex(std::string& out, std::uint32_t number, const IndexDef& index) {
    // The same number serves for the logical index and the real index behind it, because the two
    // exist one for one.
    appendLe32(out, number);
    appendLe32(out, number);
    out.push_back(0);            // no related table
    appendLe32(out, 0xFFFFFFFF); // related index
    appendLe32(out, 0);          // related table page
    out.push_back(4);            // cascade updates, as Access writes for plain indexes
    out.push_back(4);            // cascade deletes
    out.push_back(index.primaryKey ? 1 : 0);
}

} // namespace

std::size_t TableDefinition::variableColumnCount() const {
    std::size_t n = 0;
    for (const auto& c : columns)
        n += c.fixed() ? 0 : 1;
    return n;
}

// This sum must equal the running offset at which layOutColumns ends, since encodeRow reserves
// this many bytes and writes at those offsets. Both rely on fixedLength.
std::size_t TableDefinition::fixedAreaLength() const {
    std::size_t n = 0;
    for (const auto& c : columns) {
        if (c.fixed())
            n += fixedLength(c.type);
    }
    return n;
}

std::uint16_t fixedLength(std::uint8_t columnType) {
    switch (columnType) {
    case type::Boolean:
        return 0;
    case type::Byte:
        return 1;
    case type::Integer:
        return 2;
    case type::Long:
    case type::Single:
        return 4;
    case type::Currency:
    case type::Double:
    case type::DateTime:
        return 8;
    // Binary, Text, Ole and Memo end up here; their data goes to the variable part of the row.
    default:
        return 0;
    }
}

void layOutColumns(TableDefinition& table) {
    std::uint16_t fixedOffset = 0;
    std::uint16_t variables = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        ColumnDef& c = table.columns[i];
        c.number = static_cast<std::uint16_t>(i);
        // Taken before the increment below, so it is a variable column's own rank and, for a fixed
        // one, the number of variable columns before it. Long, Text, Double, Memo get 0, 0, 1, 1,
        // and the two fixed columns get offsets 0 and 4.
        c.varIndex = variables;
        if (c.fixed()) {
            c.fixedOffset = c.type == type::Boolean ? 0 : fixedOffset;
            fixedOffset = static_cast<std::uint16_t>(fixedOffset + fixedLength(c.type));
            // A Boolean is recorded with length 1 although it takes no byte in the fixed area; its
            // value is in the null mask.
            c.length = c.type == type::Boolean ? 1 : fixedLength(c.type);
        } else {
            c.fixedOffset = 0;
            ++variables;
        }
    }
}

std::string encodeTableDef(const TableDefinition& table) {
    std::string out;
    out += std::string("\x02\x01VC", 4);
    appendLe32(out, 0); // next tdef page, set when the pages are written
    appendLe32(out, 0); // length, patched below
    appendLe32(out, table.rowCount);
    appendLe32(out, 0); // autonumber
    out.push_back(table.system ? 'S' : 'N');
    appendLe16(out, static_cast<std::uint32_t>(table.columns.size()));
    appendLe16(out, static_cast<std::uint32_t>(table.variableColumnCount()));
    appendLe16(out, static_cast<std::uint32_t>(table.columns.size()));
    appendLe32(out, static_cast<std::uint32_t>(table.indexes.size()));
    appendLe32(out, static_cast<std::uint32_t>(table.indexes.size()));
    appendLe32(out, table.ownedPages);
    appendLe32(out, table.freePages);
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        appendLe32(out, table.rowCount);
        appendLe32(out, table.rowCount);
    }
    for (const auto& c : table.columns)
        appendColumn(out, table, c);
    for (const auto& c : table.columns)
        appendName(out, c.name);
    for (const auto& index : table.indexes)
        appendRealIndex(out, index);
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        // When logicalOrder is not empty it must have as many entries as there are indexes. A
        // number past the last index makes at() throw std::out_of_range.
        const std::uint32_t number =
            table.logicalOrder.empty() ? static_cast<std::uint32_t>(i) : table.logicalOrder[i];
        appendLogicalIndex(out, number, table.indexes.at(number));
    }
    // Names carry no index number, so they must follow in the same order as the logical entries
    // above.
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        const std::uint32_t number =
            table.logicalOrder.empty() ? static_cast<std::uint32_t>(i) : table.logicalOrder[i];
        appendName(out, table.indexes.at(number).name);
    }
    for (const auto& maps : table.longValueMaps) {
        appendLe16(out, maps.column);
        appendLe32(out, maps.usedPages);
        appendLe32(out, maps.freePages);
    }
    // Stands where the next column number would be and so ends the list of long-value maps, even
    // when that list is empty.
    appendLe16(out, 0xFFFF);
    // Byte 8 follows the four header bytes and the next-page link. The patch comes last so that
    // the length covers the whole definition, header and end marker included.
    putLe32(reinterpret_cast<std::uint8_t*>(out.data()) + 8,
            static_cast<std::uint32_t>(out.size()));
    return out;
}

} // namespace jetw::detail
