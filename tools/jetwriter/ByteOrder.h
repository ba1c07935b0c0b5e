#pragma once

// Little helpers for the byte orders of the Jet format: integers are little-endian
// everywhere except in index entries, which are big-endian so that they sort as bytes.

#include <cstdint>
#include <string>

namespace jetw::detail {

inline void putLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putLe32(std::uint8_t* p, std::uint32_t v) {
    putLe16(p, v & 0xFFFFu);
    putLe16(p + 2, v >> 16);
}

inline std::uint32_t getLe16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t getLe32(const std::uint8_t* p) {
    return getLe16(p) | (getLe16(p + 2) << 16);
}

inline void appendLe16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void appendLe32(std::string& out, std::uint32_t v) {
    appendLe16(out, v & 0xFFFFu);
    appendLe16(out, v >> 16);
}

inline void appendBe(std::string& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace jetw::detail
