#pragma once

#include "jetwriter/PageStore.h"
#include "jetwriter/RowEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jetw::detail {

/// Appends the ascending index key of one column value: a flag byte (0x7F present,
/// 0x00 Null), then the value bytes that sort as unsigned bytes. Numbers, dates and
/// bools only; text keys would need Jet's General sort codes.
void appendKeyColumn(std::string& key, std::uint8_t columnType, const Field& field);

/// A leaf entry: the key, then the row pointer as a 3-byte page and a 1-byte row, both
/// big-endian.
std::string leafEntry(std::string key, std::uint32_t rowPointer);

struct BTree {
    std::uint32_t root = 0;
    std::vector<std::uint32_t> pages; ///< every leaf and node page, for the index usage map
};

/// Writes the B-tree of one index: leaves (type 0x04) holding the entries in byte order,
/// linked to their neighbours, then node levels (type 0x03) up to a single root. As in
/// Access, a node's last child is its tail page and has no entry of its own. An empty
/// index is one leaf without entries. Sorts `entries` in place.
BTree buildBTree(PageStore& store, std::uint32_t tdefPage, std::vector<std::string>& entries);

} // namespace jetw::detail
