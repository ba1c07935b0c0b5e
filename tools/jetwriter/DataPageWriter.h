#pragma once

#include "jetwriter/PageStore.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace jetw::detail {

/// Packs rows into data pages (type 0x01) of one owner: a table's tdef page, 0 for
/// usage-map pages, or kLvalOwner for long values. Rows are stored from the page end
/// downwards, as Jet does.
class DataPageWriter {
public:
    /// Supplies the next page to fill; by default a new page at the end of the store.
    using PageSource = std::function<std::uint32_t()>;

    static constexpr std::uint32_t kLvalOwner = 0x4C41564Cu; ///< the bytes "LVAL"
    static constexpr std::size_t kMaxRowsPerPage = 255;
    static constexpr std::size_t kMaxRowLength = kPageSize - 12;

    DataPageWriter(PageStore& store, std::uint32_t owner, PageSource source = {});

    /// Stores a row and returns its row pointer (page << 8 | row).
    std::uint32_t add(std::string_view row);

    /// Pages filled so far, in order.
    const std::vector<std::uint32_t>& pages() const { return m_pages; }
    /// Pages that could still take a row of the given length.
    std::vector<std::uint32_t> pagesWithRoom(std::size_t rowLength) const;

    /// How many pages rows of these lengths fill, packed the same way add() packs them.
    static std::size_t pagesNeeded(const std::vector<std::size_t>& rowLengths);

private:
    void startPage();

    PageStore& m_store;
    std::uint32_t m_owner;
    PageSource m_source;
    std::vector<std::uint32_t> m_pages;
};

} // namespace jetw::detail
