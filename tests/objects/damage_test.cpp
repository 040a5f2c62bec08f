/*
 * Sends laser and impact events to objects in a recording scene and checks the damage, credit and
 * explosions that follow. OnEvent takes shield, hull and systems down at once, but a dead object
 * begins to explode only in its next Update, so several tests look at the state between the two.
 * The fixture shares one player, the test sprites and the recorders of sound and battle calls,
 * which are cleared between table rows. Explosions are stepped one update at a time, and an object
 * that may be deleted on the way is watched through its resource handle, not its pointer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/random.h"
#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "objects/asteroid.h"
#include "objects/effects.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "support/recordinghosts.h"
#include "support/worldsprites.h"
#include "support/y3dmodel_fixture.h"

#include <set>

namespace {

using world::KXObject;
using world::ObjectEvent;

// The kind decides what suffers once the shield is used up: in the tests below kinds 1 and 2 take
// from the hull, 0 and 3 from the systems. A null shooter is allowed and stands for a shot from
// nobody.
ObjectEvent Laser(int damage, int kind, KXObject *shooter) {
    ObjectEvent e;
    e.message = world::MSG_LASER_HIT;
    e.a = damage;
    e.b = kind;
    e.shooter = shooter;
    return e;
}

// The numbering is not that of lasers: an impact of kind 2 takes from the systems, where a laser
// of kind 2 takes from the hull. The other object decides the special cases, being a missile, a
// pickup or the player itself.
ObjectEvent Impact(int damage, int kind, KXObject *other) {
    ObjectEvent e;
    e.message = world::MSG_IMPACT;
    e.a = damage;
    e.b = kind;
    e.other = other;
    return e;
}

// The player is a plain member, while targets come from new and are deleted through the scene. Any
// test that puts an object into the scene has to follow one of these two patterns.
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        // Four letters in the last text make an animation that plays once through four frames and
        // ends, which sets the length of the explosions timed below.
        sprites.AddSprite("hit", 8, 8, 4, {{"flash", 0, "", "", "ABCD"}});
        sprites.AddSprite("boom", 16, 16, 4, {{"boom", 0, "", "", "ABCD"}});
        sprites.Install();
        player.SetName("ThePlayer");
        player.isPlayer = 1;
        player.Hull = 100;
        rec.scene.AddObject(&player);
        // Adding the player to the object list does not make it the scene's player; the pointer is
        // set separately, and the long explosion test at the end of this fixture depends on it.
        rec.scene.player = &player;
    }
    void TearDown() override {
        // The player has to leave the scene before the loop below, which would otherwise delete an
        // object that never came from new.
        rec.scene.RemoveObject(&player);
        for (KXObject *o : rec.scene.Objects()) rec.scene.DeleteObject(o);
        for (render3d::Y3DObject *e : rec.scene.Effects()) rec.scene.DeleteEffect(e);
    }

    // A target in the scene with its hit sprite.
    KXObject *Target(int shield, int hull, int system) {
        // After AddObject the target is released with DeleteObject, by the test itself or in
        // TearDown. It must not be deleted directly while the scene still lists it.
        auto *o = new KXObject;
        o->SetName("Target");
        o->Shield = shield;
        o->Hull = hull;
        o->System = system;
        o->HitAnim = world::LoadSprite("gfx/hit.spr");
        rec.scene.AddObject(o);
        // The disabled report marks a ship only when a script watches it.
        if (rec.scene.Events().empty()) rec.scene.RegisterObjectEvent("Target", "cb_disabled", world::EVENT_SHIP_DISABLED);
        return o;
    }

    testsupport::WorldSprites sprites;
    testsupport::RecordingScene rec;
    KXObject player;
};

// The shield absorbs what it can and only the rest goes further. With shield 10 and damage 25, 15
// are left: hull 50 drops to 35, or system 10 falls to -5, which is stored as 0 and disables the
// ship. With damage 20 the system lands on exactly 0 and the ship keeps flying.
TEST_F(DamageTest, LaserHitsTakeTheShieldThenTheHullOrTheSystems) {
    struct Case {
        const char *what;
        int shield, hull, system, damage, kind;
        int expShield, expHull, expSystem;
        int sounds;      // hit sounds played
        bool disabled;   // ship-disabled event and Speed 0
    };
    const Case cases[] = {
        {"hull kind", 10, 50, 10, 25, 1, 0, 35, 10, 1, false},
        {"kind 2 is hull damage without sound", 10, 50, 10, 25, 2, 0, 35, 10, 0, false},
        {"system kind disables below 0", 10, 50, 10, 25, 0, 0, 50, 0, 1, true},
        {"system kind exactly 0 does not disable", 10, 50, 10, 20, 3, 0, 50, 0, 1, false},
        {"shield holds", 30, 50, 10, 25, 1, 5, 50, 10, 1, false},
    };
    for (const Case &c : cases) {
        rec.sound.Clear();
        KXObject *o = Target(c.shield, c.hull, c.system);
        // A speed other than 0 is needed to see that disabling stops the ship and that the other
        // rows leave it moving.
        o->Speed = 0x10000;
        // Flashes of earlier rows are still in the scene, since deleting a target does not delete
        // its effects, so the check below is on the difference.
        const size_t effects = rec.scene.Effects().size();
        o->OnEvent(&rec.scene, Laser(c.damage, c.kind, nullptr));
        EXPECT_EQ(o->Shield, c.expShield) << c.what;
        EXPECT_EQ(o->Hull, c.expHull) << c.what;
        EXPECT_EQ(o->System, c.expSystem) << c.what;
        EXPECT_EQ(o->LastAttackWeapon, world::ATTACK_LASER) << c.what;
        EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/hit2.wav"), c.sounds) << c.what;
        EXPECT_EQ(o->disabledEventFired, c.disabled ? 1 : 0) << c.what;
        EXPECT_EQ(o->Speed, c.disabled ? 0 : 0x10000) << c.what;
        EXPECT_EQ(rec.scene.Effects().size(), effects + 1) << c.what << ": the hit flash";
        rec.scene.DeleteObject(o);
    }
}

// Unlike a laser hit, an impact that brings the system to exactly 0 is enough. Shield 10 takes
// half of the 20, the other 10 use up the system, and the ship stops and reports itself disabled.
TEST_F(DamageTest, ImpactsDisableAlreadyAtZeroSystem) {
    KXObject *o = Target(10, 50, 10);
    o->Speed = 5;
    KXObject rock;
    o->OnEvent(&rec.scene, Impact(20, 2, &rock));
    EXPECT_EQ(o->System, 0);
    EXPECT_EQ(o->Speed, 0);
    EXPECT_EQ(o->disabledEventFired, 1);
    EXPECT_EQ(o->LastAttackWeapon, world::ATTACK_COLLISION);
    // The same target with a hull kind: 25 less the shield of 10 leaves 15, so the hull goes from
    // 50 to 35.
    KXObject *h = Target(10, 50, 10);
    h->OnEvent(&rec.scene, Impact(25, 1, &rock));
    EXPECT_EQ(h->Hull, 35);
    EXPECT_EQ(h->Shield, 0);
}

// Ramming by the player is fatal for an ordinary ship whatever the damage: shield, hull and system
// are put below zero before the damage is applied. A capital ship is exempt and just loses 30 of
// its 100 shield.
TEST_F(DamageTest, RammedByThePlayer) {
    KXObject *fighter = Target(100, 100, 100);
    // Damage 0 shows that the ramming itself kills, not the number in the event.
    fighter->OnEvent(&rec.scene, Impact(0, 1, &player));
    EXPECT_EQ(fighter->Shield, 0);  // -1 less 0, then the overflow goes to the hull
    EXPECT_EQ(fighter->Hull, -2);
    EXPECT_EQ(fighter->System, -1);
    KXObject *capital = Target(100, 100, 100);
    capital->isCapitalShip = 1;
    capital->OnEvent(&rec.scene, Impact(30, 1, &player));
    EXPECT_EQ(capital->Shield, 70);
    EXPECT_EQ(capital->Hull, 100);
    // The fighter explodes in its next update whatever the damage was.
    fighter->Update(&rec.scene, nullptr);
    EXPECT_EQ(fighter->exploding, 1);
}

// A kill needs a shooter who is the player, a target that may give credit and a hull that runs
// out. With no shield, 25 damage takes hull 20 to -5; with hull 500 it leaves 475, which counts as
// a hit only.
TEST_F(DamageTest, KillCreditTable) {
    struct Case {
        const char *what;
        // Runs after Target has filled in the object, so a row can override its values, as the
        // last one does with the hull.
        std::function<void(KXObject &)> setup;
        bool byPlayer;
        int hits, kills;
        int killMe;
        int hull;
    };
    const Case cases[] = {
        {"player kill", [](KXObject &) {}, true, 1, 1, 1, -5},
        {"someone else's kill", [](KXObject &) {}, false, 0, 0, 0, -5},
        {"no kill credit", [](KXObject &o) { o.noKillCredit = 1; }, true, 1, 0, 0, -5},
        {"player cannot shoot it", [](KXObject &o) { o.PlayerCanShootMe = 0; }, true, 0, 0, 0, 20},
        {"invulnerable", [](KXObject &o) { o.Invulnerable = 1; }, true, 0, 0, 0, 20},
        {"a hit that does not kill", [](KXObject &o) { o.Hull = 500; }, true, 1, 0, 0, 475},
    };
    KXObject wingman;
    wingman.SetName("Wingman");
    for (const Case &c : cases) {
        rec.battle.Clear();
        KXObject *o = Target(0, 20, 10);
        c.setup(*o);
        const size_t effects = rec.scene.Effects().size();
        o->OnEvent(&rec.scene, Laser(25, 1, c.byPlayer ? &player : &wingman));
        EXPECT_EQ(rec.battle.Count("CountLaserHit"), c.hits) << c.what;
        EXPECT_EQ(rec.battle.Count("CountLaserKill"), c.kills) << c.what;
        EXPECT_EQ(o->PlayerKillMe, c.killMe) << c.what;
        EXPECT_EQ(o->Hull, c.hull) << c.what;
        // Only an invulnerable target shows no flash. One that the player cannot shoot still
        // flashes, although its hull stays at 20 and no hit is counted.
        const size_t flashes = o->Invulnerable ? 0 : 1;
        EXPECT_EQ(rec.scene.Effects().size(), effects + flashes) << c.what;
        rec.scene.DeleteObject(o);
    }
}

// The complete list of battle calls is compared, so a kill call of either weapon would fail the
// test, not just a laser kill.
TEST_F(DamageTest, AnAsteroidShotByThePlayerCountsAHitButNoKill) {
    auto *rock = new world::KXAsteroid;
    rock->Hull = 10;
    rec.scene.AddObject(rock);
    rock->OnEvent(&rec.scene, Laser(25, 1, &player));
    EXPECT_EQ(rec.battle.calls, (std::vector<std::string>{"CountLaserHit"}));
    EXPECT_EQ(rock->PlayerKillMe, 0);
}

// Shots that reach a wreck before its next update (when it explodes) count as hits, but the
// ship was destroyed once: by the shot that took its shield and hull, whoever fired it.
TEST_F(DamageTest, AShipGivesOneKillHoweverManyShotsReachItBeforeItExplodes) {
    // Carries the player's credit through its owner, as the event itself names no shooter. It
    // never enters the scene, so it can live on the stack and serve all rows.
    KXObject missile;
    missile.isMissile = 1;
    missile.owner = &player;
    KXObject wingman;
    wingman.SetName("Wingman");
    struct Case {
        // For example, in "mll" the missile makes the kill and the two lasers after it count as
        // hits only; in "wl" the wingman has already destroyed the ship, so the player's shot
        // gives a hit and no kill.
        const char *shots;  // l the player's laser, m the player's missile, w the wingman's laser
        int laserHits, laserKills, missileKills, killMe;
    };
    const Case cases[] = {
        {"lll", 3, 1, 0, 1},
        {"lm", 1, 1, 0, 1},
        {"mll", 2, 0, 1, 1},
        {"mm", 0, 0, 1, 1},
        {"wl", 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shots);
        rec.battle.Clear();
        KXObject *o = Target(0, 10, 10);
        // Without this mark a missile kill on a ship that is not a capital ship goes uncounted,
        // and the rows with a killing missile would expect the wrong numbers.
        o->difficultyScaled = 1;
        // The first shot of 25 already takes hull 10 to -15; the later ones meet a wreck that has
        // not been updated yet.
        for (const char *shot = c.shots; *shot; ++shot)
            o->OnEvent(&rec.scene,
                       *shot == 'm' ? Impact(25, 1, &missile) : Laser(25, 1, *shot == 'l' ? &player : &wingman));
        EXPECT_EQ(rec.battle.Count("CountLaserHit"), c.laserHits);
        EXPECT_EQ(rec.battle.Count("CountLaserKill"), c.laserKills);
        EXPECT_EQ(rec.battle.Count("CountMissileKill"), c.missileKills);
        EXPECT_EQ(o->PlayerKillMe, c.killMe);
        EXPECT_LE(o->Hull, 0);
        rec.scene.DeleteObject(o);
    }
    // The wreck explodes in its next update and takes no more shots.
    rec.battle.Clear();
    KXObject *o = Target(0, 10, 10);
    // The three shots give a single kill, and only the update after them changes the object's
    // state to exploding and hides it.
    for (int i = 0; i < 3; ++i) o->OnEvent(&rec.scene, Laser(25, 1, &player));
    EXPECT_EQ(rec.battle.Count("CountLaserKill"), 1);
    o->Update(&rec.scene, nullptr);
    EXPECT_EQ(o->exploding, 1);
    EXPECT_EQ(o->RenderObject, 0);
    rec.battle.Clear();
    o->OnEvent(&rec.scene, Laser(25, 1, &player));  // an exploding object takes no messages
    EXPECT_TRUE(rec.battle.calls.empty());
}

// A missile hit is counted in every row, but a kill only if the target is difficulty scaled or a
// capital ship. PlayerKillMe follows the kill count, not the hit count.
TEST_F(DamageTest, MissileCreditGoesToTheOwnersName) {
    KXObject missile;
    missile.isMissile = 1;
    missile.owner = &player;
    struct Case {
        int scaled, capital;
        int kills;
    };
    for (const Case c : {Case{1, 0, 1}, Case{0, 1, 1}, Case{0, 0, 0}}) {
        rec.battle.Clear();
        KXObject *o = Target(0, 10, 10);
        o->difficultyScaled = c.scaled;
        o->isCapitalShip = c.capital;
        o->OnEvent(&rec.scene, Impact(50, 1, &missile));
        EXPECT_EQ(rec.battle.Count("CountMissileHit"), 1);
        EXPECT_EQ(rec.battle.Count("CountMissileKill"), c.kills);
        EXPECT_EQ(o->PlayerKillMe, c.kills);
        rec.scene.DeleteObject(o);
    }
    // An owner that is gone credits nobody (the handle reads null).
    auto *gone = new KXObject;
    gone->SetName("ThePlayer");
    KXObject orphan;
    orphan.isMissile = 1;
    orphan.owner = gone;
    // The owner's name matched the player's, but with the object deleted there is no name left to
    // compare, so neither a hit nor a kill is counted.
    delete gone;
    rec.battle.Clear();
    KXObject *o = Target(0, 10, 10);
    o->difficultyScaled = 1;
    o->OnEvent(&rec.scene, Impact(50, 1, &orphan));
    EXPECT_TRUE(rec.battle.calls.empty());
    // The damage does not depend on the credit: 10 less 50 is -40 even for an ownerless missile.
    EXPECT_EQ(o->Hull, -40);
}

// An impact with a pickup is diverted to OnPickup before any damage is done: the 50 in the event
// would destroy this object, yet hull and shield keep their values.
TEST_F(DamageTest, PickUpsGoToOnPickup) {
    // Overrides the hook just to remember what it was given, so the test sees the call without the
    // effects of a real pickup.
    struct Collector : KXObject {
        KXObject *picked = nullptr;
        void OnPickup(KXObject *p) override { picked = p; }
    };
    auto *c = new Collector;
    c->Hull = 10;
    c->Shield = 5;
    rec.scene.AddObject(c);
    KXObject box;
    box.isPickup = 1;
    c->OnEvent(&rec.scene, Impact(50, 1, &box));
    EXPECT_EQ(c->picked, &box);
    EXPECT_EQ(c->Hull, 10);
    EXPECT_EQ(c->Shield, 5);
}

// Three updates add 4 each to a shield of 90: 94, 98, then 102, which is held at the maximum of
// 100. The cooldown goes 2, 1, 0 and stays at 0 instead of turning negative.
TEST_F(DamageTest, ShieldRechargesAndCooldownRunsDownWhileAlive) {
    KXObject *o = Target(90, 10, 10);
    o->MaxShield = 100;
    o->ShieldCharge = 4;
    o->fireCooldown = 2;
    for (int i = 0; i < 3; ++i) o->UpdateLife(&rec.scene, nullptr);
    EXPECT_EQ(o->Shield, 100);
    EXPECT_EQ(o->fireCooldown, 0);
}

// --- explosions, frame by frame -------------------------------------------------------------

TEST_F(DamageTest, ShortExplosionLastsAsLongAsItsSprite) {
    KXObject *o = Target(0, 0, 10);
    o->ExplosionAnim = world::LoadSprite("gfx/boom.spr");
    o->ExplosionRadius = 0x20000;
    // The time is copied into deathTimer but does not set the length here: the object is gone in
    // frame 5, long before 77 frames have passed.
    o->ExplosionTime = 77;
    o->explosionVolume = 100;
    // Kept because the scene deletes the object during an update. From then on the pointer
    // dangles, while looking up the handle gives null.
    const uint32_t handle = o->ResourceHandle();
    rec.scene.Update(nullptr);  // frame 1: the explosion starts
    EXPECT_EQ(o->exploding, 1);
    EXPECT_EQ(o->RenderObject, 0);
    EXPECT_EQ(o->IsCollide, 0);
    EXPECT_EQ(o->deathTimer, 77);
    ASSERT_NE(o->DeathEffect(), nullptr);
    EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/fighter_exp.wav"), 1);
    // The outro of four letters: the sprite's animation ends in the fourth effect update, the
    // object notices it in the frame after.
    int removedAt = 0;
    // Stops at the removal; if it never comes, removedAt stays 0 and the check below fails instead
    // of looping on.
    for (int frame = 2; frame <= 8 && !removedAt; ++frame) {
        rec.scene.Update(nullptr);
        if (!script::ScriptResource::FromHandle(handle)) removedAt = frame;
    }
    // The effect made in frame 1 is updated in that same frame, so its four updates fall in frames
    // 1 to 4 and the object leaves in frame 5.
    EXPECT_EQ(removedAt, 5);
    EXPECT_TRUE(rec.scene.Effects().empty());
}

TEST_F(DamageTest, ShortExplosionWithoutSpriteIsOverInTheNextUpdate) {
    KXObject *o = Target(0, 0, 10);
    // Target gives the object a hit sprite, so it is dropped here to leave none at all. The first
    // update still starts the explosion and the object survives it; the second finds no effect to
    // wait for.
    o->HitAnim.reset();
    const uint32_t handle = o->ResourceHandle();
    rec.scene.Update(nullptr);
    EXPECT_NE(script::ScriptResource::FromHandle(handle), nullptr);
    rec.scene.Update(nullptr);
    EXPECT_EQ(script::ScriptResource::FromHandle(handle), nullptr);
}

TEST_F(DamageTest, LongExplosionTimelines) {
    struct Case {
        bool capital;
        // All three are death frames. Bursts come at every third frame below burstsUntil, one
        // blast at blastAt hides the wreck, and the object is deleted at overAt.
        int burstsUntil, blastAt, overAt;
    };
    for (const Case c : {Case{false, 80, 100, 130}, Case{true, 140, 180, 220}}) {
        rec.sound.Clear();
        // A model-less wreck: its bursts are at its centre.
        KXObject *o = Target(0, 0, 0);
        o->IsLongExplosion = 1;
        o->isCapitalShip = c.capital ? 1 : 0;
        // The two maxima differ so that the check on the hull can tell which one was copied into
        // it.
        o->MaxShield = 700;
        o->MaxHull = 900;
        o->ExplosionAnim = world::LoadSprite("gfx/boom.spr");
        o->HitRadius = 0x10000;
        o->explosionVolume = 200;
        const uint32_t handle = o->ResourceHandle();
        // This update is death frame 0, so n in the loop below is the death frame reached by each
        // later update.
        rec.scene.Update(nullptr);  // starts the explosion: death frame 0
        EXPECT_EQ(o->Hull, 700) << "the shield maximum";
        EXPECT_EQ(o->RenderObject, 1);
        EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/capitalship_exp.wav"), 1);

        std::vector<int> burstFrames, blastFrames;
        int removedAt = 0;
        for (int n = 1; n <= c.overAt + 2; ++n) {
            // A copy taken before the update; whatever is in the scene afterwards but not in here
            // was made in this frame.
            std::vector<render3d::Y3DObject *> before = rec.scene.Effects();
            rec.scene.Update(nullptr);
            // This has to come before anything that reads o, since the update may just have
            // deleted it. At the removal frame the loop ends without looking at the object.
            if (!script::ScriptResource::FromHandle(handle)) {
                removedAt = n;
                break;
            }
            for (render3d::Y3DObject *e : rec.scene.Effects()) {
                if (std::find(before.begin(), before.end(), e) != before.end()) continue;
                // The cast is unchecked and holds because the effects in this scene are sprite
                // effects. A test that adds another kind must not share this loop.
                auto *fx = static_cast<world::SpriteEffect *>(e);
                // Bursts are attached to the wreck and move with it, whereas the final blast is
                // free, which is how the two are told apart.
                if (fx->attached.Get() == o) {
                    burstFrames.push_back(n);
                    EXPECT_EQ(fx->offset, render3d::Vec3{});
                    EXPECT_EQ(fx->scale, n * 24 + 15) << "made at n x 24, grown once";
                } else {
                    blastFrames.push_back(n);
                }
            }
            EXPECT_EQ(o->RenderObject, n < c.blastAt ? 1 : 0) << n;
            EXPECT_EQ(o->Hull, 700);
        }
        std::vector<int> expectedBursts;
        // For the small wreck this gives 3, 6, ..., 78, which is 26 bursts; for the capital ship 3
        // to 138, which is 46.
        for (int n = 3; n < c.burstsUntil; n += 3) expectedBursts.push_back(n);
        EXPECT_EQ(burstFrames, expectedBursts);
        EXPECT_EQ(blastFrames, std::vector<int>{c.blastAt});
        EXPECT_EQ(removedAt, c.overAt);
        // Leftover effects would otherwise be carried into the next row.
        for (render3d::Y3DObject *e : rec.scene.Effects()) rec.scene.DeleteEffect(e);
    }
}

// Other wrecks are deleted at frame 130, but the scene's player stays and its frame count simply
// runs on. The first of the 300 updates is frame 0, hence 299.
TEST_F(DamageTest, TheScenesPlayerIsNotRemovedByItsLongExplosion) {
    player.Hull = 0;
    player.IsLongExplosion = 1;
    for (int n = 0; n < 300; ++n) rec.scene.Update(nullptr);
    EXPECT_TRUE(rec.scene.Contains(&player));
    EXPECT_EQ(player.explosionFrame, 299);
}

TEST_F(DamageTest, BurstsOfALongExplosionSitOnModelVertices) {
    // Without a model the burst is at the centre; the random vertex needs one (see kxobject tests
    // for models): here only the effect follows the object and detaches once it is gone.
    KXObject *o = Target(0, 0, 0);
    o->IsLongExplosion = 1;
    // Four updates reach death frame 3, the first one that makes a burst.
    for (int n = 0; n < 4; ++n) rec.scene.Update(nullptr);
    world::SpriteEffect *burst = nullptr;
    for (render3d::Y3DObject *e : rec.scene.Effects())
        if (static_cast<world::SpriteEffect *>(e)->attached.Get() == o) burst = static_cast<world::SpriteEffect *>(e);
    ASSERT_NE(burst, nullptr);
    // Moves the wreck without an update, so that only UpdatePosition can carry the burst along.
    o->position = {5 << 16, 0, 0};
    burst->UpdatePosition();
    EXPECT_EQ(burst->position, o->position);
    const render3d::Vec64 last = burst->position;
    // From here the attachment reads null, and the burst keeps its last place instead of following
    // a deleted object.
    rec.scene.DeleteObject(o);
    burst->UpdatePosition();
    EXPECT_EQ(burst->position, last);
    EXPECT_EQ(burst->attached.Get(), nullptr);
}

}  // namespace

namespace {

// Uses the model fixture because a random vertex needs a loaded mesh, which the model-less wrecks
// above do not have.
class LongExplosionModelTest : public render3d_test::ModelRenderTest {};

TEST_F(LongExplosionModelTest, BurstsSitOnRandomVerticesOfTheNearModel) {
    render3d_test::TestModel m;
    // The three vertices differ in x and y alone, so that pair is enough to tell them apart in the
    // set below.
    m.vertices = {{-4, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    m.faces = {render3d_fixtures::Y3DBytes::Face{}};
    AddModel("wreck.y3d", m);
    testsupport::RecordingScene rec;
    auto *o = new KXObject;
    o->SetModelLods("wreck.y3d", 0, "wreck.y3d", 0, "wreck.y3d", 0, 0, -1, &rec.scene);
    o->HitAnim = std::make_unique<engine::SpriteAnimation>();
    o->IsLongExplosion = 1;
    rec.scene.AddObject(o);
    // A fixed seed makes the draws repeatable, so the check that all three vertices turn up cannot
    // fail by chance.
    engine::SeedRand(7);
    const render3d::Y3DMesh *model = render3d::GetModel(o->modelSlot[0]);
    ASSERT_NE(model, nullptr);
    std::set<std::pair<int, int>> seen;
    // Updating the object alone keeps every burst in the scene to be counted. The first update is
    // frame 0, so 79 updates end at frame 78.
    for (int n = 0; n < 79; ++n) o->Update(&rec.scene, nullptr);  // the effects are not updated
    int bursts = 0;
    for (render3d::Y3DObject *e : rec.scene.Effects()) {
        const auto *fx = static_cast<world::SpriteEffect *>(e);
        ++bursts;
        // Compared with the loaded mesh, not with the numbers above, because offsets are in the
        // units the mesh is stored in.
        EXPECT_NE(std::find(model->vertices.begin(), model->vertices.end(), fx->offset), model->vertices.end());
        seen.insert({fx->offset.x, fx->offset.y});
    }
    EXPECT_EQ(bursts, 26);  // n = 3, 6, ..., 78
    EXPECT_EQ(seen.size(), 3u) << "every vertex is picked in 26 draws";
    rec.scene.DeleteObject(o);
}

}  // namespace
