/*
 * Fills data pages with rows that grow down from the page end while two-byte row offsets grow up
 * from the header. add() tries the last page alone and starts another when the row and its offset
 * do not fit. The free-space and row-count fields in the page header hold the packing state, so
 * both must be updated with each row.
 */
#include "jetwriter/DataPageWriter.h"

#include "jetwriter/ByteOrder.h"

#include <cstring>
#include <stdexcept>

namespace jetw::detail {
namespace {

constexpr std::size_t kHeaderSize = 10;

std::size_t rowCount(const std::uint8_t* page) {
    return getLe16(page + 8);
}
std::size_t freeSpace(const std::uint8_t* page) {
    return getLe16(page + 2);
}

// The extra 2 bytes are the row's slot in the offset table. The row limit keeps the row number
// within the low byte of a row pointer.
bool fits(const std::uint8_t* page, std::size_t length) {
    return rowCount(page) < DataPageWriter::kMaxRowsPerPage && freeSpace(page) >= length + 2;
}

} // namespace

DataPageWriter::DataPageWriter(PageStore& store, std::uint32_t owner, PageSource source)
    : m_store(store), m_owner(owner), m_source(std::move(source)) {}

void DataPageWriter::startPage() {
    const std::uint32_t number = m_source ? m_source() : m_store.allocate();
    std::uint8_t* p = m_store.page(number);
    p[0] = 0x01;
    p[1] = 0x01;
    putLe16(p + 2, kPageSize - kHeaderSize);
    putLe32(p + 4, m_owner);
    putLe16(p + 8, 0);
    m_pages.push_back(number);
}

std::uint32_t DataPageWriter::add(std::string_view row) {
    if (row.size() > kMaxRowLength)
        throw std::logic_error("jetwriter: row longer than a page");
    if (m_pages.empty() || !fits(m_store.page(m_pages.back()), row.size()))
        startPage();
    const std::uint32_t number = m_pages.back();
    std::uint8_t* p = m_store.page(number);
    const std::size_t index = rowCount(p);
    // The new row ends where the previous one starts. With 2048-byte pages, rows of 100 and 50
    // bytes start at 1948 and 1898.
    const std::size_t end = index == 0 ? kPageSize : getLe16(p + kHeaderSize + 2 * (index - 1));
    const std::size_t start = end - row.size();
    std::memcpy(p + start, row.data(), row.size());
    putLe16(p + kHeaderSize + 2 * index, static_cast<std::uint32_t>(start));
    putLe16(p + 8, static_cast<std::uint32_t>(index + 1));
    putLe16(p + 2, static_cast<std::uint32_t>(freeSpace(p) - row.size() - 2));
    return number << 8 | static_cast<std::uint32_t>(index);
}

std::vector<std::uint32_t> DataPageWriter::pagesWithRoom(std::size_t rowLength) const {
    std::vector<std::uint32_t> result;
    for (std::uint32_t number : m_pages) {
        if (fits(m_store.page(number), rowLength))
            result.push_back(number);
    }
    return result;
}

// Repeats the tests of fits() without touching a page. The two must stay in step, since the
// catalog pages are reserved by this count. Expects lengths that add() would accept.
std::size_t DataPageWriter::pagesNeeded(const std::vector<std::size_t>& rowLengths) {
    std::size_t pages = 0;
    std::size_t free = 0;
    std::size_t rows = 0;
    for (std::size_t length : rowLengths) {
        if (pages == 0 || rows >= kMaxRowsPerPage || free < length + 2) {
            ++pages;
            free = kPageSize - kHeaderSize;
            rows = 0;
        }
        free -= length + 2;
        ++rows;
    }
    return pages;
}

} // namespace jetw::detail
