/*
 * Hands out zero-filled pages from one growing byte vector and finds rows through the offset table
 * of their page.
 */
#include "jetwriter/PageStore.h"

#include "jetwriter/ByteOrder.h"

#include <stdexcept>

namespace jetw::detail {

std::uint32_t PageStore::allocate() {
    const std::uint32_t number = count();
    if (number >= 0xFFFFFFu)
        throw std::invalid_argument("The database would exceed the page numbers of the format");
    m_bytes.resize(m_bytes.size() + kPageSize, 0);
    return number;
}

std::uint8_t* PageStore::row(std::uint32_t rowPointer) {
    std::uint8_t* p = page(rowPointer >> 8);
    // Row pointer 0x000302 is page 3, row 2, with its offset at byte 14; the mask drops the top
    // three bits.
    const std::uint32_t offset = getLe16(p + 10 + 2 * (rowPointer & 0xFF)) & 0x1FFF;
    return p + offset;
}

} // namespace jetw::detail
