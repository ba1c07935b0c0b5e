#pragma once

#include <compare>
#include <cstdint>

namespace qrx {

/// A number with exactly four decimals, held as a signed 64-bit count of
/// ten-thousandths (the stop levels are held in it). Comparisons are exact on the count.
class FixedPoint4 {
public:
    constexpr FixedPoint4() = default;
    static constexpr FixedPoint4 fromTenThousandths(std::int64_t count) {
        return FixedPoint4(count);
    }

    /// Rounds to the nearest ten-thousandth, exactly-halfway values away from zero, by the
    /// decimal rule of roundDecimal (15 significant digits first, so 1.00005 gives 1.0001
    /// although its binary value lies just below). Throws std::domain_error for infinity
    /// or NaN and std::out_of_range beyond about ±9.2e14.
    static FixedPoint4 fromDouble(double value);

    constexpr std::int64_t tenThousandths() const { return m_count; }
    /// The nearest double to the held decimal value.
    double toDouble() const { return static_cast<double>(m_count) / 10000.0; }

    constexpr auto operator<=>(const FixedPoint4&) const = default;

private:
    constexpr explicit FixedPoint4(std::int64_t count) : m_count(count) {}
    std::int64_t m_count = 0;
};

} // namespace qrx
