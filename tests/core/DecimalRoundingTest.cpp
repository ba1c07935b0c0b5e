#include "core/DecimalRounding.h"
#include "core/FixedPoint4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace qrx {
namespace {

TEST(FixedPoint4, RoundsToNearestTenThousandthHalfAwayFromZero) {
    struct Case {
        double value;
        std::int64_t count;
    };
    const Case cases[] = {
        {1.7234, 17234},
        {1.72345, 17235}, // exactly halfway as written
        {1.00005, 10001},
        {-1.00005, -10001}, // binary value lies just below .00005
        {1.00004999, 10000},
        {0.00005, 1},
        {-0.00004, 0},
        {1.7 + 0.01 + 0.02, 17300}, // binary sum 1.7300000000000002
        {123456.78915, 1234567892},
        {0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedPoint4::fromDouble(c.value).tenThousandths(), c.count) << c.value;
}

TEST(FixedPoint4, ComparesExactlyAndConvertsBack) {
    const auto r = FixedPoint4::fromDouble(1.729);
    const auto s = FixedPoint4::fromDouble(1.73);
    EXPECT_LT(r, s);
    EXPECT_EQ(FixedPoint4::fromDouble(1.72999999), s);
    EXPECT_EQ(s.toDouble(), 1.73);
    EXPECT_EQ(FixedPoint4::fromTenThousandths(-5000).toDouble(), -0.5);
}

TEST(FixedPoint4, RefusesValuesItCannotHold) {
    EXPECT_THROW(FixedPoint4::fromDouble(std::nan("")), std::domain_error);
    EXPECT_THROW(FixedPoint4::fromDouble(std::numeric_limits<double>::infinity()),
                 std::domain_error);
    EXPECT_THROW(FixedPoint4::fromDouble(1e15), std::out_of_range);
    EXPECT_EQ(FixedPoint4::fromDouble(9e14).tenThousandths(), 9'000'000'000'000'000'000LL);
}

TEST(RoundDecimal, CarriesIntoANewDigitAndScales) {
    const auto carried = roundDecimal(99.995, 2);
    EXPECT_EQ(carried.integerDigits, "100");
    EXPECT_EQ(carried.fractionDigits, "00");
    const auto percent = roundDecimal(0.55, 2, 2);
    EXPECT_EQ(percent.integerDigits, "55");
    EXPECT_EQ(percent.fractionDigits, "00");
    const auto small = roundDecimal(-1.5e-7, 2);
    EXPECT_FALSE(small.negative);
    EXPECT_EQ(small.integerDigits, "0");
    const auto huge = roundDecimal(1e20, 0);
    EXPECT_EQ(huge.integerDigits, "100000000000000000000");
}

} // namespace
} // namespace qrx
