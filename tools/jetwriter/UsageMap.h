#pragma once

#include "jetwriter/PageStore.h"

#include <array>
#include <cstdint>
#include <vector>

namespace jetw::detail {

constexpr std::size_t kUsageMapLength = 133;
using UsageMapRow = std::array<std::uint8_t, kUsageMapLength>;

/// A usage-map row listing the given pages. While every page is below 1024 it is the
/// inline form (start page 0, one bit per page); otherwise the reference form, whose
/// type-5 bitmap pages are allocated in the store by this call.
UsageMapRow encodeUsageMap(PageStore& store, const std::vector<std::uint32_t>& pages);

/// The database-wide free-page map of page 1 for the pages stored so far: no page is
/// free, and every page from the end of the file up to the end of the map is marked.
/// Allocates the bitmap pages the reference form needs, so the file may grow.
UsageMapRow encodeFreePageMap(PageStore& store);

} // namespace jetw::detail
