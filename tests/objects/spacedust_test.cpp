/*
 * Renders dust points through a camera into a pixel buffer owned by the fixture and checks the
 * resulting colours and depths. SetUp points the global RenderTarget at that buffer and clears the
 * shared z-buffer, so each test starts from a black picture. Coordinates are 16.16 fixed point. A
 * test that renders again must first clear both buffers itself.
 */
#include "objects/spacedust.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/raster/zbuffer.h"
#include "render3d/scene/y3dcamera.h"

namespace {

using render3d::TARGET_WIDTH;

class SpaceDustTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        render3d::InitRasterizer();
        pixels.assign(static_cast<size_t>(render3d::TARGET_PIXELS), 0);
        render3d::RenderTarget = pixels.data();
        render3d::ClearZBuffer();
    }
    // The global must not keep pointing at pixels, which is destroyed with the fixture.
    void TearDown() override { render3d::RenderTarget = nullptr; }
    uint16_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y * TARGET_WIDTH + x)]; }
    int Lit() const {
        int n = 0;
        for (uint16_t p : pixels) n += p != 0;
        return n;
    }

    std::vector<uint16_t> pixels;
    render3d::Y3DCamera camera{0, 640, 0, 480, 0, 0, 0};
};

TEST_F(SpaceDustTest, MadeOf300PointsInAnEightUnitCube) {
    engine::SeedRand(5);
    world::SpaceDust dust;
    ASSERT_EQ(dust.points.size(), 300u);
    for (const render3d::Vec3 &p : dust.points)
        for (int32_t c : {p.x, p.y, p.z}) {
            EXPECT_GE(c, 0);
            // 524288 is 8 << 16, the cube's edge, itself excluded.
            EXPECT_LT(c, 524288);
        }
    world::HyperspaceStars stars;
    EXPECT_EQ(stars.points.size(), 1300u);
}

TEST_F(SpaceDustTest, APointIsATwoByTwoGreySquareBehindNearerPixels) {
    world::SpaceDust dust;
    dust.points = {{0, 0, 2 << 16}};  // straight ahead, 2.0 units
    const int cx = camera.centreX, cy = camera.centreY;
    // 100 is less than the point's depth of 128, so this pixel must stay black.
    render3d::ZBuffer[cy * TARGET_WIDTH + cx + 1] = 100;  // a nearer surface at one of the four
    dust.Render(nullptr, &camera);
    // 2113 is 0x0841: one step of red and blue, two of green in RGB565, so the grey has fields 23,
    // 46, 23.
    const uint16_t grey = 23 * 2113;  // 31 - (2.0 >> 14)
    EXPECT_EQ(Pixel(cx, cy), grey);
    EXPECT_EQ(Pixel(cx + 1, cy), 0);
    EXPECT_EQ(Pixel(cx, cy + 1), grey);
    EXPECT_EQ(Pixel(cx + 1, cy + 1), grey);
    EXPECT_EQ(Lit(), 3);
    EXPECT_EQ(render3d::ZBuffer[cy * TARGET_WIDTH + cx], 128);  // the point's depth, 2.0 >> 10

    // 7.0 ahead wraps to 1.0 behind: not drawn.
    pixels.assign(pixels.size(), 0);
    render3d::ClearZBuffer();
    dust.points = {{0, 0, 7 << 16}};
    dust.Render(nullptr, &camera);
    EXPECT_EQ(Lit(), 0);
}

TEST_F(SpaceDustTest, FlyingFourUnitsBringsThePatternBack) {
    engine::SeedRand(99);
    world::SpaceDust dust;
    dust.Render(nullptr, &camera);
    const std::vector<uint16_t> start = pixels;
    // A blank starting picture would make the comparisons below pass without proving anything.
    EXPECT_GT(Lit(), 12);  // some of the 300 points are in view
    // The moves are 4, -4 and 12 units, whole multiples of the repeat distance, in either
    // direction.
    for (const render3d::Vec64 &move : {render3d::Vec64{4LL << 16, 0, 0}, render3d::Vec64{0, -(4LL << 16), 0},
                                        render3d::Vec64{0, 0, 12LL << 16}}) {
        pixels.assign(pixels.size(), 0);
        render3d::ClearZBuffer();
        camera.position = move;
        dust.Render(nullptr, &camera);
        EXPECT_EQ(pixels, start);
    }
    pixels.assign(pixels.size(), 0);
    render3d::ClearZBuffer();
    // The position is set, not added to, so this is one unit from the start.
    camera.position = {1LL << 16, 0, 0};
    dust.Render(nullptr, &camera);
    EXPECT_NE(pixels, start);
}

}  // namespace
