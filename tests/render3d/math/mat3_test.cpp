/*
 * Runs the 3x3 matrix routines on 16.16 vectors and on matrices whose 1.0 is 2^30, comparing raw
 * integers. Rotations read the sine table, so the fixture fills the tables before each test builds
 * one. Quarter turns and table entries allow exact comparisons; products at other angles get a
 * small tolerance, because each route drops low bits at different steps.
 */
#include "render3d/math/mat3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render3d/math/mathtables.h"

using namespace render3d;

namespace {

class Mat3Ops : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

// v is taken by value because MulMatrixVector overwrites its vector; callers can then use the same
// input for both routes.
Vec3 Apply(const Mat3 &m, Vec3 v) {
    MulMatrixVector(v, m);
    return v;
}

void ExpectNear(const Vec3 &got, const Vec3 &want, int tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace

TEST_F(Mat3Ops, RotationsHaveTheStatedLayouts) {
    // The cosine is the sine a quarter turn further on: 300 + 1024 = 1324.
    const int32_t s = SinTable[300], c = SinTable[1324];
    EXPECT_EQ(MatRotX(300), (Mat3{{MAT_ONE, 0, 0, 0, c, s, 0, -s, c}}));
    EXPECT_EQ(MatRotY(300), (Mat3{{c, 0, s, 0, MAT_ONE, 0, -s, 0, c}}));
    EXPECT_EQ(MatRotZ(300), (Mat3{{c, -s, 0, s, c, 0, 0, 0, MAT_ONE}}));
    EXPECT_EQ(MatRotZ(300 + 4096), MatRotZ(300));
    EXPECT_EQ(MatRotX(0), MatIdentity());
    // A quarter turn about x takes y to -z and z to y.
    EXPECT_EQ(Apply(MatRotX(1024), {0, FIXED_ONE, 0}), (Vec3{0, 0, -FIXED_ONE}));
    EXPECT_EQ(Apply(MatRotX(1024), {0, 0, FIXED_ONE}), (Vec3{0, FIXED_ONE, 0}));
}

TEST_F(Mat3Ops, MultiplyAppliesTheFirstArgumentFirst) {
    const Mat3 m = MatMul(MatRotX(1024), MatRotZ(1024));
    // X first: z becomes y; then Z: y becomes -x. (Z first would leave z, then X make it y.)
    EXPECT_EQ(Apply(m, {0, 0, FIXED_ONE}), (Vec3{-FIXED_ONE, 0, 0}));
    for (Angle a : {0, 17, 700, 2048, 3999}) {
        const Vec3 v{F(1.5), F(-2.25), F(0.75)};
        // Both routes turn about y, then x, but round in a different order, hence 4 raw units of
        // slack.
        ExpectNear(Apply(MatMul(MatRotY(a), MatRotX(a)), v), Apply(MatRotX(a), Apply(MatRotY(a), v)), 4);
    }
    EXPECT_EQ(MatMul(MatIdentity(), MatRotY(77)), MatRotY(77));
}

TEST_F(Mat3Ops, TransposeUndoesARotation) {
    const Mat3 m = MatMul(MatMul(MatRotX(123), MatRotY(2345)), MatRotZ(3456));
    Mat3 t = m;
    MatTransposeInPlace(t);
    EXPECT_EQ(t, MatTranspose(m));
    EXPECT_EQ(t.m[1], m.m[3]);
    const Vec3 v{F(10.0), F(-20.0), F(30.0)};
    Vec3 back = Apply(m, v);
    MulTransposeMatrixVector(back, m);
    ExpectNear(back, v, 16);
    // The lengths come from table square roots, so they may differ by 1 part in 500.
    EXPECT_NEAR(VecLength(Apply(m, v)), VecLength(v), VecLength(v) / 500);
}

TEST_F(Mat3Ops, RowsAndColumnsInFixed) {
    const Mat3 m = MatRotZ(1024);  // [0, -1, 0; 1, 0, 0; 0, 0, 1]
    EXPECT_EQ(MatRow(m, 0), (Vec3{0, -FIXED_ONE, 0}));
    EXPECT_EQ(MatColumn(m, 0), (Vec3{0, FIXED_ONE, 0}));
    EXPECT_EQ(MatColumn(m, 2), (Vec3{0, 0, FIXED_ONE}));
    EXPECT_EQ(MatrixFromRows(MatRow(m, 0), MatRow(m, 1), MatRow(m, 2)), m);
    // Going from 16 to 30 fraction bits multiplies by 2^14: 0.5 is 32768 raw and becomes 2^29.
    const Mat3 r = MatrixFromRows({F(0.5), F(-0.25), 0}, {}, {0, 0, -FIXED_ONE});
    EXPECT_EQ(r.m[0], MAT_ONE / 2);
    EXPECT_EQ(r.m[1], -MAT_ONE / 4);
    EXPECT_EQ(r.m[8], -MAT_ONE);
}

TEST_F(Mat3Ops, NormalProductKeepsEightBitsOfEach) {
    Vec3 n{F(0.6), F(-0.8), 0};
    // Raw 39321 becomes 153 x 256 = 39168, and -52428 becomes -205 x 256 = -52480, as the shift
    // rounds down.
    MulMatrixNormal(n, MatIdentity());
    // (2^30 >> 22) x (v >> 8): the low 8 bits of each component are dropped.
    EXPECT_EQ(n, (Vec3{(F(0.6) >> 8) << 8, (F(-0.8) >> 8) << 8, 0}));
    Vec3 turned{0, 0, FIXED_ONE};
    MulMatrixNormal(turned, MatRotX(1024));
    EXPECT_EQ(turned, (Vec3{0, FIXED_ONE, 0}));
}
