// The radar on a small surface: where a marker lands for its direction, the order and colour
// of objects behind the viewer, marker sizes by distance and radius, the target's blink, the
// marker shapes, and that nothing is drawn outside the frame sprite or the clip.

#include "frontend/battle/hud/radarelement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"

namespace {

using namespace frontend;

constexpr int SURFACE_W = 120, SURFACE_H = 120;
constexpr uint16_t PAPER = 0x0001;

render3d::Fixed Fx(double v) { return static_cast<render3d::Fixed>(std::lround(v * 65536.0)); }

// An object the radar sees at a view-space place (whole units).
world::KXObject *AddMarked(world::KXScene &scene, double x, double y, double z, uint16_t colour, double radius = 1.0) {
    auto *o = new world::KXObject();
    o->RadarColor = colour;
    o->inRange = 1;
    o->viewCentre = {Fx(x), Fx(y), Fx(z)};
    o->radius = Fx(radius);
    o->Hull = o->MaxHull = 10;
    scene.AddObject(o);
    return o;
}

// The player: no marker of its own, aiming at whatever the test says.
struct AimingPlayer : world::KXObject {
    world::KXObject *aim = nullptr;
    AimingPlayer() { RadarColor = 0; }
    world::KXObject *CurrentTarget() const override { return aim; }
};

struct RadarRig {
    world::KXScene scene;
    render3d::Y3DCamera camera{0, SURFACE_H, 0, SURFACE_W, 1365, 682, 256};
    engine::SpriteAnimation frame;  // a 100 x 100 frame at (10, 10): rx = ry = 45
    RadarElement radar{&scene, &camera};
    std::vector<uint16_t> pixels = std::vector<uint16_t>(SURFACE_W * SURFACE_H, PAPER);

    RadarRig() {
        render3d::InitMathTables();
        camera.clearColour = 0;
        frame.x = frame.y = 10;
        frame.w = frame.h = 100;
        radar.SetFrameSprite(&frame);
    }
    void Draw(engine::Rect clip = {0, 0, SURFACE_W, SURFACE_H}) {
        engine::SurfaceDesc d;
        d.yPitch = SURFACE_W * 2;
        d.pixels = reinterpret_cast<uint8_t *>(pixels.data());
        d.clip = clip;
        radar.PrepareDraw();
        radar.Draw(d);
    }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * SURFACE_W + x]; }
    int Painted() const {
        int n = 0;
        for (uint16_t p : pixels) n += p != PAPER;
        return n;
    }
};

TEST(RadarTest, DirectionPlacesTheMarkerInTheDisc) {
    struct Case {
        const char *what;
        double x, y, z;
        int left, top;  // the marker's top-left corner
    };
    // centre (60, 60); 90 degrees off lands at 45 = 90 % of the half width
    const Case cases[] = {
        {"straight ahead", 0, 0, 10, 60, 60},
        {"90 degrees right", 10, 0, 0, 105, 60},
        {"90 degrees left", -10, 0, 0, 15, 60},
        {"straight down", 0, 10, 0, 60, 105},
        {"45 degrees right", 10, 0, 10, 60 + 31, 60},  // 45 * 0.7071
    };
    for (const Case &c : cases) {
        RadarRig rig;
        AddMarked(rig.scene, c.x, c.y, c.z, 0xFFFF, 0.0);  // size 5 near the viewer
        rig.Draw();
        // a size-5 diamond: its widest row (row 2) spans the whole corner-to-corner width
        EXPECT_EQ(rig.At(c.left, c.top + 2), 0xFFFF) << c.what;
        EXPECT_EQ(rig.At(c.left + 2, c.top), 0xFFFF) << c.what;
        EXPECT_EQ(rig.At(c.left, c.top), PAPER) << c.what;
        EXPECT_EQ(rig.Painted(), 13) << c.what;
    }
}

TEST(RadarTest, HalfWidthIsNinetyPercentOfTheFrame) {
    RadarRig rig;
    rig.frame.w = 60;  // rx = 27, centre x = 10 + 30
    AddMarked(rig.scene, 10, 0, 0, 0xFFFF, 0.0);
    rig.Draw();
    EXPECT_EQ(rig.At(40 + 27, 60 + 2), 0xFFFF);
    EXPECT_EQ(rig.At(40 + 27 - 1, 60 + 2), PAPER);
}

TEST(RadarTest, BehindIsDarkerAndDrawnFirst) {
    RadarRig rig;
    // the same direction on the screen, one in front, one behind: the front one covers it
    AddMarked(rig.scene, 4, 0, 3, 0xFFFF, 0.0);
    world::KXObject *behind = AddMarked(rig.scene, 4, 0, -3, 0xF81F, 0.0);
    const std::vector<RadarMarker> markers = CollectRadarMarkers(rig.scene, nullptr, 0, 60, 60, 45, 45, 0);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].colour, (0xF81F >> 1) & 0x7BEF);  // behind, first
    EXPECT_EQ(markers[1].colour, 0xFFFF);
    EXPECT_EQ(markers[0].x, markers[1].x);
    EXPECT_EQ(markers[0].y, markers[1].y);
    rig.Draw();
    EXPECT_EQ(rig.At(markers[1].x + 2, markers[1].y + 2), 0xFFFF);
    (void)behind;
}

TEST(RadarTest, FartherMarkersComeFirstAndShrink) {
    struct Case {
        double distance, radius;
        int size;  // 0: not drawn
    };
    // size = min(5, 2 radius + 5 - distance in units of 1000/64)
    const Case cases[] = {
        {10, 0, 5},  {15.6, 0, 5}, {15.7, 0, 4}, {47, 0, 2}, {63, 0, 1},
        {78.2, 0, 0}, {78.2, 1, 2}, {78.2, 10, 5}, {1000, 0, 0},
    };
    for (const Case &c : cases) {
        RadarRig rig;
        AddMarked(rig.scene, 0, 0, c.distance, 0xFFFF, c.radius);
        const std::vector<RadarMarker> markers = CollectRadarMarkers(rig.scene, nullptr, 0, 60, 60, 45, 45, 0);
        if (c.size == 0) {
            EXPECT_TRUE(markers.empty()) << c.distance << " " << c.radius;
        } else {
            ASSERT_EQ(markers.size(), 1u) << c.distance;
            EXPECT_EQ(markers[0].size, c.size) << c.distance << " " << c.radius;
        }
    }
    // three in front at different distances: farthest first
    RadarRig rig;
    AddMarked(rig.scene, 0, 0, 5, 0x0001 * 5);
    AddMarked(rig.scene, 0, 0, 20, 0x0001 * 20);
    AddMarked(rig.scene, 0, 0, 10, 0x0001 * 10);
    const std::vector<RadarMarker> markers = CollectRadarMarkers(rig.scene, nullptr, 0, 60, 60, 45, 45, 0);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].colour, 20);
    EXPECT_EQ(markers[1].colour, 10);
    EXPECT_EQ(markers[2].colour, 5);
}

TEST(RadarTest, ObjectsWithoutMarkerOrInTheClearColourAreLeftOut) {
    RadarRig rig;
    rig.camera.clearColour = 0x1234;
    AddMarked(rig.scene, 0, 0, 5, 0x1234);              // the clear colour
    world::KXObject *dead = AddMarked(rig.scene, 0, 0, 5, 0xFFFF);
    dead->exploding = 1;                                 // no marker while exploding
    world::KXObject *away = AddMarked(rig.scene, 0, 0, 5, 0xFFFF);
    away->inRange = 0;                                   // not seen at the last render
    rig.Draw();
    EXPECT_EQ(rig.Painted(), 0);
}

TEST(RadarTest, TargetBlinksEightFramesNormalEightDimmed) {
    RadarRig rig;
    auto *player = new AimingPlayer();
    rig.scene.AddObject(player);
    rig.scene.player = player;
    player->aim = AddMarked(rig.scene, 0, 0, 5, 0xFFFF, 0.0);
    AddMarked(rig.scene, -10, 0, 0, 0xFFFF, 0.0);  // not the target: never blinks
    RadarElement::ResetFrameCounter();
    std::vector<uint16_t> seen, other;
    for (int frame = 1; frame <= 32; ++frame) {
        rig.Draw();
        seen.push_back(rig.At(62, 62));
        other.push_back(rig.At(17, 62));
    }
    for (int i = 0; i < 32; ++i) {
        const int counter = i + 1;
        const uint16_t expected = (counter / 8) % 2 ? uint16_t((0xFFFF & 0xF7DF) >> 1) : uint16_t(0xFFFF);
        EXPECT_EQ(seen[static_cast<size_t>(i)], expected) << "frame " << counter;
        EXPECT_EQ(other[static_cast<size_t>(i)], 0xFFFF);
    }
}

TEST(RadarTest, DiamondShapes) {
    // rows of each size, '#' drawn
    const std::vector<std::vector<const char *>> shapes = {
        {"#"},
        {"##", "##"},
        {".#.", "###", ".#."},
        {".##.", "####", "####", ".##."},
        {"..#..", ".###.", "#####", ".###.", "..#.."},
    };
    for (int size = 1; size <= 5; ++size) {
        std::vector<uint16_t> px(8 * 8, 0);
        DrawRadarDiamond(px.data(), 8, {0, 0, 8, 8}, 1, 2, 0x07E0, size);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int r = y - 2, c = x - 1;
                const bool want = r >= 0 && r < size && c >= 0 && c < size &&
                                  shapes[static_cast<size_t>(size - 1)][static_cast<size_t>(r)][c] == '#';
                EXPECT_EQ(px[static_cast<size_t>(y) * 8 + x], want ? 0x07E0 : 0) << size << " at " << x << "," << y;
            }
    }
    std::vector<uint16_t> px(8 * 8, 0);
    DrawRadarDiamond(px.data(), 8, {0, 0, 8, 8}, 1, 1, 0xFFFF, 0);
    DrawRadarDiamond(px.data(), 8, {0, 0, 8, 8}, 1, 1, 0xFFFF, 6);
    for (uint16_t p : px) EXPECT_EQ(p, 0);
}

TEST(RadarTest, NothingOutsideTheFrameOrTheClip) {
    struct Case {
        const char *what;
        engine::Rect frame;  // the frame sprite's rectangle
        engine::Rect clip;
    };
    const Case cases[] = {
        {"frame inside the surface", {10, 10, 110, 110}, {0, 0, SURFACE_W, SURFACE_H}},
        {"small frame", {40, 40, 70, 70}, {0, 0, SURFACE_W, SURFACE_H}},
        {"clip cuts the frame", {10, 10, 110, 110}, {30, 0, 80, 50}},
        {"frame at the surface edge", {-20, -20, 60, 60}, {0, 0, SURFACE_W, SURFACE_H}},
    };
    for (const Case &c : cases) {
        RadarRig rig;
        rig.frame.x = c.frame.left;
        rig.frame.y = c.frame.top;
        rig.frame.w = c.frame.Width();
        rig.frame.h = c.frame.Height();
        // markers all round the disc, with some reaching past its edge
        for (int a = 0; a < 360; a += 15) {
            const double r = a * 3.14159265 / 180;
            AddMarked(rig.scene, 10 * std::cos(r), 10 * std::sin(r), 0.3, 0xFFFF, 3.0);
            AddMarked(rig.scene, 5 * std::cos(r), 5 * std::sin(r), 8, 0xFFFF, 3.0);
        }
        rig.Draw(c.clip);
        int inside = 0;
        for (int y = 0; y < SURFACE_H; ++y)
            for (int x = 0; x < SURFACE_W; ++x) {
                if (rig.At(x, y) == PAPER) continue;
                const bool in = x >= std::max(c.frame.left, c.clip.left) && x < std::min(c.frame.right, c.clip.right) &&
                                y >= std::max(c.frame.top, c.clip.top) && y < std::min(c.frame.bottom, c.clip.bottom);
                EXPECT_TRUE(in) << c.what << " at " << x << "," << y;
                inside += in;
            }
        EXPECT_GT(inside, 0) << c.what;
    }
}

TEST(RadarTest, NoFrameOrHiddenDrawsNothingAndStackSeesTheFrame) {
    RadarRig rig;
    AddMarked(rig.scene, 0, 0, 5, 0xFFFF, 0.0);
    rig.radar.visible = 0;
    rig.Draw();
    rig.radar.visible = 1;
    rig.radar.SetFrameSprite(nullptr);
    rig.Draw();
    EXPECT_EQ(rig.Painted(), 0);

    // in a stack, every frame reports the frame's rectangle (the markers move each frame)
    engine::LayerStack stack;
    stack.SetSize(SURFACE_W, SURFACE_H);
    ASSERT_EQ(stack.Width(), SURFACE_W);
    auto *radar = new RadarElement(&rig.scene, &rig.camera);
    stack.AddLayer(radar, 30);
    radar->SetFrameSprite(&rig.frame);
    radar->SetExtent(60, 60);
    EXPECT_EQ(radar->Width(), 60);
    std::vector<uint16_t> pixels(SURFACE_W * SURFACE_H, PAPER);
    engine::SurfaceDesc d;
    d.yPitch = SURFACE_W * 2;
    d.pixels = reinterpret_cast<uint8_t *>(pixels.data());
    d.clip = {0, 0, SURFACE_W, SURFACE_H};
    for (int i = 0; i < 3; ++i) {
        stack.Draw(d);
        stack.ClearDirt();
        std::fill(pixels.begin(), pixels.end(), PAPER);
    }
    stack.Draw(d);
    EXPECT_EQ(pixels[62 * SURFACE_W + 62], 0xFFFF);
    EXPECT_EQ(radar->Width(), 110);  // grown to hold the frame at (10, 10)
    EXPECT_EQ(radar->Height(), 110);
    stack.RemoveLayer(radar);
    delete radar;
}

}  // namespace
