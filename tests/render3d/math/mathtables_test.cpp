/*
 * Checks the lookup tables entry by entry against known values or a separate calculation. The
 * MathTables tests depend on InitMathTables having run, which the fixture does before each one;
 * the StaticMathTables tests read their tables without that call. Most expected values are
 * truncated, so a table that rounded to nearest would fail.
 */
#include "render3d/math/mathtables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

using namespace render3d;

namespace {

class MathTables : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

uint64_t IntegerSqrt(uint64_t n) {
    // The double root is only a first guess and may be off by one; the two loops settle it so that
    // r * r <= n < (r + 1) * (r + 1).
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

}  // namespace

TEST_F(MathTables, SineHasItsExactQuartersAndTruncatedEntries) {
    EXPECT_EQ(SinTable[0], 0);
    EXPECT_EQ(SinTable[1024], 0x40000000);
    EXPECT_EQ(SinTable[2048], 0);  // sin(pi) in doubles is 1.2e-16: truncated to 0
    EXPECT_EQ(SinTable[3072], -0x40000000);
    EXPECT_EQ(SinTable[512], 759250124);  // 2^29 x sqrt(2) = 759250124.99
    EXPECT_EQ(SinTable[1], 1647098);
    EXPECT_EQ(CosOf(0), 0x40000000);
    // Angles wrap in both directions: 5120 reads entry 1024, and the cosine of -1024 is the sine
    // of 0.
    EXPECT_EQ(SinOf(4096 + 1024), 0x40000000);
    EXPECT_EQ(CosOf(-1024), 0);
}

TEST_F(MathTables, SquareRootTableIsTheFloorOf1024TimesTheRoot) {
    // Cross-checked against an exact integer root: 1024 sqrt(i) = sqrt(2^20 i).
    for (uint64_t i = 0; i < 4096; ++i)
        ASSERT_EQ(static_cast<uint64_t>(SqrtTable[i]), IntegerSqrt(i << 20)) << i;
}

TEST_F(MathTables, ArcCosineTableInWideAngles) {
    EXPECT_EQ(AcosTable[0], 0x4000000);     // a quarter turn
    EXPECT_EQ(AcosTable[512], 44739242);    // a sixth of 2^28, truncated
    // Index i means a cosine of i / 1024, so the last entry lies just short of 1.0 and its angle
    // is not yet 0.
    EXPECT_EQ(AcosTable[1023], 1888253);
    for (int i = 1; i < 1024; ++i) ASSERT_LT(AcosTable[i], AcosTable[i - 1]) << i;
}

TEST_F(MathTables, CurveTableIsClampedAtTheTop) {
    EXPECT_EQ(CurveTable[0], 65);
    EXPECT_EQ(CurveTable[128], 156);
    EXPECT_EQ(CurveTable[255], 255);  // 256 before the clamp
}

TEST_F(MathTables, RefillingGivesTheSameTables) {
    const auto sine = SinTable;
    const auto roots = SqrtTable;
    InitMathTables();
    EXPECT_EQ(sine, SinTable);
    EXPECT_EQ(roots, SqrtTable);
}

TEST(StaticMathTables, FastRootsAreTheFloorAtTheHalfSteps) {
    EXPECT_EQ(SqrtFastTable[0], 181);
    EXPECT_EQ(SqrtFastTable[1], 313);
    EXPECT_EQ(SqrtFastTable[2], 404);
    EXPECT_EQ(SqrtFastTable[4095], 16382);
    for (uint64_t i = 0; i < 4096; ++i) {
        // For i = 0, r is 181: 2 x 181^2 = 65522 fits under 65536, while 2 x 182^2 = 66248 does
        // not.
        const uint64_t r = SqrtFastTable[i];
        // r <= 256 sqrt(i + 0.5) < r + 1, squared and doubled into integers.
        ASSERT_LE(2 * r * r, 65536 * (2 * i + 1)) << i;
        ASSERT_GT(2 * (r + 1) * (r + 1), 65536 * (2 * i + 1)) << i;
    }
}

TEST(StaticMathTables, WholeDegreeArcCosinesKeepTheStoredOffByOnes) {
    EXPECT_EQ(AcosDegreesTable[0], 179);
    EXPECT_EQ(AcosDegreesTable[250], 119);
    EXPECT_EQ(AcosDegreesTable[500], 89);
    EXPECT_EQ(AcosDegreesTable[750], 59);
    EXPECT_EQ(AcosDegreesTable[1000], 0);
    for (int i = 0; i <= 1000; ++i) {
        // These five cosines give whole degrees (180, 120, 90, 60 and 0), where four stored
        // entries are one lower than the exact angle; they are checked above, and the floor
        // applies to the rest.
        if (i % 250 == 0) continue;
        const double degrees = std::acos((i - 500) / 500.0) * 180.0 / std::numbers::pi;
        ASSERT_EQ(AcosDegreesTable[i], static_cast<int>(std::floor(degrees))) << i;
    }
}
