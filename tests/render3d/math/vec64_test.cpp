/*
 * Tests vectors with 64-bit components and 16 fraction bits, from conversion and range checks up
 * to aiming. The later routines build on the earlier ones: aiming without a velocity must agree
 * with DirectionTo, which in turn yields a unit direction and a 32-bit distance. Much of the file
 * concerns magnitudes where squares no longer fit 64 bits, and which outputs are written when a
 * call refuses its input.
 */
#include "render3d/math/vec64.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render3d/math/mathtables.h"

using namespace render3d;

namespace {

class Vec64Ops : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }
// The 64-bit counterpart of F, for values such as 1e6 whose raw form does not fit 32 bits.
constexpr int64_t W(double v) { return static_cast<int64_t>(v * 65536.0); }

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

TEST_F(Vec64Ops, ExtendTruncateAddAndRange) {
    const Vec3 v{-1, F(2.5), INT32_MIN};
    const Vec64 e = ExtendVec64(v);
    EXPECT_EQ(e, (Vec64{-1, F(2.5), INT32_MIN}));
    EXPECT_EQ(TruncateVec64(e), v);
    // Truncation keeps the low 32 bits without saturating, so 2^32 + 5 becomes 5.
    EXPECT_EQ(TruncateVec64({0x100000005ll, -0x100000000ll, 0}), (Vec3{5, 0, 0}));
    Vec64 p{W(1e6), 0, -5};
    EXPECT_EQ(&AddVec64(p, v), &p);
    EXPECT_EQ(p, (Vec64{W(1e6) - 1, F(2.5), -5ll + INT32_MIN}));
    // The limit itself counts as in range, on both sides of zero.
    EXPECT_TRUE(InRange64({0x20000000, -0x20000000, 0}, 0x20000000));
    EXPECT_FALSE(InRange64({0, 0x20000001, 0}, 0x20000000));
    // INT64_MIN has no positive counterpart in 64 bits, so it must fail even against the largest
    // limit.
    EXPECT_FALSE(InRange64({INT64_MIN, 0, 0}, INT64_MAX));
}

TEST_F(Vec64Ops, LengthOfShortAndHugeVectors) {
    EXPECT_EQ(LengthVec64({W(3.0), W(4.0), 0}), W(5.0));
    // 127 squared is 16129; a component of 128 would reach 16384.
    EXPECT_EQ(LengthVec64({0x7F, 0, 0}), 0);  // squared length below 2^14 raw
    EXPECT_EQ(LengthVec64({}), 0);
    struct Case { double x, y, z; };
    const Case cases[] = {
        {0.01, 0.0, 0.0},
        {100.0, -200.0, 50.0},
        {32767.9, 32767.9, -32767.9},  // each component just under 2^31 raw: the signed sum overflows
        {40000.0, 0.0, 0.0},           // the pre-shift takes over from 2^31 raw
        {1e9, -2e9, 3e9},
        {1e13, 1e13, 1e13},            // components near 2^60 raw
    };
    for (const Case &c : cases) {
        const double exact = Length(c.x, c.y, c.z);
        const double got = LengthVec64({W(c.x), W(c.y), W(c.z)}) / 65536.0;
        EXPECT_NEAR(got, exact, exact / 1000.0 + 0.01) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(Vec64Ops, NormalizeKeepsUnitComponentsInEveryMagnitude) {
    const double scales[] = {1.0, 300.0, 1e6, 2e9 /* 2^46 raw */, 1e12 /* 2^55 raw */};
    for (double s : scales) {
        Vec64 v{W(3.0 * s), W(-4.0 * s), 0};
        // The call both overwrites v with the unit vector and returns the length it had before.
        const int64_t length = NormalizeVec64(v);
        EXPECT_NEAR(length / 65536.0, 5.0 * s, 5.0 * s / 1000.0) << s;
        // The length carries the table root's error into the quotient, so 100 raw units are
        // allowed; a zero component stays exactly zero.
        EXPECT_NEAR(v.x, W(0.6), 100) << s;
        EXPECT_NEAR(v.y, W(-0.8), 100) << s;
        EXPECT_EQ(v.z, 0) << s;
    }
    Vec64 tiny{3, 4, 0};
    EXPECT_EQ(NormalizeVec64(tiny), 0);
    EXPECT_EQ(tiny, (Vec64{3, 4, 0}));  // a length of 0 leaves the vector
}

TEST_F(Vec64Ops, FixedLengthDotAndNormalize) {
    EXPECT_EQ(Vec64Length({W(3.0), W(4.0), 0}), F(5.0));
    EXPECT_NEAR(Vec64Length({W(3000.0), W(-4000.0), 0}), F(5000.0), F(5.0));
    // 2.0 x 4.0 + 3.0 x 0.5 - 1.0 x 8.0 = 1.5; the large terms cancel.
    EXPECT_EQ(Vec64Dot({W(2.0), W(3.0), W(-1.0)}, {W(4.0), W(0.5), W(8.0)}), F(1.5));
    Vec64 v{W(3.0), W(-4.0), W(100000.0)};
    // 5.0 is the length of x and y alone: the routine divides by whatever it is given, so z ends
    // at 20000.0 instead of within one unit.
    Vec64Normalize(v, W(5.0));
    EXPECT_EQ(v.x, W(0.6));
    EXPECT_EQ(v.y, W(-0.8));
    EXPECT_EQ(v.z, static_cast<int32_t>(W(20000.0)));  // stored as a sign-extended 32-bit value
    Vec64 same{1, 2, 3};
    Vec64Normalize(same, 0);
    EXPECT_EQ(same, (Vec64{1, 2, 3}));
}

TEST_F(Vec64Ops, DirectionToRefusesDistancesBeyond16384) {
    Vec3 unit{};
    Fixed distance = 12345;
    // The points are 20000.0 apart. Callers must check the result before using distance, which
    // keeps its old value on refusal.
    EXPECT_FALSE(DirectionTo(unit, distance, {W(-10000.0), 0, 0}, {W(10000.0), 0, 0}));
    EXPECT_EQ(distance, 12345);  // not written
    EXPECT_NEAR(unit.x, FIXED_ONE, 64);  // but the direction is
    EXPECT_EQ(unit.y, 0);

    // The direction runs from the first point to the second: y goes from 1.0 to -99.0, so it is
    // negative.
    EXPECT_TRUE(DirectionTo(unit, distance, {W(1.0), W(1.0), W(1.0)}, {W(1.0), W(-99.0), W(1.0)}));
    EXPECT_NEAR(distance, F(100.0), F(0.1));
    EXPECT_NEAR(unit.y, -FIXED_ONE, 64);

    // Equal points count as success, yet the direction is zero and not of unit length.
    EXPECT_TRUE(DirectionTo(unit, distance, {5, 5, 5}, {5, 5, 5}));
    EXPECT_EQ(unit, Vec3{});
    EXPECT_EQ(distance, 0);
}

TEST_F(Vec64Ops, AimDirectionLeadsAMovingTarget) {
    Vec3 unit{}, still{};
    Fixed distance = 0, stillDistance = 0;
    const Vec64 from{0, 0, 0}, to{0, 0, W(100.0)};
    ASSERT_TRUE(AimDirection(still, stillDistance, from, to, {}));
    ASSERT_TRUE(DirectionTo(unit, distance, from, to));
    EXPECT_EQ(still, unit);
    EXPECT_EQ(stillDistance, distance);

    // 0.8 per unit of distance sideways, led by 1.25 x 100.0: aim at (100, 0, 100).
    ASSERT_TRUE(AimDirection(unit, distance, from, to, {F(0.8), 0, 0}));
    // The lead is based on the straight distance of 100.0; the distance handed back is the one to
    // the led point.
    EXPECT_NEAR(unit.x, F(0.7071), 200);
    EXPECT_NEAR(unit.z, F(0.7071), 200);
    EXPECT_NEAR(distance, F(141.42), F(0.5));

    Vec3 untouched{1, 2, 3};
    Fixed far = 7;
    // Unlike DirectionTo, a refusal before the lead leaves the direction untouched as well.
    EXPECT_FALSE(AimDirection(untouched, far, from, {0, 0, W(16400.0)}, {}));
    EXPECT_EQ(untouched, (Vec3{1, 2, 3}));
    EXPECT_EQ(far, 7);
    // Within range before the lead, beyond it after: refused by the second test.
    EXPECT_FALSE(AimDirection(unit, far, from, {0, 0, W(10000.0)}, {F(2.0), 0, 0}));
    // The lead is 2.0 x 1.25 x 10000.0 = 25000.0 sideways, which puts the aim point about 26926
    // away.
    EXPECT_EQ(far, 7);
}
