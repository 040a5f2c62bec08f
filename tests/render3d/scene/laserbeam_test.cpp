#include "render3d/scene/laserbeam.h"

#include <gtest/gtest.h>

#include "support/rasterizer_fixture.h"
#include "render3d/scene/y3dcamera.h"

using namespace render3d;
using namespace render3d_test;

namespace {

class LaserBeamTest : public RasterizerTest {
protected:
    int CoveredPixels() {
        int n = 0;
        for (uint16_t p : target_) n += p != 0;
        return n;
    }
    Y3DCamera camera{0, 640, 0, 480, 1365, 682, 256};
};

}  // namespace

TEST(LaserColour, PackedBytesBecomeTheColourUnit) {
    EXPECT_EQ(LaserColourValue(0x01020300), 3 + (4 << 5) + (1 << 11));
    EXPECT_EQ(LaserColourValue(0xFF000000), (1 << 5) + (255 << 11)) << "green 0 becomes 1";
    EXPECT_EQ(LaserColourValue(0x000000FF), 1 << 5) << "byte 0 is not used";
}

TEST_F(LaserBeamTest, ABeamAcrossTheScreenIsTwoGlowTrianglesOverItsWholeLength) {
    // At z 2.0 one unit is 256 pixels and the half width 1024 / (z / 512) = 4 pixels. 200
    // pixels long: its squared length shifted by 16 no longer fits 32 bits.
    LaserBeam beam({-25600, 0, 0}, {25600, 0, 0}, 0x00100000);
    beam.position = {0, 0, 2 * FIXED_ONE};
    beam.Render(nullptr, &camera);
    for (int x : {141, 200, 240, 300, 339}) {
        EXPECT_NE(Pixel(x, 320), 0) << x;
        EXPECT_EQ(Depth(x, 320), static_cast<uint16_t>(DepthKey(2 * FIXED_ONE))) << x;
    }
    EXPECT_EQ(Pixel(240, 326), 0);
    EXPECT_EQ(Pixel(240, 314), 0);
    EXPECT_EQ(Pixel(120, 320), 0);
    EXPECT_EQ(Pixel(360, 320), 0);
    // Brightest along the middle: 15 units there, fewer towards the edges.
    const uint16_t unit = static_cast<uint16_t>(LaserColourValue(0x00100000));
    const uint16_t middle = Pixel(240, 320), edge = Pixel(240, 323);
    EXPECT_EQ(middle % unit, 0);
    EXPECT_GE(middle / unit, 12);
    EXPECT_LE(middle / unit, 15);
    EXPECT_LT(edge, middle);
    EXPECT_GE(edge / unit, 7);
}

TEST_F(LaserBeamTest, EndsMustStayWithinFourHundredPixelsOfTheOrigin) {
    // At z 2.0 one unit is 256 pixels; the centre is (240, 320).
    const Fixed depth = 2 * FIXED_ONE;
    LaserBeam inside({-10240, 0, 0}, {40960, 0, 0}, 0x00FF0000);  // ends at x 200 and 400
    inside.position = {0, 0, depth};
    inside.Render(nullptr, &camera);
    EXPECT_NE(Pixel(399, 320), 0);
    Reset();
    LaserBeam outside({-10240, 0, 0}, {46080, 0, 0}, 0x00FF0000);  // the second end at x 420
    outside.position = {0, 0, depth};
    outside.Render(nullptr, &camera);
    EXPECT_EQ(CoveredPixels(), 0);
    EXPECT_EQ(ProjectedVertices[1].x, 420);
}

TEST_F(LaserBeamTest, ABeamReachingBehindTheCameraIsCutAtAQuarterUnit) {
    LaserBeam beam({4000, -2000, -FIXED_ONE}, {4000, 2000, FIXED_ONE}, 0x00FF0000);
    beam.Render(nullptr, &camera);
    EXPECT_EQ(ProjectedVertices[0].z, 16384);
    EXPECT_EQ(ProjectedVertices[1].z, FIXED_ONE);
    EXPECT_GT(CoveredPixels(), 0);

    // Both ends before the camera plane: nothing.
    Reset();
    LaserBeam behind({0, 0, -2 * FIXED_ONE}, {0, 0, -FIXED_ONE}, 0x00FF0000);
    behind.Render(nullptr, &camera);
    EXPECT_EQ(CoveredPixels(), 0);
}

TEST_F(LaserBeamTest, FarAndOffAxisBeamsAreNotDrawn) {
    const struct {
        Vec64 position;
    } cases[] = {
        {{0, 0, int64_t{9000} * FIXED_ONE}},  // beyond the render range: the rotation would overflow
        {{0, 0, -513}},                       // behind the camera
        {{6 * FIXED_ONE, 0, 10 * FIXED_ONE}}, // outside the cone: |x| > z / 2 beyond 5.0
        {{0, -6 * FIXED_ONE, 10 * FIXED_ONE}},
    };
    for (const auto &c : cases) {
        Reset();
        LaserBeam beam({0, 0, -FIXED_ONE / 2}, {0, 0, FIXED_ONE / 2}, 0x00FF0000);
        beam.position = c.position;
        ProjectedVertices[0] = {1, 2, 3};
        beam.Render(nullptr, &camera);
        EXPECT_EQ(CoveredPixels(), 0) << c.position.x << " " << c.position.y << " " << c.position.z;
    }
}

TEST_F(LaserBeamTest, ABeamOnOnePixelIsThatPixelDepthTested) {
    LaserBeam beam({0, 0, -FIXED_ONE}, {0, 0, FIXED_ONE}, 0x00000100);
    beam.position = {0, 0, 100 * FIXED_ONE};
    const uint32_t key = DepthKey(99 * FIXED_ONE);
    Depth(240, 320) = static_cast<uint16_t>(key);  // equal keys lose
    beam.Render(nullptr, &camera);
    EXPECT_EQ(CoveredPixels(), 0);
    Depth(240, 320) = static_cast<uint16_t>(key + 1);
    beam.Render(nullptr, &camera);
    EXPECT_EQ(Pixel(240, 320), static_cast<uint16_t>(LaserColourValue(0x00000100) * 31));
    EXPECT_EQ(Depth(240, 320), key);
    EXPECT_EQ(CoveredPixels(), 1);
}
