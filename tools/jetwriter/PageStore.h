#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jetw::detail {

constexpr std::size_t kPageSize = 2048;

/// The pages of the file being built, numbered from 0. Pages are handed out in order and
/// start zero-filled; pointers into a page stay valid only until the next allocate().
class PageStore {
public:
    std::uint32_t allocate();
    std::uint32_t count() const { return static_cast<std::uint32_t>(m_bytes.size() / kPageSize); }
    std::uint8_t* page(std::uint32_t number) { return m_bytes.data() + number * kPageSize; }
    const std::uint8_t* page(std::uint32_t number) const {
        return m_bytes.data() + number * kPageSize;
    }

    /// Start of the row that a row pointer (page << 8 | row) names on a data page.
    std::uint8_t* row(std::uint32_t rowPointer);

    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace jetw::detail
