#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jetw::detail {

/// The code page 1252 bytes of UTF-8 text, or nothing when the text is not valid UTF-8
/// or holds a character that code page 1252 cannot represent.
std::optional<std::string> toCp1252(std::string_view utf8);

} // namespace jetw::detail
