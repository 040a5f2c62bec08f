/*
 * Renders single models and checks the result at two points: the faces passed to the fillers,
 * which Drawn() lists after Record(), and the pixels and depth keys left in the target. A case
 * builds a small model, places the object along the view axis and calls RenderModel or Render.
 * Projection, the frustum test and the normal's light are also called directly. The recorder and
 * the target keep their contents between renders, so loops clear Drawn() or call Reset() before
 * the next case. Limits are mostly probed from both sides, often one raw unit apart.
 */
#include "render3d/scene/renderpipeline.h"

#include <gtest/gtest.h>

#include "support/y3dmodel_fixture.h"
#include "render3d/scene/y3dmodelobject.h"
#include "render3d/scene/y3dscene.h"

using namespace render3d;
using namespace render3d_test;

namespace {

class PipelineTest : public ModelRenderTest {
protected:
    // An object whose near, middle and far models are single triangles of the colours 1, 2, 3.
    void MakeLevels(Y3DModelObject &object) {
        // The colour carries the level through the pipeline: level 0 is stored as blue 8, arrives
        // as 1 once reduced to five bits, and DrawnLevel subtracts 1 to get 0 again.
        for (int level = 0; level < 3; ++level)
            object.modelSlot[level] = AddTriangle("level" + std::to_string(level) + ".y3d", {10, 0}, {0, 0}, {0, 10}, 0,
                                                  0xFF000000u | static_cast<uint32_t>(level + 1) << 3);
        object.lodDepth[0] = 100 * FIXED_ONE;
        object.lodDepth[1] = 200 * FIXED_ONE;
        object.lodDepth[2] = 300 * FIXED_ONE;
    }
    // The colour of the only face drawn, 0 for a far dot or nothing.
    int DrawnLevel() {
        // -1 stands for "no face recorded", which the level table uses as its expected value
        // beyond the last depth.
        if (Drawn().empty()) return -1;
        return static_cast<int>(Drawn()[0].colourOrMaterial) - 1;
    }
};

}  // namespace

// The limit is 8192 x 65536 = 0x20000000 in 16.16. It holds for either sign, and one axis beyond
// it is enough: the last case fails on y although its z is only 100.
TEST_F(PipelineTest, RangeIsEightThousandOneHundredNinetyTwoPerAxisInclusive) {
    Record();
    Y3DModelObject object;
    object.modelSlot[0] = AddTriangle("t.y3d", {1, 0}, {0, 0}, {0, 1});
    // The largest depth keeps the near model selected wherever the object stands, so the level of
    // detail plays no part.
    object.lodDepth[0] = 0x7FFFFFFF;
    const int64_t limit = 0x20000000;
    const struct {
        Vec64 position;
        int inRange;
    } cases[] = {
        {{0, 0, limit}, 1},     {{0, 0, limit + 1}, 0}, {{-limit, 0, 0}, 1},
        {{-limit - 1, 0, 0}, 0}, {{0, limit, 0}, 1},     {{0, limit + 1, 100}, 0},
    };
    for (const auto &c : cases) {
        object.position = c.position;
        object.viewCentre = {7, 7, 7};
        RenderModel(object, nullptr, camera);
        EXPECT_EQ(object.inRange, c.inRange) << c.position.x << " " << c.position.y << " " << c.position.z;
        if (!c.inRange) {
            EXPECT_EQ(object.viewCentre, (Vec3{7, 7, 7})) << "out of range keeps the old view centre";
        }
    }
}

// A level's depth still belongs to that level: 100.0 draws model 0, and one raw unit more draws
// model 1. Past 300.0 no face is drawn and a single white pixel takes its place.
TEST_F(PipelineTest, LevelOfDetailByDepthThenTheFarDot) {
    Record();
    Y3DModelObject object;
    MakeLevels(object);
    camera.position = {0, 0, 0};
    const struct {
        Fixed z;
        int level;
    } cases[] = {
        {100 * FIXED_ONE, 0}, {100 * FIXED_ONE + 1, 1}, {200 * FIXED_ONE, 1},
        {200 * FIXED_ONE + 1, 2}, {300 * FIXED_ONE, 2}, {300 * FIXED_ONE + 1, -1},
    };
    for (const auto &c : cases) {
        Drawn().clear();
        Reset();
        object.position = {0, 0, c.z};
        RenderModel(object, nullptr, camera);
        EXPECT_EQ(DrawnLevel(), c.level) << c.z;
        // Recorded faces leave the target black, so white here can come only from the far dot.
        EXPECT_EQ(Pixel(240, 320), c.level < 0 ? 0xFFFF : 0) << "the far dot is white at the centre";
        if (c.level < 0) {
            EXPECT_EQ(Depth(240, 320), static_cast<uint16_t>(DepthKey(c.z)));
        }
    }
}

// The dot is written only where its key is strictly below the stored one. The first render meets
// its own key and leaves the pixel black; raising the stored key by 1 lets the same dot through.
TEST_F(PipelineTest, FarDotIsHiddenByNearerPixelsAndClipped) {
    Y3DModelObject object;
    MakeLevels(object);
    object.position = {0, 0, 400 * FIXED_ONE};
    Depth(240, 320) = static_cast<uint16_t>(DepthKey(400 * FIXED_ONE));  // equal keys lose
    RenderModel(object, nullptr, camera);
    EXPECT_EQ(Pixel(240, 320), 0);
    Depth(240, 320) = static_cast<uint16_t>(DepthKey(400 * FIXED_ONE) + 1);
    RenderModel(object, nullptr, camera);
    EXPECT_EQ(Pixel(240, 320), 0xFFFF);

    // A dot on a clip edge: x1 is exclusive.
    Reset();
    ClipRect = {0, 0, 240, 640};
    RenderModel(object, nullptr, camera);
    EXPECT_EQ(Pixel(240, 320), 0);
}

// The far depth is 300.0, so the switch from four pixels to one lies at 600.0, which already
// counts as the far side. Tests that set renderMode go through Render.
TEST_F(PipelineTest, RenderModeOneDrawsGreyDotsTwoByTwoWithinTwiceTheFarDepth) {
    Y3DModelObject object;
    MakeLevels(object);
    object.renderMode = 1;
    object.position = {0, 0, 600 * FIXED_ONE - 1};
    object.Render(nullptr, &camera);
    const uint16_t grey = Pixel(240, 320);
    // 0x0841 is one step of red and blue and two of green in RGB565, so its multiples are greys.
    // The shade is held only to steps 16 to 31, that is 0x8410 to 0xFFDF.
    EXPECT_EQ(grey % 0x0841, 0);
    EXPECT_GE(grey / 0x0841, 16);
    EXPECT_LE(grey / 0x0841, 31);
    EXPECT_EQ(Pixel(241, 320), grey);
    EXPECT_EQ(Pixel(240, 321), grey);
    EXPECT_EQ(Pixel(241, 321), grey);
    EXPECT_EQ(Pixel(239, 320), 0);

    Reset();
    object.position = {0, 0, 600 * FIXED_ONE};
    object.Render(nullptr, &camera);
    EXPECT_NE(Pixel(240, 320), 0);
    EXPECT_EQ(Pixel(241, 320), 0);
    EXPECT_EQ(Pixel(240, 321), 0);
}

// At 150.0 the middle level is chosen. Its empty slot is not replaced by the near or far model,
// yet the object still counts as in range.
TEST_F(PipelineTest, MissingLevelModelDrawsNothing) {
    Record();
    Y3DModelObject object;
    MakeLevels(object);
    object.modelSlot[1] = NO_MODEL;
    object.position = {0, 0, 150 * FIXED_ONE};
    RenderModel(object, nullptr, camera);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(object.inRange, 1);
    // Without a near model nothing is drawn at all, not even the far dot.
    object.modelSlot[0] = NO_MODEL;
    object.position = {0, 0, 400 * FIXED_ONE};
    RenderModel(object, nullptr, camera);
    EXPECT_EQ(Pixel(240, 320), 0);
}

// One-sided faces need a cross product of at least 6: 5 x 1 is dropped, while 6 x 1 and 3 x 2
// pass. FACE_TWO_SIDED lifts the size and the facing test together, so even an area of zero is
// drawn.
TEST_F(PipelineTest, BackFacesAndTinyFacesAreCulledUnlessTwoSided) {
    Record();
    // With P1 at the origin, P0 = (a, 0) and P2 = (0, b), c = a x b.
    const struct {
        int a, b;
        uint8_t flags;
        bool drawn;
    } cases[] = {
        {5, 1, 0, false}, {6, 1, 0, true}, {3, 2, 0, true}, {-6, 1, 0, false},
        {5, 1, FACE_TWO_SIDED, true}, {-6, 1, FACE_TWO_SIDED, true}, {0, 1, FACE_TWO_SIDED, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        Drawn().clear();
        Y3DModelObject object;
        object.modelSlot[0] = AddTriangle("c" + std::to_string(n++) + ".y3d", {c.a, 0}, {0, 0}, {0, c.b}, c.flags);
        object.lodDepth[0] = 0x7FFFFFFF;
        // At this depth one model unit projects to one pixel, so model corners can be compared
        // with screen offsets directly.
        object.position = {0, 0, UNIT_PIXEL_DEPTH};
        RenderModel(object, nullptr, camera);
        EXPECT_EQ(Drawn().size(), c.drawn ? 1u : 0u) << c.a << " x " << c.b;
        if (!Drawn().empty()) {
            const DrawnFace &f = Drawn()[0];
            EXPECT_EQ(f.v[0].x, 240 + c.a);
            EXPECT_EQ(f.v[0].y, 320);
            EXPECT_EQ(f.v[1].x, 240);
            EXPECT_EQ(f.v[2].y, 320 + c.b);
            EXPECT_EQ(f.v[0].z, UNIT_PIXEL_DEPTH);
            EXPECT_EQ(f.filler, 'f');
        }
    }
}

// The band reaches 320 pixels from the centre on both axes, screen x -80 to 560. A single corner
// beyond it drops the whole face, even though the other two corners are near the centre.
TEST_F(PipelineTest, GuardBandKeepsThreeHundredTwentyPixelsAndDropsTheNext) {
    Record();
    const struct {
        int x, y;
        bool drawn;
    } cases[] = {{320, 0, true}, {321, 0, false}, {-320, 0, true}, {-321, 0, false},
                 {0, 320, true}, {0, 321, false}, {0, -320, true}, {0, -321, false}};
    int n = 0;
    for (const auto &c : cases) {
        Drawn().clear();
        Y3DModelObject object;
        // A two-sided triangle with one corner at (x, y) from the centre.
        object.modelSlot[0] = AddTriangle("g" + std::to_string(n++) + ".y3d", {c.x, c.y}, {0, 0}, {1, 1}, FACE_TWO_SIDED);
        object.lodDepth[0] = 0x7FFFFFFF;
        object.position = {0, 0, UNIT_PIXEL_DEPTH};
        RenderModel(object, nullptr, camera);
        EXPECT_EQ(Drawn().size(), c.drawn ? 1u : 0u) << c.x << ", " << c.y;
        // The mark is set per axis: a corner at y = 321 loses the face but keeps its projected x
        // of 240.
        EXPECT_EQ(ProjectedVertices[0].x, c.x > 320 || c.x < -320 ? PROJECTED_OFF_SCREEN : 240 + c.x);
    }
}

// At z = 512 only z is stored and the old x and y stay in place. From 513 on the divisor q = z >>
// 9 is at least 1, so the division is never by zero. The vertex itself is changed to its view
// position.
TEST_F(PipelineTest, ProjectVertexOnlyProjectsBeyondFiveHundredTwelve) {
    const Mat3 identity = MatIdentity();
    ProjectedVertex out{-5, -6, 0};
    Vec3 v{1000, 2000, 0};
    ProjectVertex(camera, v, out, identity, {0, 0, 512});
    EXPECT_EQ(out.z, 512);
    EXPECT_EQ(out.x, -5);
    EXPECT_EQ(out.y, -6);
    v = {600, -640, 0};
    ProjectVertex(camera, v, out, identity, {0, 0, 1024});  // q = 2: (300, -320) from the centre
    EXPECT_EQ(out.x, 540);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(v, (Vec3{600, -640, 1024}));
    v = {-7, 643, 0};
    ProjectVertex(camera, v, out, identity, {0, 0, 1024});  // (-3, 321): toward zero, then the band
    EXPECT_EQ(out.x, 237);
    EXPECT_EQ(out.y, PROJECTED_OFF_SCREEN);
}

// The quotient is truncated toward zero for either sign, also one unit beside a multiple of
// the divisor where the divisor is as large as a depth allows, and at the band's edges.
TEST_F(PipelineTest, ProjectionTruncatesExactlyForEveryDepth) {
    const Mat3 identity = MatIdentity();
    constexpr int32_t FAR = 0x7FFFFE00;  // q = 0x3FFFFF
    // Q is 4194303. 320 * Q - 1 divided by Q falls short of 320 by less than a millionth, so a
    // quotient that is rounded or slightly inexact would give 320 where 319 is due.
    constexpr int32_t Q = FAR >> 9;
    const struct {
        int32_t x;
        int32_t z;
        int32_t expected;  // offset from the centre, or PROJECTED_OFF_SCREEN
    } cases[] = {
        {320 * Q - 1, FAR, 319},   {320 * Q, FAR, 320},      {321 * Q - 1, FAR, 320},
        {321 * Q, FAR, PROJECTED_OFF_SCREEN}, {-320 * Q - 1, FAR, -320}, {-321 * Q + 1, FAR, -320},
        {-321 * Q, FAR, PROJECTED_OFF_SCREEN}, {-1, FAR, 0},  {Q - 1, FAR, 0}, {1 - Q, FAR, 0},
        {7 * 3 - 1, 3 << 9, 6},   {-(7 * 3 - 1), 3 << 9, -6}, {INT32_MIN, FAR, PROJECTED_OFF_SCREEN},
        {INT32_MAX, 513, PROJECTED_OFF_SCREEN}, {319, 513, 319}, {-320, 1023, -320},
    };
    for (const auto &c : cases) {
        ProjectedVertex out{};
        // The same value goes in as x and y, so one expected offset covers both axes and only the
        // centres 240 and 320 differ.
        Vec3 v{c.x, c.x, 0};
        ProjectVertex(camera, v, out, identity, {0, 0, c.z});
        const int32_t offX = c.expected == PROJECTED_OFF_SCREEN ? PROJECTED_OFF_SCREEN : 240 + c.expected;
        const int32_t offY = c.expected == PROJECTED_OFF_SCREEN ? PROJECTED_OFF_SCREEN : 320 + c.expected;
        EXPECT_EQ(out.x, offX) << c.x << " / " << (c.z >> 9);
        EXPECT_EQ(out.y, offY) << c.x << " / " << (c.z >> 9);
    }
}

// Mode 0 needs z above 512, mode 1 needs at least 1024. A vertex exactly on the limit of mode 0
// already drops the face.
TEST_F(PipelineTest, NearTestDropsFacesWithAVertexAtOrBeforeTheLimit) {
    Record();
    // Vertices at view z = object z + 0; the object sits exactly at the limit or one raw unit beyond.
    const struct {
        int mode;
        Fixed z;
        bool drawn;
    } cases[] = {{0, 512, false}, {0, 513, true}, {1, 1023, false}, {1, 1024, true}};
    const int slot = AddTriangle("near.y3d", {1, 0}, {0, 0}, {0, 1}, FACE_TWO_SIDED);
    for (const auto &c : cases) {
        Drawn().clear();
        Y3DModelObject object;
        object.modelSlot[0] = slot;
        object.lodDepth[0] = 0x7FFFFFFF;
        object.renderMode = c.mode;
        object.position = {0, 0, c.z};
        // The triangle's corners project far off screen at this depth; only the near test is
        // looked at here, so the guard band is widened by shrinking the model.
        object.orientation = MatIdentity();
        // The identity's 65536 shifted by 20 becomes 0, so all corners land on the object's centre
        // with exactly its z. The face then has no area, and FACE_TWO_SIDED is what keeps the size
        // cull from hiding the result.
        for (int &m : object.orientation.m) m >>= 20;
        object.Render(nullptr, &camera);
        EXPECT_EQ(Drawn().size(), c.drawn ? 1u : 0u) << "mode " << c.mode << " z " << c.z;
    }
}

TEST(FrustumTest, SidesAndNearLimit) {
    const Fixed r = 10 * FIXED_ONE;
    const struct {
        Vec3 centre;
        Fixed minimumZ;
        int visible;
    } cases[] = {
        {{0, 0, 0}, -r, 1},
        {{0, 0, -r}, -r, 1},
        {{0, 0, -r - 1}, -r, 0},
        // |x| 0.564 - z 0.264 > r drops: at z = 100.0 the edge lies at x = 64.60 (r 10.0).
        {{64 * FIXED_ONE + FIXED_ONE / 2, 0, 100 * FIXED_ONE}, -r, 1},
        {{-(64 * FIXED_ONE + FIXED_ONE * 7 / 10), 0, 100 * FIXED_ONE}, -r, 0},
        {{0, 64 * FIXED_ONE + FIXED_ONE * 7 / 10, 100 * FIXED_ONE}, -r, 0},
        {{0, 0, -513}, -512, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrustumTest(c.centre, r, c.minimumZ), c.visible) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
}

// The rows follow |nz| x 256 + brightness - 72: for 0.5 at 128 that is 128 + 56 = 184. Results
// outside 0 to 255 become 255, also below zero, so brightness 71 with nz = 0 gives full light. The
// lowest byte of the word stays 0.
TEST(NormalLight, IntensitiesInEveryChannel) {
    const struct {
        Fixed nz;
        int brightness;
        uint32_t intensity;
    } cases[] = {
        {FIXED_ONE, 128, 255}, {-FIXED_ONE, 128, 255}, {0, 128, 56},  {FIXED_ONE / 2, 128, 184},
        {0, 72, 0},            {0, 71, 255},           {0, 200, 128}, {FIXED_ONE - 1, 100, 255},
    };
    for (const auto &c : cases) {
        const uint32_t light = NormalLight({0, 0, c.nz}, c.brightness);
        EXPECT_EQ(light, c.intensity << 24 | c.intensity << 16 | c.intensity << 8) << c.nz << " " << c.brightness;
    }
}

// One smooth face with three different normals and one flat face share a model, so both ways of
// lighting show in a single render. The sideways normal has z = 0 and gets just the base of 56.
TEST_F(PipelineTest, LightingGivesGouraudFacesTheirNormalsLight) {
    Record();
    TestModel m;
    m.vertices = {{8, 0, 0}, {0, 0, 0}, {0, 8, 0}, {8, 8, 0}};
    m.normals = {{0, 0, -65536}, {65536, 0, 0}, {0, 46341, -46341}};
    render3d_fixtures::Y3DBytes::Face smooth;
    smooth.flags = FACE_SMOOTH;
    smooth.normal[0] = 0, smooth.normal[1] = 1, smooth.normal[2] = 2;
    render3d_fixtures::Y3DBytes::Face flat;
    flat.vertex[0] = 3, flat.vertex[1] = 0, flat.vertex[2] = 2;
    flat.normal[0] = 1;
    m.faces = {smooth, flat};
    Y3DModelObject object;
    object.modelSlot[0] = AddModel("lit.y3d", m);
    object.lodDepth[0] = 0x7FFFFFFF;
    object.position = {0, 0, UNIT_PIXEL_DEPTH};
    Y3DScene scene;
    scene.lighting = 1;
    RenderModel(object, &scene, camera);
    ASSERT_EQ(Drawn().size(), 2u);
    auto word = [](uint32_t i) { return i << 24 | i << 16 | i << 8; };
    EXPECT_EQ(Drawn()[0].filler, 'g');
    EXPECT_EQ(Drawn()[0].v[0].light, word(255));
    EXPECT_EQ(Drawn()[0].v[1].light, word(56));
    // 46592 / 256 = 182, plus the base of 56, makes 238.
    EXPECT_EQ(Drawn()[0].v[2].light, word(238));  // n.z = 256 x (-46341 >> 8) = -46592
    for (const RasterVertex &v : Drawn()[1].v) EXPECT_EQ(v.light, word(56)) << "unsmooth faces use their first normal";

    Drawn().clear();
    // Only the scene's switch changes; the smooth face then goes to the plain filler with its own
    // colour.
    scene.lighting = 0;
    RenderModel(object, &scene, camera);
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[0].filler, 'f');
    EXPECT_EQ(Drawn()[0].colourOrMaterial, 0xFFFF);
}

TEST_F(PipelineTest, RenderModeOneSkipsObjectsBehindTheClipPlane) {
    Record();
    Y3DModelObject object;
    object.modelSlot[0] = AddTriangle("plane.y3d", {8, 0}, {0, 0}, {0, 8});  // radius sqrt(32) / 2 ~ 2.83... of the box
    object.lodDepth[0] = 0x7FFFFFFF;
    object.renderMode = 1;
    object.position = {0, 0, UNIT_PIXEL_DEPTH};
    const Fixed radius = GetModel(object.modelSlot[0])->radius;
    // The plane faces +z at distance p: side = z - p, dropped when below -radius / 2.
    camera.clipNormal = {0, 0, FIXED_ONE};
    // Here side is exactly -radius / 2, which still draws. The second render moves the plane on by
    // 256 raw units, so the limit is pinned to that step and not to a single unit.
    camera.clipDistance = UNIT_PIXEL_DEPTH + radius / 2;
    object.Render(nullptr, &camera);
    EXPECT_EQ(Drawn().size(), 1u);
    Drawn().clear();
    camera.clipDistance = UNIT_PIXEL_DEPTH + radius / 2 + 256;
    object.Render(nullptr, &camera);
    EXPECT_TRUE(Drawn().empty());
}

// Runs without Record(), so the fillers really write. The legs of 40 units become 80 pixels, and a
// point is inside while its offsets add up to less than 80: 70 + 5 is, 70 + 70 is not. The face is
// parallel to the screen, hence one depth key for it.
TEST_F(PipelineTest, RealFillersPaintTheFaceWhereItProjects) {
    Y3DModelObject object;
    object.modelSlot[0] = AddTriangle("paint.y3d", {40, 0}, {0, 0}, {0, 40}, 0, 0xFF00FF00);
    object.lodDepth[0] = 0x7FFFFFFF;
    // Half the distance: each unit is two pixels.
    object.position = {0, 0, UNIT_PIXEL_DEPTH / 2};
    RenderModel(object, nullptr, camera);
    const uint16_t green = engine::PackRgb565(0, 255, 0);
    EXPECT_EQ(Pixel(245, 325), green);
    EXPECT_EQ(Pixel(240 + 70, 320 + 5), green);
    EXPECT_EQ(Pixel(240 + 70, 320 + 70), 0) << "beyond the hypotenuse";
    EXPECT_EQ(Pixel(235, 325), 0);
    EXPECT_EQ(Depth(245, 325), static_cast<uint16_t>(DepthKey(UNIT_PIXEL_DEPTH / 2)));
}
