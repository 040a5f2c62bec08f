#include "render3d/math/fixedmath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render3d/math/mathtables.h"

using namespace render3d;

namespace {

class FixedMath : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

// Values around every power of two from 2^0 to 2^max: the edges of the bit-pair ranges.
std::vector<uint64_t> BoundaryValues(int maxBit) {
    std::vector<uint64_t> values{0, 1, 2, 3};
    for (int b = 2; b <= maxBit; ++b) {
        const uint64_t p = 1ull << b;
        for (uint64_t v : {p - 1, p, p + 1, p + p / 3, p + p / 2 + 7}) values.push_back(v);
    }
    return values;
}

// The table roots keep 12 significant bits of the argument from 2^16 up (error below 2^-10
// of the root); below 2^16 the index is value >> 4, which costs at most 256 sqrt(15).
void ExpectTableRoot(uint64_t value, uint64_t result, const char *what) {
    const double exact = 256.0 * std::sqrt(static_cast<double>(value));
    EXPECT_LE(static_cast<double>(result), exact + 1e-6) << what << " of " << value;
    const double allowed = value >= 0x10000 ? exact / 1024.0 + 1.0 : 992.0;
    EXPECT_GE(static_cast<double>(result), exact - allowed) << what << " of " << value;
}

// SqrtFast reads the root at the middle of a step of g values (g = 1/16, 16, 4096 or 2^20 by
// range) and scales it by k (1/4, 4, 64 or 1024): within half a step of v, less one unit of k.
void ExpectFastRoot(int32_t value) {
    const double v = value;
    const double g = value < 0x100 ? 1.0 / 16 : value < 0x10000 ? 16 : value < 0x1000000 ? 4096 : 1 << 20;
    const double k = value < 0x100 ? 0.25 : value < 0x10000 ? 4 : value < 0x1000000 ? 64 : 1024;
    const double result = SqrtFast(value);
    EXPECT_LE(result, 256.0 * std::sqrt(v + g / 2)) << "SqrtFast of " << value;
    EXPECT_GE(result, 256.0 * std::sqrt(std::max(0.0, v - g / 2)) - k) << "SqrtFast of " << value;
}

}  // namespace

TEST(HighBitPair64, NumbersThePairsFromTheBottom) {
    struct Case { uint64_t value; int pair; };
    const Case cases[] = {{0, 0},        {1, 0},          {3, 0},         {4, 1},
                          {0xFFFF, 7},   {0x10000, 8},    {0x3FFFF, 8},   {0x40000, 9},
                          {1ull << 62, 31}, {~0ull, 31},  {1ull << 32, 16}};
    for (const Case &c : cases) EXPECT_EQ(HighBitPair64(c.value), c.pair) << c.value;
}

TEST_F(FixedMath, SquareRootsMatchTheStatedValues) {
    EXPECT_EQ(SqrtFixed(65536), 65536u);
    EXPECT_EQ(SqrtFixed(0), 0u);
    EXPECT_EQ(SqrtFixed(0x40000000), 0x800000u);  // sqrt(16384.0) = 128.0
    EXPECT_EQ(SqrtFast(100), 2560);
    EXPECT_EQ(SqrtFast(0), 45);  // 181 >> 2
    EXPECT_EQ(SqrtFast(-5), 0);
    EXPECT_EQ(Sqrt64Wide(0x3FFF), 0u);
    EXPECT_EQ(Sqrt64Wide(0x4000), 0x8000u);
    EXPECT_EQ(Sqrt64(0x3FFF), static_cast<uint32_t>(SqrtTable[0x3FF]));
    EXPECT_EQ(Sqrt64(1ull << 40), 1ull << 28);
    EXPECT_EQ(Sqrt64Wide(1ull << 62), 1ull << 39);
}

TEST_F(FixedMath, EverySquareRootAcrossTheBitPairBoundaries) {
    for (uint64_t v : BoundaryValues(31)) ExpectTableRoot(v, SqrtFixed(static_cast<uint32_t>(v)), "SqrtFixed");
    ExpectTableRoot(0xFFFFFFFFu, SqrtFixed(0xFFFFFFFFu), "SqrtFixed");
    // Sqrt64's 32 bits hold the root for values below 2^48.
    for (uint64_t v : BoundaryValues(47)) ExpectTableRoot(v, Sqrt64(v), "Sqrt64");
    for (uint64_t v : BoundaryValues(63)) {
        if (v < 0x4000) EXPECT_EQ(Sqrt64Wide(v), 0u) << v;
        else ExpectTableRoot(v, Sqrt64Wide(v), "Sqrt64Wide");
    }
    ExpectTableRoot(~0ull, Sqrt64Wide(~0ull), "Sqrt64Wide");
    for (uint64_t v : BoundaryValues(30)) ExpectFastRoot(static_cast<int32_t>(v));
    ExpectFastRoot(0x7FFFFFFF);
}

TEST_F(FixedMath, Sqrt64UsesItsOwnPairForBits17And16) {
    // Values 2^16 .. 2^18 - 1 must shift by 6, not 4 (which would index past the table).
    for (uint64_t v = 0x10000; v < 0x40000; v += 0x3FF) {
        EXPECT_EQ(Sqrt64(v), static_cast<uint32_t>(SqrtTable[v >> 6]) << 1) << v;
        EXPECT_EQ(Sqrt64Wide(v), static_cast<uint64_t>(SqrtTable[v >> 6]) << 1) << v;
    }
}

TEST_F(FixedMath, ClampAbsUnit) {
    EXPECT_EQ(ClampAbsUnit(F(-0.5)), F(0.5));
    EXPECT_EQ(ClampAbsUnit(F(3.0)), FIXED_ONE);
    EXPECT_EQ(ClampAbsUnit(INT32_MIN), FIXED_ONE);
    EXPECT_EQ(ClampAbsUnit(0), 0);
}

TEST_F(FixedMath, DistanceInItsThreeRanges) {
    struct Case { Fixed x1, y1, x2, y2, expected; };
    const Case cases[] = {
        {0, 0, F(3.0), F(4.0), 327872},                // about 5.003, the entry for 400.5
        {F(3.0), F(4.0), 0, 0, 327872},
        {0, 0, F(500.0), 0, F(500.0)},                 // middle range, exact
        {0, 0, F(2000.5), 0, 131055616},               // far range: the fraction is lost
        {F(10.0), F(10.0), F(10.0), F(10.0), 45},  // equal points: SqrtFast(0)
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixedDistance(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x2 << "," << c.y2;
}

TEST_F(FixedMath, HeadingsInWholeDegrees) {
    struct Case { Fixed dx, dy; int degrees; };
    const Case stated[] = {
        {F(1.0), 0, 0}, {0, F(1.0), 89}, {F(-1.0), 0, 179}, {0, F(-1.0), 271}, {0, 0, 89},
    };
    for (const Case &c : stated)
        EXPECT_EQ(FixedHeading(c.dx, c.dy, 0, 0), c.degrees << 16) << c.dx << "," << c.dy;
    EXPECT_EQ(FixedHeading(F(11.0), F(7.0), F(10.0), F(7.0)), 0);  // the difference counts

    // Whole degrees within one of the true direction, near and far; from 2048.0 on (dx << 4)
    // needs more than 32 bits.
    const double near[][2] = {{5.0, 5.0},      {-5.0, -5.0},     {30.0, -70.0},
                              {0.5, 0.25},     {3000.0, 3000.0}, {-9000.0, 1.0}, {20000.0, -20000.0},
                              {-150.0, 2500.0}};
    for (const auto &d : near) {
        double expected = std::atan2(d[1], d[0]) * 180.0 / 3.14159265358979;
        if (expected < 0) expected += 360.0;
        const double got = FixedHeading(F(d[0]), F(d[1]), 0, 0) / 65536.0;
        EXPECT_NEAR(got, expected, 1.5) << d[0] << "," << d[1];
    }
}

TEST_F(FixedMath, AcosDegreesClampsItsIndex) {
    EXPECT_EQ(AcosDegrees(FIXED_ONE), 0);
    EXPECT_EQ(AcosDegrees(-FIXED_ONE), 179 << 16);
    EXPECT_EQ(AcosDegrees(0), 89 << 16);
    EXPECT_EQ(AcosDegrees(F(0.5)), 59 << 16);
    EXPECT_EQ(AcosDegrees(F(7.0)), 0);
    EXPECT_EQ(AcosDegrees(INT32_MIN), 179 << 16);
}

TEST_F(FixedMath, WideAnglesOfTheAxesAndDiagonals) {
    EXPECT_EQ(Atan2Fixed(FIXED_ONE, 0), 0);
    EXPECT_EQ(Atan2Fixed(0, FIXED_ONE), WIDE_QUARTER_TURN);
    EXPECT_EQ(Atan2Fixed(-FIXED_ONE, 0), WIDE_HALF_TURN);
    EXPECT_EQ(Atan2Fixed(0, -FIXED_ONE), WIDE_TURN - WIDE_QUARTER_TURN);
    const Fixed d = F(0.7071);
    EXPECT_NEAR(Atan2Fixed(d, d), WIDE_TURN / 8, WIDE_TURN / 1000);
    EXPECT_NEAR(Atan2Fixed(-d, -d), WIDE_TURN * 5 / 8, WIDE_TURN / 1000);
    // Exactly 1.0 would index entry 1024: it reads 1023.
    EXPECT_EQ(AcosFixed(-FIXED_ONE), AcosTable[1023]);
    EXPECT_EQ(AcosFixed(FIXED_ONE), WIDE_HALF_TURN - AcosTable[1023]);
    EXPECT_EQ(AcosFixed(0), WIDE_QUARTER_TURN);
}
