#pragma once

#include <string>

namespace qrx {

/// A number after decimal rounding, as digits: what the text forms and the
/// four-decimal fixed point are built from.
struct RoundedDecimal {
    bool negative = false;      ///< false whenever the rounded value is zero
    std::string integerDigits;  ///< without leading zeros; "0" below one
    std::string fractionDigits; ///< exactly the decimals asked for
};

/// Rounds value × 10^scale to `decimals` decimal places (scale 2 turns a fraction into
/// a percentage without the error of a binary multiplication).
///
/// Rounding rule, used by every text form and by the fixed point: the value is first
/// taken to 15 significant decimal digits (DBL_DIG: every decimal of up to 15 digits comes
/// back unchanged from a double), then rounded half away from zero on those digits. So the
/// decimals a user or a file wrote count as written: 1.00005 (in binary just below
/// 1.00005) gives 1.0001 at four places, 0.125 gives 0.13 and -0.125 gives -0.13 at two.
/// A result of zero has no sign. Throws std::domain_error for infinity and NaN.
RoundedDecimal roundDecimal(double value, int decimals, int scale = 0);

} // namespace qrx
