/*
 * Writes the contents of page 0 in plain form, then masks 126 bytes of it with an RC4 key stream.
 * The fields from 0x18 to 0x95 have to be in place before the final rc4Xor call, because a later
 * write would leave unmasked bytes inside the region.
 */
#include "jetwriter/HeaderPage.h"

#include "jetwriter/ByteOrder.h"

#include <array>
#include <cstring>

namespace jetw::detail {
namespace {

constexpr std::size_t kMaskedOffset = 0x18;
constexpr std::size_t kMaskedLength = 126;

// Builds the permutation from the repeated four-byte key and XORs the stream into the data in
// place. Applying it twice with the same key restores the bytes.
void rc4Xor(const std::array<std::uint8_t, 4>& key, std::uint8_t* data, std::size_t length) {
    std::array<std::uint8_t, 256> s{};
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (std::size_t n = 0; n < length; ++n) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        data[n] ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

} // namespace

void writeHeaderPage(std::uint8_t* page) {
    static constexpr std::uint8_t kStart[] = {0x00, 0x01, 0x00, 0x00};
    std::memcpy(page, kStart, sizeof kStart);
    // Sixteen bytes take in the terminating zero after the 15 characters and end just before the
    // version field at 0x14.
    std::memcpy(page + 4, "Standard Jet DB", 16);
    putLe32(page + 0x14, 0); // Jet 3

    // Seen at the start of the region in every Access file; meaning unknown.
    static constexpr std::uint8_t kPreamble[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(page + 0x18, kPreamble, sizeof kPreamble);
    putLe16(page + 0x38, 0x0001);
    putLe16(page + 0x3A, 0x0409); // General sort order
    putLe16(page + 0x3C, 1252);   // code page
    putLe32(page + 0x3E, 0);      // database key: pages are not encrypted
    page[0x56] = 0x1E;            // seen in every file; unknown
    page[0x57] = 0x25;
    rc4Xor({0xC7, 0xDA, 0x39, 0x6B}, page + kMaskedOffset, kMaskedLength);
}

} // namespace jetw::detail
