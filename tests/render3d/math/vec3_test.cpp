/*
 * Exercises the 16.16 vector operations, mostly with inputs whose raw results can be worked out by
 * hand. Lengths rely on the filled tables and are compared within a tolerance, while products and
 * quotients must match to the last bit, including their rounding direction and their wrap at 32
 * bits.
 */
#include "render3d/math/vec3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render3d/math/mathtables.h"

using namespace render3d;

namespace {

class Vec3Ops : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

}  // namespace

TEST_F(Vec3Ops, LengthsShortAndLong) {
    EXPECT_EQ(VecLength({F(3.0), F(4.0), 0}), F(5.0));
    EXPECT_EQ(VecLength({}), 0);
    // From 256.0 on the 32-bit square root would lose the top bits of the length.
    struct Case { double x, y, z; };
    const Case cases[] = {{300.0, 400.0, 0.0}, {-1000.0, 2000.0, 3000.0}, {30000.0, 0.0, 0.0},
                          {0.001, 0.0, 0.0},  {15000.0, -15000.0, 15000.0}};
    for (const Case &c : cases) {
        const double exact = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        const double got = VecLength({F(c.x), F(c.y), F(c.z)}) / 65536.0;
        // The fixed 0.01 matters for the shortest vector: a length of 0.001 may come out as 0.
        EXPECT_NEAR(got, exact, exact / 1000.0 + 0.01) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(Vec3Ops, NormalizeDividesByTheGivenLength) {
    Vec3 v{F(3.0), F(-4.0), 0};
    // The caller supplies the length, and the quotient truncates: 3.0 / 5.0 is 39321.6 raw, stored
    // as 39321.
    VecNormalize(v, VecLength(v));
    EXPECT_EQ(v, (Vec3{F(0.6), F(-0.8), 0}));
    Vec3 zero{F(1.0), 2, 3};
    VecNormalize(zero, 0);  // a zero length is refused, not divided by
    EXPECT_EQ(zero, (Vec3{F(1.0), 2, 3}));
}

TEST_F(Vec3Ops, ProductsShiftEachTermAndQuotientsTruncate) {
    const Vec3 x{FIXED_ONE, 0, 0}, y{0, FIXED_ONE, 0}, z{0, 0, FIXED_ONE};
    EXPECT_EQ(VecCross(x, y), z);
    EXPECT_EQ(VecCross(y, x), (Vec3{0, 0, -FIXED_ONE}));
    EXPECT_EQ(VecCross({F(2.0), F(3.0), F(4.0)}, {F(5.0), F(6.0), F(7.0)}),
              (Vec3{F(-3.0), F(6.0), F(-3.0)}));
    // Shifts round toward minus infinity, as the handheld's arithmetic shifts.
    EXPECT_EQ(VecScale({F(10.0), -1, 3}, F(0.5)), (Vec3{F(5.0), -1, 1}));
    // 60000.0 exceeds the signed 16-bit whole part and comes back as -5536.0.
    EXPECT_EQ(VecScale({F(30000.0), 0, 0}, F(2.0)), (Vec3{F(60000.0 - 65536.0), 0, 0}));  // wraps
    // Division truncates toward zero, unlike the shifts above: -65536 / 3 gives -21845, not
    // -21846.
    EXPECT_EQ(VecDivScalar({F(1.0), F(-1.0), 7}, F(3.0)), (Vec3{21845, -21845, 2}));
    // A zero divisor yields the zero vector, whereas VecNormalize leaves its vector as it was.
    EXPECT_EQ(VecDivScalar({F(1.0), 2, 3}, 0), Vec3{});
}

TEST_F(Vec3Ops, DoubleCrossProduct) {
    const Vec3d c = VecCrossDouble({1.5, 0.0, 0.0}, {0.0, 2.0, 0.0});
    EXPECT_DOUBLE_EQ(c.x, 0.0);
    EXPECT_DOUBLE_EQ(c.y, 0.0);
    EXPECT_DOUBLE_EQ(c.z, 3.0);
}
