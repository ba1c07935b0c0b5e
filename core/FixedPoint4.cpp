/*
 * Turns a rounded decimal into a count of ten-thousandths by joining its integer and fraction
 * digits, so 1.00005 becomes 1.0001 and then 10001.
 */
#include "core/FixedPoint4.h"

#include "core/DecimalRounding.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace qrx {

FixedPoint4 FixedPoint4::fromDouble(double value) {
    const RoundedDecimal rounded = roundDecimal(value, 4);
    const std::string digits =
        (rounded.negative ? "-" : "") + rounded.integerDigits + rounded.fractionDigits;
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // from_chars reports a count beyond the signed 64-bit range instead of wrapping.
    if (error != std::errc() || end != digits.data() + digits.size())
        throw std::out_of_range("value " + std::to_string(value) +
                                " is too large for a four-decimal fixed-point number");
    return FixedPoint4(count);
}

} // namespace qrx
