#pragma once

#include <cstdint>

namespace jetw::detail {

/// Fills page 0: the Jet 3 signature and the RC4-masked region that holds code page
/// 1252, General sort order, no password and no page encryption.
void writeHeaderPage(std::uint8_t* page);

} // namespace jetw::detail
