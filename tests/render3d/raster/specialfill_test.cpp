#include "render3d/raster/specialfill.h"

#include <gtest/gtest.h>

#include <set>

#include "support/rasterizer_fixture.h"

using namespace render3d;
using namespace render3d_test;

namespace {

class SpecialFills : public RasterizerTest {
protected:
    void SetUp() override {
        RasterizerTest::SetUp();
        PlasmaPhase = {0, 0, 0};
    }
};

}  // namespace

TEST_F(SpecialFills, SaturatingAdd) {
    struct Case {
        uint16_t s, d, sum;
    };
    const Case cases[] = {
        {0xFFFF, 0x0000, 0xF7DF},  // the lowest red and green bits are lost
        {0x0010, 0x001F, 0x003F},  // blue saturates; its carry stays in the lowest green bit
        {0x0400, 0x0400, 0x0FE0},  // green saturates likewise
        {0x8000, 0x8000, 0xF800},  // red saturates
        {0x0841, 0x0841, 0x0082},  // both lowest bits dropped before the sum
        {0xFFFF, 0xFFFF, 0xFFFF},
        {0x0000, 0x1234, 0x1214},  // even adding nothing drops them
    };
    for (const Case &c : cases) EXPECT_EQ(SaturatingAdd565(c.s, c.d), c.sum) << std::hex << c.s << " + " << c.d;
}

TEST_F(SpecialFills, PlasmaWave) {
    const uint8_t *wave = PlasmaWave();
    EXPECT_EQ(wave[0], 255);
    EXPECT_EQ(wave[64], 128);
    EXPECT_EQ(wave[192], 127);
    for (int i = 125; i <= 131; ++i) EXPECT_EQ(wave[i], 0) << i;
    EXPECT_EQ(wave[132], 1);
}

TEST_F(SpecialFills, PlasmaFirstCellAndItsDither) {
    DrawPlasma(0, 0);
    EXPECT_EQ(PlasmaPhase.p0, 2);
    EXPECT_EQ(PlasmaPhase.p1, 1);
    EXPECT_EQ(PlasmaPhase.p2, -1);
    // R = G = 190, B = 126; t = 0 / 8 on even rows, 12 / 4 on odd rows.
    EXPECT_EQ(Pixel(0, 0), Rgb565(23, 47, 15));
    EXPECT_EQ(Pixel(1, 0), Rgb565(24, 49, 16));
    EXPECT_EQ(Pixel(0, 1), Rgb565(25, 50, 17));
    EXPECT_EQ(Pixel(1, 1), Rgb565(24, 48, 16));
    EXPECT_EQ(Pixel(6, 6), Rgb565(23, 47, 15));
    EXPECT_EQ(Pixel(7, 7), Rgb565(24, 48, 16));
    // The whole target is covered by 60 x 80 cells.
    EXPECT_EQ(std::count(target_.begin(), target_.end(), 0), 0);

    // The phase moves the plasma even with the offsets still.
    DrawPlasma(0, 0);
    EXPECT_EQ(PlasmaPhase.p0, 4);
    const std::vector<uint16_t> second = TargetCopy();
    PlasmaPhase = {2, 1, -1};
    DrawPlasma(0, 0);
    EXPECT_TRUE(TargetCopy() == second);
}

TEST_F(SpecialFills, PlasmaFillsWholeCellsOfTheClipRectangleOnly) {
    // 13 rows: one band; a width of 475 leaves the last 3 columns.
    ClipRect = {0, 3, 475, 16};
    DrawPlasma(5, -9);
    EXPECT_TRUE(Covered(2).empty());
    EXPECT_EQ(Covered(3).size(), 472u);
    EXPECT_EQ(Covered(10).size(), 472u);
    EXPECT_EQ(Covered(10).back(), 471);
    EXPECT_TRUE(Covered(11).empty());
    ClipRect = {0, 0, 480, 7};
    DrawPlasma(0, 0);
    EXPECT_TRUE(Covered(0).empty());
}

TEST_F(SpecialFills, GradientOfEqualCornersIsThatColour) {
    for (uint16_t colour : {uint16_t(0x0000), uint16_t(0xFFFF), uint16_t(0x1234), uint16_t(0x8410)}) {
        DrawGradient4(colour, colour, colour, colour);
        EXPECT_EQ(std::count(target_.begin(), target_.end(), colour), TARGET_PIXELS) << std::hex << colour;
    }
}

TEST_F(SpecialFills, GradientCornersAndDither) {
    // Black top-left, red top-right, blue bottom-left.
    DrawGradient4(0x0000, 0xF800, 0x0000, 0x001F);
    EXPECT_EQ(Pixel(0, 0), 0);
    // Last cell of the first band: red 464 x ((31 << 14) / 480), + 0x2000 at odd columns.
    EXPECT_EQ(Pixel(464, 0), Rgb565(29, 0, 0));
    EXPECT_EQ(Pixel(465, 0), Rgb565(30, 0, 0));
    // First cell of the last band (row 632): blue 632 x ((31 << 14) / 640).
    EXPECT_EQ(Pixel(0, 632), Rgb565(0, 0, 30));
    EXPECT_EQ(Pixel(1, 632), Rgb565(0, 0, 31));
    EXPECT_EQ(Pixel(0, 633), Rgb565(0, 0, 30));
    EXPECT_EQ(Pixel(1, 633), Rgb565(0, 0, 31));
}

TEST_F(SpecialFills, GradientNeedsABandAndACell) {
    ClipRect = {0, 0, 480, 7};
    DrawGradient4(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    ClipRect = {0, 0, 15, 640};
    DrawGradient4(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    ClipRect = {0, 0, 0, 640};
    DrawGradient4(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    EXPECT_EQ(std::count(target_.begin(), target_.end(), 0), TARGET_PIXELS);
    // 13 x 40: one band of two 16 x 8 cells.
    ClipRect = {0, 100, 40, 113};
    DrawGradient4(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    EXPECT_EQ(std::count(target_.begin(), target_.end(), 0xFFFF), 32 * 8);
    EXPECT_EQ(Covered(107).back(), 31);
    EXPECT_TRUE(Covered(108).empty());
}

TEST_F(SpecialFills, BlitAdditiveSkipsZeroAndClipsToTheTarget) {
    const std::vector<uint16_t> image = {0x0841, 0x0000, 0xFFFF, 0x0010,  //
                                         0x0001, 0x0002, 0x0003, 0x0004};
    Pixel(11, 20) = 0x1234;
    Pixel(13, 20) = 0x001F;
    BlitAdditive(image.data(), 10, 20, 4, 2);
    EXPECT_EQ(Pixel(10, 20), 0x0041);
    EXPECT_EQ(Pixel(11, 20), 0x1234);
    EXPECT_EQ(Pixel(12, 20), 0xF7DF);
    EXPECT_EQ(Pixel(13, 20), 0x003F);
    EXPECT_EQ(Pixel(13, 21), 0x0004);

    Reset();
    BlitAdditive(image.data(), 478, -1, 4, 2);  // only the bottom row's first two pixels land
    EXPECT_EQ(Pixel(478, 0), 0x0001);
    EXPECT_EQ(Pixel(479, 0), 0x0002);
    EXPECT_EQ(Pixel(0, 1), 0);
    BlitAdditive(image.data(), -3, 639, 4, 2);
    EXPECT_EQ(Pixel(0, 639), 0x0010);
    BlitAdditive(image.data(), 480, 0, 4, 2);
    BlitAdditive(image.data(), -4, 0, 4, 2);
    BlitAdditive(image.data(), 0, 640, 4, 2);
    EXPECT_EQ(std::count(target_.begin(), target_.end(), 0), TARGET_PIXELS - 3);
}

TEST_F(SpecialFills, GlowAddsTheLevelsMultipleOfTheUnit) {
    // The added colour k x unit lands through the saturating add, which drops the lowest bit
    // of its red and green even over black: 15 x 0x0841 = 0x7BCF shows as 0x73CF.
    struct Case {
        uint32_t level;
        uint16_t added;
    };
    const Case cases[] = {
        {128, 0x73CF},  // k = 15
        {0, 0x31C7},    // k = 7: 0x39C7
        {255, 0x4208},  // k = 8
        {120, 0x738E},  // t = -1, k = 14
        {136, 0x73CF},  // t = 1, k = 15
        {64, 0x52CB},   // k = 11: 0x5ACB
    };
    for (const Case &c : cases) {
        Reset();
        const RasterVertex a = {0, 0, 0, c.level, 0x100000, 0};
        const RasterVertex b = {10, 0, 0, c.level, 0x100000, 0};
        const RasterVertex d = {0, 10, 0, c.level, 0x100000, 0};
        DrawGlowTriangle(a, b, d, 0x0841);
        EXPECT_EQ(Pixel(2, 2), c.added) << c.level;
        EXPECT_EQ(Depth(2, 2), 0x100000 >> 10);
    }
    // Over a colour the sum saturates per channel.
    Reset();
    const RasterVertex a = {0, 0, 0, 128, 0x100000, 0};
    const RasterVertex b = {10, 0, 0, 128, 0x100000, 0};
    const RasterVertex c = {0, 10, 0, 128, 0x100000, 0};
    Pixel(2, 2) = 0x9C13;
    DrawGlowTriangle(a, b, c, 0x0841);
    EXPECT_EQ(Pixel(2, 2), SaturatingAdd565(0x7BCF, 0x9C13));
}

TEST_F(SpecialFills, GlowIsDepthTestedAndSaturates) {
    const RasterVertex a = {0, 0, 0, 128, 0x100000, 0};
    const RasterVertex b = {10, 0, 0, 128, 0x100000, 0};
    const RasterVertex c = {0, 10, 0, 128, 0x100000, 0};
    Depth(3, 3) = 0x100000 >> 10;  // equal key: fails
    Pixel(3, 3) = 0x1111;
    Pixel(4, 3) = 0xFFFF;
    DrawGlowTriangle(a, b, c, 0x0841);
    EXPECT_EQ(Pixel(3, 3), 0x1111);
    EXPECT_EQ(Depth(3, 3), 0x100000 >> 10);
    EXPECT_EQ(Pixel(4, 3), 0xFFFF);
    // Nothing added (unit 0) still writes depth.
    Reset();
    DrawGlowTriangle(a, b, c, 0);
    EXPECT_EQ(std::count(target_.begin(), target_.end(), 0), TARGET_PIXELS);
    EXPECT_EQ(Depth(2, 2), 0x100000 >> 10);
    // Coverage like the texture spans: start truncated, both ends included.
    Reset();
    DrawGlowTriangle(a, b, c, 0x0841);
    EXPECT_EQ(Covered(0).size(), 11u);
    EXPECT_EQ(Covered(9).size(), 2u);
    EXPECT_TRUE(Covered(10).empty());
}
