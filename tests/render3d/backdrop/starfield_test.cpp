#include "render3d/backdrop/starfield.h"

#include <gtest/gtest.h>

#include "render3d/math/mathtables.h"
#include "support/rasterizer_fixture.h"

using namespace render3d;
using namespace render3d_test;

namespace {

class StarFieldTest : public RasterizerTest {
protected:
    void SetUp() override {
        RasterizerTest::SetUp();
        InitMathTables();
    }
};

}  // namespace

TEST(StarDirections, FromAnglesAndSeed) {
    InitMathTables();
    EXPECT_EQ(DirectionFromAngles(0, 1024), (Vec3{FIXED_ONE, 0, 0}));
    EXPECT_EQ(DirectionFromAngles(1024, 1024), (Vec3{0, 0, FIXED_ONE}));
    EXPECT_EQ(DirectionFromAngles(0, 0), (Vec3{0, -FIXED_ONE, 0}));
    EXPECT_EQ(DirectionFromAngles(0, 2048), (Vec3{0, FIXED_ONE, 0}));

    // Seed 1234: the generator's first numbers, each / 16, are the first star's angles.
    uint32_t s = 1234;
    s = s * 214013 + 2531011;
    const int r1 = (s >> 16) & 0x7FFF;
    s = s * 214013 + 2531011;
    const int r2 = (s >> 16) & 0x7FFF;
    const std::vector<Vec3> stars = GenerateStars(1234, 500);
    ASSERT_EQ(stars.size(), 500u);
    EXPECT_EQ(stars[0], DirectionFromAngles(r1 / 16, r2 / 16));
    EXPECT_EQ(GenerateStars(1234, 500), stars) << "the same seed gives the same sky";
    EXPECT_NE(GenerateStars(1235, 500), stars);
    for (const Vec3 &star : stars) EXPECT_GE(star.z, 0);
    EXPECT_TRUE(GenerateStars(1, 0).empty());
    EXPECT_TRUE(GenerateStars(1, -3).empty());
}

TEST_F(StarFieldTest, ShapesByIndexAndPlacement) {
    // Five stars straight ahead, each one drawn at its own place through its own view.
    const std::vector<Vec3> ahead(5, Vec3{0, 0, FIXED_ONE});
    DrawStars({ahead[0]}, MatIdentity(), 100, 100);
    EXPECT_EQ(Picture(99, 99, 105, 105), "......\n"
                                         "..##..\n"
                                         ".####.\n"
                                         ".####.\n"
                                         "..##..\n"
                                         "......\n");
    Reset();
    DrawStars(ahead, MatIdentity(), 100, 100);
    // Star 0's disc, with stars 2 and 3's squares inside it: the shapes overlap at one spot.
    EXPECT_NE(Pixel(101, 100), 0);
    Reset();
    std::vector<Vec3> spread = {{-20000, 0, FIXED_ONE}, {-10000, 0, FIXED_ONE}, {0, 0, FIXED_ONE},
                                {10000, 0, FIXED_ONE}, {20000, 0, FIXED_ONE}};
    DrawStars(spread, MatIdentity(), 240, 320);
    auto px = [](Fixed x) { return 240 + ((x * 302) >> 15); };
    // Discs (stars 0, 1, 4) leave their top-left pixel empty; squares (2, 3) fill it.
    EXPECT_EQ(Pixel(px(-20000), 320), 0);
    EXPECT_NE(Pixel(px(-20000) + 1, 320), 0);
    EXPECT_EQ(Pixel(px(-10000), 320), 0);
    EXPECT_NE(Pixel(px(0), 320), 0);
    EXPECT_EQ(Pixel(px(0) + 2, 320), 0);
    EXPECT_NE(Pixel(px(10000), 320), 0);
    EXPECT_EQ(Pixel(px(20000), 320), 0);
    EXPECT_NE(Pixel(px(20000) + 3, 321), 0);
}

TEST_F(StarFieldTest, EdgesMirroringColoursAndClip) {
    // Raw 26040 is 239 pixels right of the centre; 26041 is skipped.
    DrawStars({{26040, 0, FIXED_ONE}}, MatIdentity(), 240, 320);
    EXPECT_NE(Pixel(240 + 239, 321), 0);
    Reset();
    DrawStars({{26041, 0, FIXED_ONE}, {0, -26041, FIXED_ONE}}, MatIdentity(), 240, 320);
    for (uint16_t p : target_) ASSERT_EQ(p, 0);

    // Straight behind is drawn at the centre too; off-centre behind is mirrored.
    DrawStars({{0, 0, -FIXED_ONE}}, MatIdentity(), 240, 320);
    EXPECT_NE(Pixel(241, 320), 0);
    Reset();
    DrawStars({{10000, 5000, -FIXED_ONE}}, MatIdentity(), 240, 320);
    EXPECT_NE(Pixel(240 - 92 + 1, 320 - 46), 0);  // (10000 x -302) >> 15 = -93 (rounded down)

    // Every frame the same greys, from the generator restarted at 4567.
    Reset();
    const std::vector<Vec3> stars = {{0, 0, FIXED_ONE}, {-20000, -20000, FIXED_ONE}};
    DrawStars(stars, MatIdentity(), 240, 320);
    uint32_t g = 4567;
    g = g * 214013 + 2531011;
    EXPECT_EQ(Pixel(241, 320), static_cast<uint16_t>((((g >> 26) & 15) + 15) * 0x0841));
    g = g * 214013 + 2531011;
    const int x1 = 240 + ((-20000 * 302) >> 15), y1 = 320 + ((-20000 * 302) >> 15);
    EXPECT_EQ(Pixel(x1 + 1, y1), static_cast<uint16_t>((((g >> 26) & 15) + 15) * 0x0841));
    const uint16_t first = Pixel(241, 320);
    DrawStars(stars, MatIdentity(), 240, 320);
    EXPECT_EQ(Pixel(241, 320), first);

    // Nothing outside the clip rectangle, and no depth.
    Reset();
    ClipRect = {0, 0, 480, 321};
    DrawStars({{0, 0, FIXED_ONE}}, MatIdentity(), 240, 320);
    EXPECT_NE(Pixel(241, 320), 0);
    EXPECT_EQ(Pixel(241, 321), 0);
    EXPECT_EQ(Depth(241, 320), DEPTH_CLEAR);
}
