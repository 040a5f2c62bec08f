/*
 * Checks the sprite effects of the world: which image is chosen, how scale, level and position
 * change per update, when an effect ends and what reaches the screen. Tests of timing call Update
 * directly and read the sprite's fields, while tests of drawing render one-pixel sprites into a
 * 16-bit surface and count the lit pixels. Others go through the scene, which updates its effects,
 * drops finished ones and passes on messages and viewport changes. Objects also keep effects of
 * their own for lights and exhausts, which are made only when first drawn.
 */
#include "objects/effects.h"

#include <gtest/gtest.h>

#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "support/rasterizer_fixture.h"
#include "support/recordinghosts.h"
#include "support/worldsprites.h"

namespace {

using engine::SpriteAnimation;
using render3d::Vec3;
using render3d::Vec64;
using world::KXObject;

// One world unit in 16.16 fixed point, the scale of the positions and radii below.
constexpr int64_t UNIT = 65536;

// A set holds the same image in three sizes, and Pick makes up for the smaller ones by zooming
// them more: up to 256 the last element at four times the zoom, up to 512 the middle one at twice,
// above that the first as it is. So 257 becomes 514 on element 1 and 513 stays 513 on element 0.
TEST(SpriteSet3Test, PickBySize) {
    world::SpriteSet3 set(std::make_unique<SpriteAnimation>(), std::make_unique<SpriteAnimation>(),
                          std::make_unique<SpriteAnimation>());
    const struct {
        int zoom;
        int element;
        int drawn;
    } cases[] = {{200, 2, 800}, {256, 2, 1024}, {257, 1, 514}, {300, 1, 600},
                 {512, 1, 1024}, {513, 0, 513}, {600, 0, 600}, {0, 2, 0}};
    for (const auto &c : cases) {
        SpriteAnimation *s = set.Pick(c.zoom, 11, 22, 7);
        // Stops the test on a mismatch, since the checks after it read through the pointer.
        ASSERT_EQ(s, set.sprite[c.element].get()) << c.zoom;
        EXPECT_EQ(s->zoom, c.drawn) << c.zoom;
        EXPECT_EQ(s->x, 11);
        EXPECT_EQ(s->y, 22);
        EXPECT_EQ(s->level, 7);
    }
    // A set without images gives null, so whoever draws from a set has to test the result.
    world::SpriteSet3 empty;
    EXPECT_EQ(empty.Pick(600, 0, 0, 0), nullptr);
}

class EffectsTest : public render3d_test::RasterizerTest {
protected:
    void SetUp() override {
        RasterizerTest::SetUp();
        render3d::InitMathTables();
        // One pixel per sprite makes the number of lit pixels equal to the number of places drawn.
        sprites.AddSprite("dot", 1, 1, 1, {});
        // The letters stand in the middle text here, which makes the animation repeat without end;
        // an effect playing it does not finish by itself.
        sprites.AddSprite("looping", 8, 8, 4, {{"spin", 0, "", "ABCD", ""}});
        sprites.AddSprite("flash", 8, 8, 5, {});
        sprites.Install();
        surface_.assign(480 * 640, 0);
        // The scene draws straight into the vector's memory, so the vector must not be resized
        // after this.
        rec.scene.surface.pixels = reinterpret_cast<uint8_t *>(surface_.data());
        // The pitch is in bytes: 480 pixels of two bytes each.
        rec.scene.surface.yPitch = 960;
        rec.scene.surface.clip = {0, 0, 480, 640};
        rec.scene.camera = &camera;
    }
    void TearDown() override {
        for (render3d::Y3DObject *e : rec.scene.Effects()) rec.scene.DeleteEffect(e);
        // Objects made with new and added to the scene are deleted here; the tests that keep
        // theirs on the stack do not add them.
        for (KXObject *o : rec.scene.Objects()) rec.scene.DeleteObject(o);
        RasterizerTest::TearDown();
    }
    int Lit() const {
        int n = 0;
        for (uint16_t p : surface_) n += p != 0;
        return n;
    }
    // The columns of row y of the surface that are lit.
    std::vector<int> LitColumns(int y) const {
        std::vector<int> xs;
        for (int x = 0; x < 480; ++x)
            if (surface_[static_cast<size_t>(y * 480 + x)]) xs.push_back(x);
        return xs;
    }
    // The same dot serves as all three sizes, so the picture does not depend on which one Pick
    // chooses. It is shared because an object and its effect can hold a set together.
    std::shared_ptr<world::SpriteSet3> DotSet() {
        auto set = std::make_shared<world::SpriteSet3>();
        set->Load("gfx/dot.spr", "gfx/dot.spr", "gfx/dot.spr");
        return set;
    }

    testsupport::WorldSprites sprites;
    testsupport::RecordingScene rec;
    render3d::Y3DCamera camera{0, 640, 0, 480, 1365, 682, 256};
    std::vector<uint16_t> surface_;
};

// Each update adds 15 to the scale and takes 1 from the level. After 40 updates the scale is 1112,
// while level and counter have stopped at 0, and the effect still reports itself alive because its
// animation loops.
TEST_F(EffectsTest, AFadingExplosionGrowsAndFades) {
    world::FadingSpriteEffect fx(world::LoadSprite("gfx/looping.spr"), {}, nullptr, nullptr, UNIT, 512, 32, &camera,
                                 15, 1, "spin", false);
    EXPECT_EQ(fx.Sprite()->level, 32);
    for (int n = 1; n <= 40; ++n) {
        EXPECT_EQ(fx.Update(&rec.scene, &camera), 1);
        EXPECT_EQ(fx.scale, 512 + 15 * n) << n;
        EXPECT_EQ(fx.Sprite()->level, std::max(32 - n, 0)) << n;
        EXPECT_EQ(fx.counter, std::max(32 - n, 0)) << n;
    }
}

TEST_F(EffectsTest, AFinishedFadingEffectNotifiesAndLeaves) {
    // Replaces the whole event handling, so the object does nothing but note which effects report
    // their end.
    struct Watcher : KXObject {
        std::vector<render3d::Y3DObject *> finished;
        int OnEvent(world::KXScene *, const world::ObjectEvent &e) override {
            if (e.message == world::MSG_EFFECT_FINISHED) finished.push_back(e.other);
            return 1;
        }
    };
    auto *w = new Watcher;
    // With no hull left the watcher would start to explode in the update below.
    w->Hull = 10;
    rec.scene.AddObject(w);
    auto *fx = new world::FadingSpriteEffect(std::make_unique<SpriteAnimation>(), {}, nullptr, nullptr, UNIT, 512, 32,
                                             &camera, 15, 1, "", true);
    rec.scene.AddEffect(fx);
    rec.scene.Update(nullptr);  // no animation running: finished at once
    // The scene has dropped the effect by now, so fx is good only for comparing addresses.
    EXPECT_EQ(w->finished, std::vector<render3d::Y3DObject *>{fx});
    EXPECT_TRUE(rec.scene.Effects().empty());
}

TEST_F(EffectsTest, ASoundFadingEffectsSoundFollowsIt) {
    KXObject player;
    player.SetName("ThePlayer");
    rec.scene.player = &player;
    world::SoundFadingSpriteEffect fx(world::LoadSprite("gfx/looping.spr"), {6 * UNIT, 0, 0}, nullptr, nullptr, UNIT,
                                      512, 32, "sounds/ingame/fire.wav", 128, &rec.scene, &camera);
    EXPECT_EQ(fx.channel, 1);
    // Moved from 6 to 12 units away: at twice the distance the volume falls to a quarter, from 128
    // to 32.
    fx.position = {12 * UNIT, 0, 0};
    // The volume is still adjusted in the very update that reports the end, as the second recorded
    // call shows.
    EXPECT_EQ(fx.Update(&rec.scene, &camera), 0) << "no animation runs: finished";
    EXPECT_EQ(rec.sound.calls,
              (std::vector<std::string>{"PlaySfxEx sounds/ingame/fire.wav 128 -1 0", "SetChannelVolume 1 32"}));
}

// The flash takes its timing from update counts, not from a named animation: five frames of three
// updates each, then one more update that ends it. The level climbs from 32 to 48 by the fifth
// update, drops by 4 each time back to 32 and stays there.
TEST_F(EffectsTest, ShieldFlashSequence) {
    world::ShieldHitEffect fx(world::LoadSprite("gfx/flash.spr"), {}, nullptr, nullptr, UNIT, 1024, &camera);
    std::vector<int> levels, frames;
    int updates = 0;
    while (fx.Update(&rec.scene, &camera)) {
        levels.push_back(fx.Sprite()->level);
        frames.push_back(fx.Sprite()->frame);
        ++updates;
        // Keeps a flash that never ends from hanging the test.
        ASSERT_LT(updates, 20);
    }
    // The loop does not count the update that returned 0, so it is added here.
    EXPECT_EQ(updates + 1, 16);
    EXPECT_EQ(levels, (std::vector<int>{32, 32, 36, 42, 48, 44, 40, 36, 32, 32, 32, 32, 32, 32, 32}));
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
}

// A life of 5 gives four updates that return alive and a fifth that ends it. The levels match half
// of the life left before each update, rounded down: 5, 4, 3 and 2 give 2, 2, 1 and 1.
TEST_F(EffectsTest, SparkFliesForItsLife) {
    world::SparkEffect fx(world::LoadSprite("gfx/dot.spr"), {0, 0, 0}, UNIT, 1024, 5, {UNIT, 0, 0}, &camera);
    std::vector<int> levels;
    int alive = 0;
    while (fx.Update(&rec.scene, &camera)) {
        levels.push_back(fx.Sprite()->level);
        ++alive;
    }
    EXPECT_EQ(alive, 4);
    EXPECT_EQ(levels, (std::vector<int>{2, 2, 1, 1}));
    // The spark also moves in its last update, so five steps of one unit are made, not four.
    EXPECT_EQ(fx.position.x, 5 * UNIT);
}

TEST_F(EffectsTest, DrawnInRangeAndInFrontOnly) {
    const struct {
        Vec64 at;
        bool drawn;
    } cases[] = {
        {{0, 0, 10 * UNIT}, true},
        {{5000 * UNIT, 0, 10 * UNIT}, false},  // beyond 4096 on an axis
        {{0, 0, -10 * UNIT}, false},           // behind
        {{0, 0, 6000}, false},                 // nearer than 0.1
    };
    for (const auto &c : cases) {
        // Without clearing, the dot of an earlier row would make a hidden one look drawn.
        std::fill(surface_.begin(), surface_.end(), 0);
        world::SpriteEffect fx(world::LoadSprite("gfx/dot.spr"), c.at, nullptr, nullptr, UNIT, 2048, &camera, nullptr,
                               "");
        fx.Render(&rec.scene, &camera);
        EXPECT_EQ(Lit() > 0, c.drawn) << c.at.x << " " << c.at.z;
    }
    // The depth test at the centre: something nearer hides it.
    std::fill(surface_.begin(), surface_.end(), 0);
    world::SpriteEffect hidden(world::LoadSprite("gfx/dot.spr"), {0, 0, 10 * UNIT}, nullptr, nullptr, UNIT, 2048,
                               &camera, nullptr, "");
    // The effect lies straight ahead and lands on the centre pixel, column 240 and row 320, which
    // is where the depth is set.
    Depth(240, 320) = 3;
    hidden.Render(&rec.scene, &camera);
    EXPECT_EQ(Lit(), 0);
}

TEST_F(EffectsTest, SpritesWithoutWidthOrSetsWithoutSpritesDrawNothing) {
    world::SpriteEffect noImage(std::make_unique<SpriteAnimation>(), {0, 0, 10 * UNIT}, nullptr, nullptr, UNIT, 2048,
                                &camera, nullptr, "");
    noImage.Render(&rec.scene, &camera);
    // With no sprite of its own the effect asks the set, which has nothing to pick either;
    // rendering must cope with null from both sources.
    world::SpriteEffect emptySet(nullptr, {0, 0, 10 * UNIT}, nullptr, nullptr, UNIT, 2048, &camera,
                                 std::make_shared<world::SpriteSet3>(), "");
    emptySet.Render(&rec.scene, &camera);
    EXPECT_EQ(Lit(), 0);
}

// The place of an attached effect is the object's position plus the offset turned by the object's
// orientation, and it is worked out again in each update. Once the object is deleted, the last
// place stands.
TEST_F(EffectsTest, AnAttachedEffectDetachesWhenItsObjectIsDeleted) {
    auto *o = new KXObject;
    o->Hull = 10;
    o->position = {0, 0, 10 * UNIT};
    o->orientation = render3d::MatRotY(1024);
    rec.scene.AddObject(o);
    const Vec3 offset{0, 0, UNIT};  // one unit ahead of it: along +x
    auto *fx = new world::SpriteEffect(world::LoadSprite("gfx/looping.spr"), {}, &offset, o, UNIT, 2048, &camera,
                                       nullptr, "spin");
    rec.scene.AddEffect(fx);
    // Already true before the first update, although the position passed in was zero. The small
    // tolerance allows for rounding in the rotation.
    EXPECT_NEAR(static_cast<double>(fx->position.x), static_cast<double>(UNIT), 4);
    EXPECT_EQ(fx->position.z, 10 * UNIT);
    o->position.y = 3 * UNIT;
    rec.scene.Update(nullptr);
    EXPECT_EQ(fx->position.y, 3 * UNIT);
    rec.scene.DeleteObject(o);
    rec.scene.Update(nullptr);
    EXPECT_EQ(fx->position.y, 3 * UNIT) << "it stays where the object was";
    fx->Render(&rec.scene, &camera);  // no use of the deleted object
    EXPECT_TRUE(rec.scene.ContainsEffect(fx));
}

// Both effects loop without end, so only the message can remove one. It ends the effect attached
// to the destroyed object and leaves the unattached one alone.
TEST_F(EffectsTest, TheDestroyedMessageEndsEffectsOnThatObject) {
    auto *o = new KXObject;
    o->Hull = 10;
    rec.scene.AddObject(o);
    auto *onIt = new world::SpriteEffect(world::LoadSprite("gfx/looping.spr"), {}, nullptr, o, UNIT, 2048, &camera,
                                         nullptr, "spin");
    auto *elsewhere = new world::SpriteEffect(world::LoadSprite("gfx/looping.spr"), {}, nullptr, nullptr, UNIT, 2048,
                                              &camera, nullptr, "spin");
    rec.scene.AddEffect(onIt);
    rec.scene.AddEffect(elsewhere);
    rec.scene.Broadcast(o, world::MSG_DESTROYED, 0, 0, o);
    rec.scene.Update(nullptr);
    EXPECT_EQ(rec.scene.Effects(), std::vector<render3d::Y3DObject *>{elsewhere});
}

TEST_F(EffectsTest, ViewportChangesReachEffectsAndTrails) {
    // Neither a sprite nor a set is given: the window can be kept up to date without anything to
    // draw.
    auto *fx = new world::SpriteEffect(nullptr, {}, nullptr, nullptr, UNIT, 2048, &camera, nullptr, "");
    rec.scene.AddEffect(fx);
    auto *o = new KXObject;
    o->Hull = 10;
    o->BlinkNum = 1;
    o->BlinkAnim = DotSet();
    rec.scene.AddObject(o);
    // The light effect does not exist until the first drawing, so this has to come before the
    // broadcast for there to be a window to update.
    o->DrawLightsAndExhausts(&rec.scene, &camera);
    ASSERT_TRUE(o->blinkEffect);
    // The broadcast makes the effects take their clipping from the camera, so the camera is
    // changed first.
    camera.bottom = 400;
    rec.scene.BroadcastViewportChanged();
    EXPECT_EQ(fx->window.clipBottom, 400);
    EXPECT_EQ(o->blinkEffect->window.clipBottom, 400);
}

// Twelve sprites light only eleven places because the first two coincide. The step is a sixteenth
// of the burst radius, and ten steps of 12.8 pixels reach 128 pixels to the left of the centre at
// 240.
TEST_F(EffectsTest, LightsBlinkAndExhaustsTrailTwelveSprites) {
    KXObject o;
    o.position = {0, 0, 20 * UNIT};
    o.orientation = render3d::MatRotY(1024);  // forward +x: the trail runs toward -x
    o.BurstNum = 1;
    o.BurstAnim = DotSet();
    o.BurstRadius = 8 * UNIT;  // a step of half a unit
    o.Speed = UNIT;
    o.System = 10;
    o.DrawLightsAndExhausts(&rec.scene, &camera);
    // p, p, p + s, ..., p + 10s: eleven places 12.8 pixels apart at 20 units.
    const std::vector<int> xs = LitColumns(320);
    EXPECT_EQ(xs.size(), 11u);
    EXPECT_EQ(xs.back(), 240);
    EXPECT_EQ(xs.front(), 240 - 128);
    EXPECT_EQ(Lit(), 11);

    // No speed or no systems: no trail; the lights still blink.
    std::fill(surface_.begin(), surface_.end(), 0);
    KXObject still;
    still.position = {0, 0, 20 * UNIT};
    still.BurstNum = 1;
    still.BurstAnim = DotSet();
    still.BurstRadius = 16 * UNIT;
    still.System = 10;
    still.BlinkNum = 1;
    still.BlinkAnim = DotSet();
    still.BlinkRadius = UNIT;
    still.DrawLightsAndExhausts(&rec.scene, &camera);
    // The speed was never set, so the exhaust effect is not even created, although this object has
    // a burst set and working systems.
    EXPECT_FALSE(still.exhaustEffect);
    EXPECT_EQ(Lit(), 1) << "the light at level 32";
    EXPECT_EQ(still.BlinkAnim->sprite[0]->level, 32);
    // The level follows the counter in the low range, as 12 gives 12 further down, but a counter
    // of 40 gives 0.
    still.blinkCounter[0] = 40;  // dark: drawn at level 0
    still.DrawLightsAndExhausts(&rec.scene, &camera);
    EXPECT_EQ(still.BlinkAnim->sprite[0]->level, 0);
    still.blinkCounter[0] = 12;
    still.DrawLightsAndExhausts(&rec.scene, &camera);
    EXPECT_EQ(still.BlinkAnim->sprite[0]->level, 12);
}

// The counts alone ask for lights and exhausts. With no set behind them no effect is made, and
// nothing is read through the missing pointers.
TEST_F(EffectsTest, CountsWithoutSetsDrawNothing) {
    KXObject o;
    o.position = {0, 0, 20 * UNIT};
    o.BurstNum = 4;
    o.BlinkNum = 4;
    o.Speed = UNIT;
    o.System = 1;
    o.DrawLightsAndExhausts(&rec.scene, &camera);
    EXPECT_FALSE(o.exhaustEffect);
    EXPECT_FALSE(o.blinkEffect);
    EXPECT_EQ(Lit(), 0);
}

// The object and its light effect each hold a share of the set. Giving the object a new one
// releases only its own share; the effect goes on with the old set until the next drawing hands it
// the new one, and then the old set is freed.
TEST_F(EffectsTest, ASetGivenAgainReplacesTheOneDrawnOnlyWhenFreeOfIt) {
    KXObject o;
    o.position = {0, 0, 20 * UNIT};
    o.BlinkNum = 1;
    auto first = DotSet();
    // Watches the set without keeping it alive.
    std::weak_ptr<world::SpriteSet3> firstWatch = first;
    // Moved, not copied: a share left in this test would keep the old set alive and the last check
    // on it could not pass.
    o.BlinkAnim = std::move(first);
    o.DrawLightsAndExhausts(&rec.scene, &camera);
    ASSERT_TRUE(o.blinkEffect);
    engine::DefKey k;
    k.values = {engine::DefValue::String(0, "gfx/dot.spr"), engine::DefValue::String(1, "gfx/dot.spr"),
                engine::DefValue::String(2, "gfx/dot.spr")};
    o.SetPropertyValue(k, world::PropertyId::BlinkAnim, nullptr);
    EXPECT_FALSE(firstWatch.expired()) << "the effect still holds the old set";
    EXPECT_EQ(o.blinkEffect->set.get(), firstWatch.lock().get());
    o.DrawLightsAndExhausts(&rec.scene, &camera);
    EXPECT_TRUE(firstWatch.expired());
    EXPECT_EQ(o.blinkEffect->set, o.BlinkAnim);
}

}  // namespace
