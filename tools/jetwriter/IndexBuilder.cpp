/*
 * Turns index keys into byte strings that sort in key order and packs them into a B-tree of pages.
 * appendKeyColumn is called for each index column, leafEntry adds the row pointer, and buildBTree
 * sorts the finished entries, fills the leaves from left to right and stacks node levels until one
 * page remains. The pages of a level are linked as siblings, and the BTree collects the page
 * numbers for the index's usage map.
 */
#include "jetwriter/IndexBuilder.h"

#include "jetwriter/ByteOrder.h"
#include "jetwriter/TableDefinition.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace jetw::detail {
namespace {

constexpr std::size_t kEntryArea = 1800;
// Holds one bit per possible entry end. An end at 1800 falls in byte 225, at offset 0xF7, the last
// byte before the entries.
constexpr std::size_t kBitmaskOffset = 0x16;
constexpr std::size_t kEntriesOffset = 0xF8;

std::uint64_t littleEndianValue(const std::string& bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        v = v << 8 | static_cast<std::uint8_t>(bytes[i]);
    return v;
}

/// A page of the tree being built, with the last leaf-style entry below it.
struct Built {
    std::uint32_t page;
    std::string lastEntry;
};

// Bits mark the offset just past each entry: two 9-byte entries set bits 9 and 18, which are bit 1
// of byte 1 and bit 2 of byte 2. Bits are ORed in, so the mask must start out zero.
void writeEntries(std::uint8_t* p, const std::vector<const std::string*>& entries) {
    std::size_t used = 0;
    for (const std::string* e : entries) {
        std::memcpy(p + kEntriesOffset + used, e->data(), e->size());
        used += e->size();
        p[kBitmaskOffset + used / 8] =
            static_cast<std::uint8_t>(p[kBitmaskOffset + used / 8] | (1u << (used % 8)));
    }
    putLe16(p + 2, static_cast<std::uint32_t>(kEntryArea - used));
}

std::uint32_t newIndexPage(PageStore& store, std::uint8_t pageType, std::uint32_t tdefPage) {
    const std::uint32_t number = store.allocate();
    std::uint8_t* p = store.page(number);
    p[0] = pageType;
    p[1] = 0x01;
    putLe16(p + 2, kEntryArea);
    putLe32(p + 4, tdefPage);
    p[0x15] = pageType == 0x03 ? 1 : 0;
    return number;
}

void linkSiblings(PageStore& store, const std::vector<Built>& level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        std::uint8_t* p = store.page(level[i].page);
        putLe32(p + 8, i > 0 ? level[i - 1].page : 0);
        putLe32(p + 12, i + 1 < level.size() ? level[i + 1].page : 0);
    }
}

std::vector<Built> buildLeaves(PageStore& store, std::uint32_t tdefPage,
                               const std::vector<std::string>& entries, BTree& tree) {
    std::vector<Built> leaves;
    std::size_t next = 0;
    // Runs at least once, so an empty index still gets one empty leaf. The length check in
    // buildBTree ensures that each pass takes an entry while some remain.
    do {
        std::vector<const std::string*> page;
        std::size_t used = 0;
        while (next < entries.size() && used + entries[next].size() <= kEntryArea) {
            used += entries[next].size();
            page.push_back(&entries[next++]);
        }
        const std::uint32_t number = newIndexPage(store, 0x04, tdefPage);
        writeEntries(store.page(number), page);
        tree.pages.push_back(number);
        leaves.push_back({number, page.empty() ? std::string() : *page.back()});
    } while (next < entries.size());
    return leaves;
}

std::vector<Built> buildNodeLevel(PageStore& store, std::uint32_t tdefPage,
                                  const std::vector<Built>& children, BTree& tree) {
    std::size_t longest = 0;
    for (const auto& c : children)
        longest = std::max(longest, c.lastEntry.size() + 4);
    // Spread the children evenly so that no node is left with only its tail.
    const std::size_t perNode = kEntryArea / longest + 1;
    // perNode counts one child more than the entries that fit, because the last child is stored as
    // a bare page number. With 9-byte leaf entries, longest is 13 and perNode is 139; 140 children
    // then give two nodes of 70.
    const std::size_t nodes = (children.size() + perNode - 1) / perNode;
    std::vector<Built> level;
    std::size_t first = 0;
    for (std::size_t n = 0; n < nodes; ++n) {
        const std::size_t count = children.size() / nodes + (n < children.size() % nodes ? 1 : 0);
        std::vector<std::string> entries;
        for (std::size_t i = first; i + 1 < first + count; ++i) {
            std::string e = children[i].lastEntry;
            appendBe(e, children[i].page, 4);
            entries.push_back(std::move(e));
        }
        std::vector<const std::string*> pointers;
        for (const auto& e : entries)
            pointers.push_back(&e);
        const Built& tail = children[first + count - 1];
        const std::uint32_t number = newIndexPage(store, 0x03, tdefPage);
        std::uint8_t* p = store.page(number);
        writeEntries(p, pointers);
        putLe32(p + 16, tail.page);
        tree.pages.push_back(number);
        level.push_back({number, tail.lastEntry});
        first += count;
    }
    return level;
}

} // namespace

void appendKeyColumn(std::string& key, std::uint8_t columnType, const Field& field) {
    if (columnType == type::Boolean) {
        key.push_back(0x7F);
        key.push_back(field.present ? '\x00' : '\xFF');
        return;
    }
    if (!field.present) {
        // A lone 0x00 puts Null ahead of the values, which start with 0x7F.
        key.push_back(0x00);
        return;
    }
    key.push_back(0x7F);
    const std::size_t width = field.bytes.size();
    std::uint64_t v = littleEndianValue(field.bytes);
    const std::uint64_t top = std::uint64_t{1} << (8 * width - 1);
    switch (columnType) {
    case type::Byte:
        break;
    case type::Integer:
    case type::Long:
    case type::Currency:
        // Flipping the sign bit makes signed values sort as unsigned bytes: for Integer, -1
        // becomes 7FFF and 0 becomes 8000.
        v ^= top;
        break;
    case type::Single:
    case type::Double:
    case type::DateTime:
        // Negative floats grow in magnitude as they fall, so their bits are all inverted: Single
        // -2.0 becomes 3FFFFFFF, -1.0 becomes 407FFFFF and 1.0 becomes BF800000. appendBe drops
        // the bits that ~v sets beyond the width.
        v = (v & top) ? ~v : (v ^ top);
        break;
    default:
        throw std::logic_error("jetwriter: no index key for this column type");
    }
    appendBe(key, v, static_cast<int>(width));
}

std::string leafEntry(std::string key, std::uint32_t rowPointer) {
    appendBe(key, rowPointer, 4);
    return key;
}

BTree buildBTree(PageStore& store, std::uint32_t tdefPage, std::vector<std::string>& entries) {
    // Sorts the caller's vector in place. Bytes are compared unsigned, as 0x80 must follow 0x7F
    // even where char is signed.
    std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    for (const auto& e : entries) {
        // A limit of 900 bytes per node entry lets a node hold two entries and a tail child, so
        // each level is smaller than the one below and the loop ends.
        if (e.size() + 4 > kEntryArea / 2)
            throw std::invalid_argument("index key too long");
    }
    BTree tree;
    std::vector<Built> level = buildLeaves(store, tdefPage, entries, tree);
    linkSiblings(store, level);
    while (level.size() > 1) {
        level = buildNodeLevel(store, tdefPage, level, tree);
        linkSiblings(store, level);
    }
    tree.root = level.front().page;
    return tree;
}

} // namespace jetw::detail
