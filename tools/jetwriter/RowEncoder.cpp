/*
 * Packs one row into a byte string: fixed values go to preassigned offsets, variable values are
 * appended while their start offsets are collected, and a trailer describes them for a reader that
 * starts at the row's end. Fields are looked up by column number, so layOutColumns must have run
 * on the table. Offsets keep only their low byte; the jump table supplies the rest.
 */
#include "jetwriter/RowEncoder.h"

#include <stdexcept>

namespace jetw::detail {
namespace {

// A set bit means present, and for a Boolean it is the value itself. Nine columns take two bytes.
std::string nullMask(const TableDefinition& table, const std::vector<Field>& fields) {
    std::string mask((table.columns.size() + 7) / 8, '\0');
    for (const auto& c : table.columns) {
        if (fields[c.number].present)
            mask[c.number / 8] = static_cast<char>(mask[c.number / 8] | (1 << (c.number % 8)));
    }
    return mask;
}

/// Entry j: the first offset index (the eod counting as the last) at or past (j+1)*256.
std::string jumpTable(const std::vector<std::size_t>& offsets, std::size_t jumps) {
    std::string table;
    for (std::size_t j = 0; j < jumps; ++j) {
        // The search ends because the last offset is the eod, which is at least 256 * jumps.
        // Offsets {10, 300, 600} with two jumps give entries 1 and 2.
        std::size_t i = 0;
        while (offsets[i] < (j + 1) * 256)
            ++i;
        table.push_back(static_cast<char>(i));
    }
    return table;
}

} // namespace

std::string encodeRow(const TableDefinition& table, const std::vector<Field>& fields) {
    if (fields.size() != table.columns.size())
        throw std::logic_error("jetwriter: field count differs from column count");
    std::string row(1 + table.fixedAreaLength(), '\0');
    row[0] = static_cast<char>(table.columns.size());
    for (const auto& c : table.columns) {
        const Field& f = fields[c.number];
        // Absent values stay zero. The bytes must have exactly the column's fixed length, or
        // replace would overwrite the neighbouring value.
        if (c.fixed() && c.type != type::Boolean && f.present)
            row.replace(1 + c.fixedOffset, f.bytes.size(), f.bytes);
    }
    const std::string mask = nullMask(table, fields);
    const std::size_t variables = table.variableColumnCount();
    if (variables == 0)
        return row + mask;

    std::vector<std::size_t> offsets; // per variable column, then the eod
    for (const auto& c : table.columns) {
        if (c.fixed())
            continue;
        offsets.push_back(row.size());
        if (fields[c.number].present)
            row += fields[c.number].bytes;
    }
    const std::size_t eod = row.size();
    offsets.push_back(eod);
    row.push_back(static_cast<char>(eod & 0xFF));
    for (std::size_t i = variables; i-- > 0;)
        row.push_back(static_cast<char>(offsets[i] & 0xFF));

    // Readers take (length - 1) / 256 jump bytes; when that is one more than the data
    // needs, the farthest one is a dummy, as Access writes it.
    const std::size_t needed = eod / 256;
    const std::size_t tail = 1 + mask.size();
    std::size_t jumps = needed;
    // With eod 254, one variable column and a one-byte mask, needed is 0, but (256 + 0 + 2 - 1) /
    // 256 is 1, so a dummy is added.
    if ((row.size() + jumps + tail - 1) / 256 > jumps)
        ++jumps;
    if ((row.size() + jumps + tail - 1) / 256 != jumps)
        throw std::invalid_argument("row layout cannot be expressed with a jump table");
    std::string table256 = jumpTable(offsets, needed);
    if (jumps > needed)
        row.push_back(static_cast<char>(0xFF));
    for (std::size_t j = needed; j-- > 0;)
        row.push_back(table256[j]);
    row.push_back(static_cast<char>(variables));
    return row + mask;
}

} // namespace jetw::detail
