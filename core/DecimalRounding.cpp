/*
 * Rounds on the decimal digits of a number instead of its binary value. roundDecimal writes the
 * magnitude with 15 significant digits, moves the decimal point by the scale, cuts after the
 * wanted decimals and lets incrementDigits carry a round-up. The sign is decided last, from the
 * rounded digits.
 */
#include "core/DecimalRounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace qrx {

namespace {

constexpr int kSignificantDigits = 15;

// Adds one unit in the last place of a digit string; returns true when a new
// leading digit was needed (999 -> 1000).
bool incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

} // namespace

RoundedDecimal roundDecimal(double value, int decimals, int scale) {
    if (!std::isfinite(value))
        throw std::domain_error("cannot round a value that is not a finite number");
    decimals = std::max(decimals, 0);

    // d.dddddddddddddde±x: locale-independent, unlike printf.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view scientific(text, result.ptr);
    const auto ePos = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = 0;
    const auto expText = scientific.substr(ePos + 1);
    // from_chars reads a minus but rejects a plus, so the plus is stepped over.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);
    exponent += scale;

    // digits now means 0.d1d2... × 10^(exponent + 1); place the decimal point.
    int pointPos = exponent + 1;
    // Values below one get leading zeros: 0.00123 has digits 123 and pointPos -2, so three zeros
    // go in front and the point moves to 1.
    if (pointPos < 1) {
        digits.insert(0, static_cast<std::size_t>(1 - pointPos), '0');
        pointPos = 1;
    }
    const std::size_t keep = static_cast<std::size_t>(pointPos + decimals);
    // Padding makes sure that a digit exists at keep to round on.
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    const char roundingDigit = digits[keep];
    digits.resize(keep);
    // A carry out of the front adds an integer digit: 9.996 at two places is cut to 999, becomes
    // 1000 and reads 10.00.
    if (roundingDigit >= '5' && incrementDigits(digits))
        ++pointPos;

    RoundedDecimal rounded;
    rounded.integerDigits = digits.substr(0, static_cast<std::size_t>(pointPos));
    rounded.fractionDigits = digits.substr(static_cast<std::size_t>(pointPos));
    const auto firstNonZero = rounded.integerDigits.find_first_not_of('0');
    rounded.integerDigits = firstNonZero == std::string::npos
                                ? std::string("0")
                                : rounded.integerDigits.substr(firstNonZero);
    // Tested after rounding, so -0.004 at two places gives 0.00 without a sign.
    const bool isZero = digits.find_first_not_of('0') == std::string::npos;
    rounded.negative = value < 0 && !isZero;
    return rounded;
}

} // namespace qrx
