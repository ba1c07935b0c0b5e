/*
 * Encodes sets of page numbers as 133-byte rows, using a bitmap inside the row for small files and
 * separate bitmap pages beyond that. encodeUsageMap marks the pages it is given, while
 * encodeFreePageMap marks those past the end of the file, so it must run after all other
 * allocations. Either may allocate, which invalidates pointers into the store.
 */
#include "jetwriter/UsageMap.h"

#include "jetwriter/ByteOrder.h"

#include <algorithm>
#include <stdexcept>

namespace jetw::detail {
namespace {

constexpr std::uint32_t kInlinePages = (kUsageMapLength - 5) * 8;      // 1024
constexpr std::uint32_t kBitmapPagePages = (kPageSize - 4) * 8;        // 16352
constexpr std::uint32_t kReferenceEntries = (kUsageMapLength - 1) / 4; // 33

void setBit(std::uint8_t* bitmap, std::uint32_t bit) {
    // The lowest bit comes first: page 10 is bit 2 of byte 1.
    bitmap[bit / 8] = static_cast<std::uint8_t>(bitmap[bit / 8] | (1u << (bit % 8)));
}

std::uint32_t newBitmapPage(PageStore& store) {
    const std::uint32_t number = store.allocate();
    std::uint8_t* p = store.page(number);
    p[0] = 0x05;
    p[1] = 0x01;
    return number;
}

UsageMapRow inlineMap(const std::vector<std::uint32_t>& pages) {
    UsageMapRow row{};
    row[0] = 0x00; // inline form, start page 0
    for (std::uint32_t page : pages)
        setBit(row.data() + 5, page);
    return row;
}

} // namespace

UsageMapRow encodeUsageMap(PageStore& store, const std::vector<std::uint32_t>& pages) {
    // An empty list counts as small and gives an inline map with no bit set.
    const bool small =
        std::all_of(pages.begin(), pages.end(), [](std::uint32_t p) { return p < kInlinePages; });
    if (small)
        return inlineMap(pages);

    UsageMapRow row{};
    row[0] = 0x01;
    std::array<std::uint32_t, kReferenceEntries> bitmapPages{};
    for (std::uint32_t page : pages) {
        const std::uint32_t entry = page / kBitmapPagePages;
        if (entry >= kReferenceEntries)
            throw std::invalid_argument("The database is larger than a usage map can describe");
        // Zero can mean "not allocated yet" because page 0 is the file's header page. Page 20000
        // belongs to entry 1, bit 3648.
        if (bitmapPages[entry] == 0)
            bitmapPages[entry] = newBitmapPage(store);
        // The page address is taken after the allocation, which may have moved the bytes.
        setBit(store.page(bitmapPages[entry]) + 4, page % kBitmapPagePages);
    }
    for (std::uint32_t i = 0; i < kReferenceEntries; ++i)
        putLe32(row.data() + 1 + 4 * i, bitmapPages[i]);
    return row;
}

UsageMapRow encodeFreePageMap(PageStore& store) {
    if (store.count() <= kInlinePages) {
        UsageMapRow row{};
        for (std::uint32_t page = store.count(); page < kInlinePages; ++page)
            setBit(row.data() + 5, page);
        return row;
    }
    // Each bitmap page allocated here grows the file, so settle the count first.
    std::uint32_t entries = 1;
    // The new bitmap pages need covering too: 16352 stored pages would just fit one bitmap, but
    // its own page makes 16353, so two are used.
    while (entries * kBitmapPagePages < store.count() + entries)
        ++entries;
    if (entries > kReferenceEntries)
        throw std::invalid_argument("The database is larger than a usage map can describe");
    UsageMapRow row{};
    row[0] = 0x01;
    std::vector<std::uint32_t> bitmapPages;
    for (std::uint32_t i = 0; i < entries; ++i)
        bitmapPages.push_back(newBitmapPage(store));
    // Read after the allocations, so that the bitmap pages themselves are not marked as free.
    const std::uint32_t end = store.count();
    for (std::uint32_t i = 0; i < entries; ++i) {
        putLe32(row.data() + 1 + 4 * i, bitmapPages[i]);
        for (std::uint32_t bit = 0; bit < kBitmapPagePages; ++bit) {
            if (i * kBitmapPagePages + bit >= end)
                setBit(store.page(bitmapPages[i]) + 4, bit);
        }
    }
    return row;
}

} // namespace jetw::detail
