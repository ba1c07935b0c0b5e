#pragma once

#include "jetwriter/TableDefinition.h"

#include <string>
#include <vector>

namespace jetw::detail {

/// One value ready for a row: the bytes as stored (little-endian numbers, code page 1252
/// text, a memo header with any inline data). A bool's value is `present` itself.
struct Field {
    bool present = false;
    std::string bytes;
};

/// Longest row Jet 3 accepts on a data page.
constexpr std::size_t kMaxRowLength = 2012;

/// The Jet 3 row for the fields, one per column in column-number order: column count,
/// fixed area, variable data, then the offsets, jump table, variable count and null
/// mask. The length is not checked against kMaxRowLength.
std::string encodeRow(const TableDefinition& table, const std::vector<Field>& fields);

} // namespace jetw::detail
