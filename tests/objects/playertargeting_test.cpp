// The player's targets: the automatic and manual choice, the firing cone, the scan and the
// lock, and the markers drawn into a real render target and a HUD sprite layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/core/random.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "game/scene.h"
#include "objects/player.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/scene/y3dcamera.h"
#include "support/recordinghosts.h"
#include "support/worldbodies.h"
#include "support/worldsprites.h"

namespace {

using render3d::Fixed;
using testsupport::At;
using testsupport::Fx;
using world::KXObject;
using world::KXPlayer;

class PlayerTargetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        engine::SeedRand(1);
        player = new KXPlayer(&rec.scene);
        player->SetName("ThePlayer");
        player->Hull = player->MaxHull = 100;
        rec.scene.AddObject(player);
        rec.scene.player = player;
    }

    // A listed object of a TargetType at whole-unit coordinates.
    KXObject *Add(int32_t type, double x, double y, double z) {
        auto *o = new KXObject;
        o->TargetType = type;
        o->Hull = o->System = 10;
        o->position = At(x, y, z);
        rec.scene.AddObject(o);
        return o;
    }
    void Frame() { player->Update(&rec.scene, nullptr); }
    // An empty scene with a new player.
    void Fresh() {
        for (KXObject *o : rec.scene.Objects()) rec.scene.DeleteObject(o);
        SetUp();
    }

    testsupport::RecordingScene rec;
    KXPlayer *player = nullptr;
};

TEST_F(PlayerTargetingTest, WithoutATargetTheNearestEnemyIsTakenElseTheNearestOtherMarkable) {
    struct Case {
        std::vector<int32_t> types;  // objects at distances 30, 20, 10 (list order: last added first)
        int expected;                // index of the one taken, -1 none
    };
    const Case cases[] = {
        {{1, 1, 2}, 1},   // enemies before the nearer yellow
        {{2, 3, 0}, 1},   // no enemy: the nearest of kinds 2 and 3
        {{0, 4, 0}, -1},  // nothing markable
        {{1, 0, 1}, 2},
    };
    for (const Case &c : cases) {
        Fresh();
        std::vector<KXObject *> objects;
        for (size_t i = 0; i < c.types.size(); ++i)
            objects.push_back(Add(c.types[i], 100, 0, 30.0 - 10.0 * static_cast<double>(i)));
        player->lockState = world::LOCK_LOCKED;
        player->UpdateTargeting(&rec.scene, 0);
        KXObject *want = c.expected < 0 ? nullptr : objects[static_cast<size_t>(c.expected)];
        EXPECT_EQ(player->target.Get(), want) << c.types[0] << c.types[1] << c.types[2];
        if (want) {
            EXPECT_EQ(player->lockState, world::LOCK_NONE);
        }
    }
    // Exploding objects are passed over, and a tie goes to the first in the list.
    Fresh();
    KXObject *a = Add(1, 0, 0, -10), *b = Add(1, 0, 0, 10);
    b->exploding = 1;
    player->UpdateTargeting(&rec.scene, 0);
    EXPECT_TRUE(player->target.Is(a));
    b->exploding = 0;
    player->target.Reset();
    player->UpdateTargeting(&rec.scene, 0);
    EXPECT_TRUE(player->target.Is(b)) << "b was added last: it heads the list";
}

TEST_F(PlayerTargetingTest, AutoTargetTakesAnEnemyEnteringTheConeUnlessTheTargetIsInTheSights) {
    KXObject *far = Add(1, 200, 0, 0);
    KXObject *ahead = Add(1, 0, 0, 200);  // ahead but out of range
    for (bool autoTarget : {false, true}) {
        rec.pilot.autoTarget = autoTarget;
        player->target = far;
        ahead->position = At(0, 0, 200);
        Frame();
        EXPECT_TRUE(player->target.Is(far));
        ahead->position = At(0, 0, 20);  // into the cone
        player->lockState = world::LOCK_LOCKING;
        Frame();
        EXPECT_TRUE(player->target.Is(autoTarget ? ahead : far)) << autoTarget;
        if (autoTarget) {
            EXPECT_EQ(player->lockState, world::LOCK_NONE);
            EXPECT_EQ(player->targetInSights, 1);
        }
    }
    // A target in the sights is kept, even with a nearer enemy in the cone.
    KXObject *nearer = Add(1, 0, 0, 10);
    Frame();
    EXPECT_TRUE(player->target.Is(ahead));
    // Out of the sights it gives way.
    ahead->position = At(0, 0, -20);
    Frame();
    Frame();
    EXPECT_TRUE(player->target.Is(nearer));
}

TEST_F(PlayerTargetingTest, TheFiringConeNarrowsWithTheDifficultyAndEndsAt31Units) {
    struct Case {
        double cosine;
        double distance;
        bool in[3];  // easy, normal, hard
    };
    const Case cases[] = {
        {0.9900, 10, {true, true, true}},   // 64880
        {0.9700, 10, {true, true, false}},  // 63569: above 63500, below 64500
        {0.9660, 10, {true, false, false}}, // 63308
        {0.9600, 10, {false, false, false}},
        {1.0, 31.2, {true, true, true}},
        {1.0, 31.3, {false, false, false}},
    };
    for (const Case &c : cases) {
        const double s = std::sqrt(1.0 - c.cosine * c.cosine);
        KXObject *o = Add(1, c.distance * s, 0, c.distance * c.cosine);
        for (int d = 0; d < 3; ++d) {
            rec.battle.difficulty = d;
            Fixed distance = 0;
            EXPECT_EQ(player->IsInFiringCone(o, &distance) == 1, c.in[d]) << c.cosine << " at " << c.distance << ", difficulty " << d;
            EXPECT_NEAR(distance / 65536.0, c.distance, 0.01);
        }
    }
    EXPECT_EQ(player->IsInFiringCone(player, nullptr), 0) << "no direction to itself";
}

TEST_F(PlayerTargetingTest, TheLockTargetKeyStepsThroughWhatIsInViewAndKeepsALoneTarget) {
    KXObject *a = Add(1, 0, 0, 50);
    KXObject *behind = Add(1, 0, 0, -50);
    KXObject *b = Add(3, 5, 0, 60);
    Add(0, 0, 0, 40);  // not markable
    // List order: the not markable one, b, behind, a (newest first).
    auto press = [&] {
        world::ObjectEvent e;
        e.message = world::MSG_KEY;
        e.a = world::CONTROL_LOCK_TARGET;
        e.b = world::KEY_ACTION_DOWN;
        e.c = world::CONTROL_LOCK_TARGET;
        player->OnEvent(&rec.scene, e);
    };
    press();
    EXPECT_TRUE(player->target.Is(b));
    press();
    EXPECT_TRUE(player->target.Is(a)) << "behind is not in view";
    press();
    EXPECT_TRUE(player->target.Is(b)) << "round the list";
    EXPECT_EQ(player->NextTargetInView(&rec.scene, 1), a);
    a->exploding = 1;
    player->lockState = world::LOCK_LOCKED;
    press();
    EXPECT_TRUE(player->target.Is(b)) << "nothing else in view: the target stays";
    (void)behind;
}

TEST_F(PlayerTargetingTest, TheTargetIsScannedWithinItsScanRadiusAndThirtyOneUnits) {
    struct Case {
        double distance, scanRadius;
        bool scanned;
    };
    for (const Case &c : {Case{10, 20, true}, Case{25, 20, false}, Case{31, 40, true}, Case{31.3, 40, false}}) {
        KXObject *o = Add(2, 0, c.distance, 0);
        o->ScanRadius = Fx(c.scanRadius);
        player->target = o;
        player->UpdateLock();
        EXPECT_EQ(o->scanned == 1, c.scanned) << c.distance << " / " << c.scanRadius;
    }
}

TEST_F(PlayerTargetingTest, HomingBaysLockAfterLockTimeFramesInTheCone) {
    player->bays[0] = std::make_unique<world::WeaponRecord>();
    player->bays[0]->kind = world::WEAPON_LASER;
    player->bays[1] = std::make_unique<world::WeaponRecord>();
    player->bays[1]->kind = world::WEAPON_MISSILE;
    player->bays[1]->homing = 1;
    KXObject *o = Add(1, 0, 0, 10);
    player->target = o;
    struct Case {
        int32_t lockTime;
        int bay;
        std::vector<int32_t> states;  // after each frame
    };
    const Case cases[] = {
        {0, 1, {2, 2, 2, 2, 2}},
        {1, 1, {2, 1, 1, 1, 1}},
        {3, 1, {2, 2, 2, 1, 1}},
        {1, 0, {3, 3, 3, 3, 3}},  // no lock for a laser
    };
    for (const Case &c : cases) {
        o->LockTime = c.lockTime;
        player->selectedBay = c.bay;
        player->lockState = world::LOCK_NONE;
        std::vector<int32_t> states;
        for (size_t f = 0; f < c.states.size(); ++f) {
            player->UpdateLock();
            states.push_back(player->lockState);
        }
        EXPECT_EQ(states, c.states) << "LockTime " << c.lockTime << " bay " << c.bay;
    }
    // Out of the cone the lock is lost after UnlockTime frames.
    o->UnlockTime = 2;
    player->selectedBay = 1;
    player->lockState = world::LOCK_LOCKED;
    player->unlockCounter = 0;
    EXPECT_EQ(player->UpdateLock(), 1);
    o->position = At(10, 0, 0);
    player->UpdateLock();
    EXPECT_EQ(player->lockState, world::LOCK_LOCKED);
    player->UpdateLock();
    EXPECT_EQ(player->lockState, world::LOCK_NONE);
}

// --- markers -----------------------------------------------------------------------------

class PlayerMarkerTest : public PlayerTargetingTest {
protected:
    void SetUp() override {
        sprites.AddSprite("hud/target", 16, 16, 4, {});
        sprites.Install();
        rec.battle.hudSpriteLayer = &hud;
        PlayerTargetingTest::SetUp();
        pixels.assign(render3d::TARGET_PIXELS, 0);
        render3d::RenderTarget = pixels.data();
        render3d::ClipRect = {0, 0, render3d::TARGET_WIDTH, render3d::TARGET_HEIGHT};
        rec.scene.SetCamera(&camera);
        player->AttachCamera(1, &camera);
    }
    void TearDown() override {
        // The player leaves before its HUD layer, as in a battle.
        for (KXObject *o : rec.scene.Objects()) rec.scene.DeleteObject(o);
        render3d::RenderTarget = nullptr;
        render3d::ClipRect = {0, 0, render3d::TARGET_WIDTH, render3d::TARGET_HEIGHT};
        rec.scene.SetCamera(nullptr);
    }
    bool Visible(int k) const { return !(player->markers[static_cast<size_t>(k)]->flags & engine::INVISIBLE); }
    // The half size of the box around (240, 320): the first drawn column left of the centre.
    int BoxHalf() const {
        for (int x = 239; x >= 0; --x)
            if (pixels[static_cast<size_t>(320 * render3d::TARGET_WIDTH + x)] != 0) return 240 - x;
        return -1;
    }

    testsupport::WorldSprites sprites;
    engine::SpriteLayer hud;
    render3d::Y3DCamera camera{0, 640, 0, 480, 0, 0, 0};
    std::vector<uint16_t> pixels;
};

TEST_F(PlayerMarkerTest, TheMarkersJoinTheHudLayerHiddenWithTheMainOneOnFrameOne) {
    EXPECT_EQ(hud.Sprites().Count(), 4);
    for (int k = 0; k < world::TARGET_MARKERS; ++k) {
        ASSERT_NE(player->markers[static_cast<size_t>(k)], nullptr);
        EXPECT_FALSE(Visible(k));
        EXPECT_TRUE(player->markers[static_cast<size_t>(k)]->flags & engine::RZ_ROTOZOOMED);
        EXPECT_EQ(player->markers[static_cast<size_t>(k)]->frame, k == 0 ? 1 : 0);
    }
    // Leaving the battle takes them out of the layer.
    rec.scene.DeleteObject(player);
    rec.scene.player.Reset();
    EXPECT_EQ(hud.Sprites().Count(), 0);
}

TEST_F(PlayerTargetingTest, WithoutTheMarkerSpriteFileOnlyTheBoxIsDrawn) {
    testsupport::WorldSprites none;
    none.Install();
    engine::SpriteLayer hud;
    rec.battle.hudSpriteLayer = &hud;
    auto *bare = new KXPlayer(&rec.scene);
    rec.scene.AddObject(bare);
    EXPECT_EQ(bare->markers[0], nullptr);
    std::vector<uint16_t> pixels(render3d::TARGET_PIXELS, 0);
    render3d::RenderTarget = pixels.data();
    render3d::Y3DCamera camera(0, 640, 0, 480, 0, 0, 0);
    bare->AttachCamera(1, &camera);
    KXObject *o = Add(1, 0, 0, -10);
    bare->target = o;
    bare->DrawHud(&rec.scene, &camera);  // an arrow that cannot be shown
    o->position = At(0, 0, 10);
    bare->DrawHud(&rec.scene, &camera);
    EXPECT_EQ(pixels[320 * 480 + 240 - 6], 0xF800);
    render3d::RenderTarget = nullptr;
    rec.scene.DeleteObject(bare);
}

TEST_F(PlayerMarkerTest, AheadABoxThatShrinksWithDistanceBehindAnArrowAtTheSide) {
    KXObject *o = Add(1, 0, 0, 10);
    o->radius = Fx(1);
    player->target = o;
    struct Case {
        double z;
        int half;  // -1: no box
    };
    for (const Case &c : {Case{10, 32}, Case{20, 16}, Case{100, 6}, Case{1000, 6}}) {
        std::fill(pixels.begin(), pixels.end(), 0);
        o->position = At(0, 0, c.z);
        player->DrawHud(&rec.scene, &camera);
        EXPECT_EQ(BoxHalf(), c.half) << "at " << c.z;
        EXPECT_FALSE(Visible(0)) << "no arrow while seen";
    }
    // Behind: an arrow at the left or right edge, rotated to point away from the centre.
    struct Side {
        double x;
        int screenX;
        int rotation;  // degrees
    };
    for (const Side &s : {Side{-3, 11, 90}, Side{3, 469, -90}}) {
        std::fill(pixels.begin(), pixels.end(), 0);
        o->position = At(s.x, 0, -10);
        player->DrawHud(&rec.scene, &camera);
        EXPECT_EQ(BoxHalf(), -1);
        ASSERT_TRUE(Visible(0));
        const engine::SpriteAnimation &m = *player->markers[0];
        EXPECT_EQ(m.x, s.screenX);
        EXPECT_EQ(m.y, 320);
        EXPECT_EQ(m.z, 101u);
        EXPECT_EQ(m.frame, 1);
        // The heading table works in whole degrees and may be one off.
        EXPECT_NEAR(m.angle, s.rotation * 65536, 65536);
    }
}

// A target below the cockpit window's lower edge is shown on that edge, pointing down.
TEST_F(PlayerMarkerTest, ATargetBelowTheWindowLineGetsAnArrowOnTheLine) {
    // Unit y of 0.3176 puts it at (240, 500) on the screen.
    KXObject *o = Add(3, 0, 3.35, 10);
    player->target = o;
    player->DrawHud(&rec.scene, &camera);
    ASSERT_TRUE(Visible(0));
    const engine::SpriteAnimation &m = *player->markers[0];
    EXPECT_EQ(m.x, 240);
    EXPECT_EQ(m.y, 370);
    EXPECT_EQ(m.frame, 2) << "green kind 3";
    EXPECT_NEAR(m.angle, -180 * 65536, 65536);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size())) << "no box";

    // On the slope between (330, 400) and (390, 410) the edge is interpolated.
    o->position = At(2.0, 3.35, 10);
    player->DrawHud(&rec.scene, &camera);
    EXPECT_GT(m.x, 330);
    EXPECT_LT(m.x, 390);
    EXPECT_EQ(m.y, 400 + 10 * (m.x - 330) / 60);
}

TEST_F(PlayerMarkerTest, SecondaryTargetsAreTheThreeNearestAndDisabledEnemiesAreNeverMarked) {
    KXObject *main = Add(1, 0, 0, 10);
    std::vector<KXObject *> others;
    for (double z : {-50.0, -20.0, -40.0, -30.0}) others.push_back(Add(1, 0, 0, z));
    player->target = main;
    player->UpdateTargeting(&rec.scene, 0);
    // Nearest first: -20, -30, -40; -50 is left out.
    EXPECT_TRUE(player->secondary[0].object.Is(others[1]));
    EXPECT_TRUE(player->secondary[1].object.Is(others[3]));
    EXPECT_TRUE(player->secondary[2].object.Is(others[2]));
    player->DrawHud(&rec.scene, &camera);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Visible(k) == (k > 0)) << k;  // the main one has a box
    EXPECT_EQ(player->markers[1]->z, 100u);

    others[3]->System = 0;
    main->System = 0;
    std::fill(pixels.begin(), pixels.end(), 0);
    player->DrawHud(&rec.scene, &camera);
    EXPECT_FALSE(Visible(2)) << "disabled";
    EXPECT_TRUE(Visible(1));
    EXPECT_EQ(BoxHalf(), -1) << "the disabled main target has no box";

    // During the charge-up nothing is marked.
    player->jumpPhase = world::JUMP_CHARGE_UP;
    player->DrawHud(&rec.scene, &camera);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(Visible(k));
}

TEST_F(PlayerMarkerTest, TheBoxKeepsToTheCurrentClipRectangle) {
    KXObject *o = Add(2, 0, 0, 10);
    o->radius = Fx(1);
    player->target = o;
    render3d::ClipRect = {0, 300, 480, 500};
    player->DrawHud(&rec.scene, &camera);
    EXPECT_EQ(BoxHalf(), 32) << "the sides are drawn";
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * render3d::TARGET_WIDTH + x)]; };
    EXPECT_EQ(at(240, 352), 0xFFE0) << "the lower edge, yellow for kind 2";
    EXPECT_EQ(at(240, 288), 0) << "the upper edge is clipped";
}

}  // namespace
