#pragma once

#include "core/Value.h"

#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>

namespace qrx {

// The order of an index's keys, stated once for plain values and for the cells of a stored
// table, and the same as SQLite's for the stored tables' columns:
//  - Null first, and a NaN with it (SQLite reads a NaN as Null);
//  - then numbers and dates by value: whole numbers and currency exactly, other numbers
//    as doubles, -0 equal to 0;
//  - text without regard to case.
// A key's cells are all of its column's kind; a number is never compared with text.

/// A number's place in the order as bits whose unsigned order is the numbers' order:
/// whole numbers (and currency's ten-thousandths) with their sign bit flipped.
inline std::uint64_t sortableBits(std::int64_t whole) {
    return std::uint64_t(whole) ^ (std::uint64_t(1) << 63);
}
/// The same for a double that is no NaN: positive ones with the sign bit set, negative
/// ones with every bit flipped.
inline std::uint64_t sortableBits(double number) {
    constexpr std::uint64_t signBit = std::uint64_t(1) << 63;
    if (number == 0)
        number = 0; // -0 equals 0
    const auto bits = std::bit_cast<std::uint64_t>(number);
    return (bits & signBit) ? ~bits : bits | signBit;
}

/// The order itself, over any cell that says whether it is Null (or NaN), whether it is
/// text, its text, and its sortableBits. Negative, 0 or positive as `a` sorts before,
/// with or after `b`.
template <typename Cell> int compareKeyCells(const Cell& a, const Cell& b) {
    const bool nullA = a.isNull();
    const bool nullB = b.isNull();
    if (nullA || nullB)
        return int(!nullA) - int(!nullB);
    if (a.isText() || b.isText())
        return a.text().compare(b.text(), Qt::CaseInsensitive);
    const std::uint64_t x = a.bits();
    const std::uint64_t y = b.bits();
    return x < y ? -1 : (x > y ? 1 : 0);
}

/// The key order of two values (of one column's kind).
int compareKeys(const Value& a, const Value& b);

} // namespace qrx
