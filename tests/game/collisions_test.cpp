/*
 * Runs the collision pass over small scenes and checks who is told of a hit, what damage is dealt
 * and which way a ship is told to steer. The fixture builds recording ships, places them as
 * spheres or box models and lists them in a scene; the pass then calls back into the ships, which
 * store what they hear. Tests call CheckCollisions directly for a single pass, or step the scene
 * with Frames, where the pass runs on odd frames only. The scene lists its newest object first, so
 * the order in which a test creates ships decides the order of the sweep.
 */
#include "game/collisions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/scene.h"
#include "objects/trigger.h"
#include "render3d/math/mathtables.h"
#include "support/filefixture.h"
#include "support/recordinghosts.h"
#include "support/worldbodies.h"

namespace {

using render3d::Vec3;
using testsupport::At;
using testsupport::Fx;
using world::KXObject;
using world::KXScene;

// One call of SetAvoidDirection. The vector is copied, so the record does not depend on how long
// the caller's pointer stays valid; null is kept apart because a null call stores a zero vector.
struct Avoid {
    int64_t frame;
    bool null;
    Vec3 direction;
};

// Remembers what the pass tells it.
class Ship : public KXObject {
public:
    // Records first and then hands the event to the base class, so the normal reaction still takes
    // place. onImpact runs in the middle of the pass, which lets a test change the scene while the
    // sweep is under way.
    int OnEvent(KXScene *scene, const world::ObjectEvent &event) override {
        if (event.message == world::MSG_IMPACT) {
            impacts.push_back(dynamic_cast<KXObject *>(event.other));
            if (onImpact) onImpact();
        }
        if (event.message == world::MSG_LASER_HIT) ++laserHits;
        if (event.message == world::MSG_DESTROYED) destroyed.push_back(dynamic_cast<KXObject *>(event.other));
        return KXObject::OnEvent(scene, event);
    }
    void OnAttackedBy(KXScene *, KXObject *) override { ++attacked; }
    void SetAvoidDirection(const Vec3 *d) override {
        // A ship made without the fixture's helpers has no scene_ and records frame 0.
        avoids_.push_back({scene_ ? scene_->frameCounter : 0, d == nullptr, d ? *d : Vec3{}});
    }
    void OnCollide(KXObject *) override { ++bumps; }

    KXScene *scene_ = nullptr;
    std::vector<KXObject *> impacts;
    std::vector<KXObject *> destroyed;
    std::vector<Avoid> avoids_;
    std::function<void()> onImpact;
    int laserHits = 0;
    int attacked = 0;
    int bumps = 0;
};

class CollisionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        scene.battle = &battle;
    }
    void TearDown() override {
        // The ships are destroyed before the scene, as members go in reverse order of declaration.
        // Taking them out here keeps the scene from holding pointers to dead ships.
        for (KXObject *o : scene.Objects()) scene.RemoveObject(o);
        render3d::FreeAllModels();
    }
    // A ship tested as a sphere, listed in the scene (owned by the test).
    Ship &Sphere(double radius, double x, double y = 0, double z = 0, int active = 1) {
        // The vector holds pointers, so the returned reference stays valid when more ships are
        // added. It also keeps a ship alive after it has left the scene.
        ships.push_back(std::make_unique<Ship>());
        Ship &s = *ships.back();
        testsupport::MakeSphere(s, radius, At(x, y, z));
        s.IsActive = active;
        s.Hull = s.MaxHull = 100;
        s.scene_ = &scene;
        scene.AddObject(&s);
        return s;
    }
    // Like Sphere, but the shape comes from an installed model slot and the ship is inactive
    // unless asked otherwise.
    Ship &Model(int slot, double x, double y = 0, double z = 0, int active = 0) {
        ships.push_back(std::make_unique<Ship>());
        Ship &s = *ships.back();
        testsupport::MakeModelObject(s, slot, At(x, y, z));
        s.IsActive = active;
        s.Hull = s.MaxHull = 100;
        s.scene_ = &scene;
        scene.AddObject(&s);
        return s;
    }
    // The first update is frame 1, so six updates give three passes, on frames 1, 3 and 5.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Update(nullptr);
    }

    // Declared before the scene, which points to it, so that it is destroyed after it.
    testsupport::RecordingBattleHost battle;
    KXScene scene;
    std::vector<std::unique_ptr<Ship>> ships;
};

TEST_F(CollisionsTest, TheWholeUnitBoxKeepsPairsFifteenUnitsApartAtMost) {
    testing_files::ProgramFolderScope folder;
    // The sphere sits 1.0 inside the box's face either way; only the distance of the centres
    // differs.
    struct Case {
        double half;
        bool hit;
    };
    const Case cases[] = {{14.0, true}, {16.0, false}};
    int n = 0;
    for (const Case &c : cases) {
        const int slot = testsupport::InstallBoxModel(folder, "box" + std::to_string(n++) + ".y3d", c.half, c.half,
                                                      c.half);
        Ship &box = Model(slot, 0);
        // With a half size of 14 the centres are 15 apart and the pair is hit. With 16 they are 17
        // apart and the pair is passed over, although the sphere's radius of 4 reaches across the
        // face. One active partner is enough for the test.
        Ship &fighter = Sphere(4.0, c.half + 1.0);
        world::CheckCollisions(scene);
        EXPECT_EQ(!fighter.impacts.empty(), c.hit) << c.half;
        EXPECT_EQ(!box.impacts.empty(), c.hit) << c.half;
        // Both leave the scene so that the next case starts with its own pair alone.
        scene.RemoveObject(&box);
        scene.RemoveObject(&fighter);
    }
}

// A is active and B is not, so A's sweep finds the pair. An owner and its missile ignore each
// other, and NotCollide on B silences both sides. A player's missile that may not shoot B still
// learns of its own impact, but B hears nothing.
TEST_F(CollisionsTest, WhoIsToldOfAHit) {
    struct Case {
        const char *name;
        bool ownerPair, notCollide, playerMissile, canShoot, aInformed, bInformed;
    };
    const Case cases[] = {
        {"ram", false, false, false, true, true, true},
        {"own missile", true, false, false, true, false, false},
        {"NotCollide", false, true, false, true, false, false},
        {"player's missile, may not shoot", false, false, true, false, true, false},
        {"player's missile, may shoot", false, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        Ship &b = Sphere(2.0, 1.0, 0, 0, 0);
        Ship &a = Sphere(2.0, 0.0);  // listed first: the head of the list
        Ship player;
        player.isPlayer = 1;
        player.SetName("ThePlayer");
        // Both lines set a.owner, so a case may use only one of the two flags.
        if (c.ownerPair) a.owner = &b;
        if (c.playerMissile) a.owner = &player;
        b.NotCollide = c.notCollide ? 1 : 0;
        b.PlayerCanShootMe = c.canShoot ? 1 : 0;
        world::CheckCollisions(scene);
        EXPECT_EQ(a.impacts.size(), c.aInformed ? 1u : 0u) << c.name;
        EXPECT_EQ(b.impacts.size(), c.bInformed ? 1u : 0u) << c.name;
        EXPECT_EQ(a.attacked, c.aInformed ? 1 : 0) << c.name;
        EXPECT_EQ(b.attacked, c.bInformed ? 1 : 0) << c.name;
        scene.RemoveObject(&a);
        scene.RemoveObject(&b);
    }
}

// Each ship's sweep could find the other, but the pair must be reported once per side, or damage
// would count twice.
TEST_F(CollisionsTest, EachPairIsHandledOnceWhenBothAreActive) {
    Ship &b = Sphere(2.0, 1.0);
    Ship &a = Sphere(2.0, 0.0);
    world::CheckCollisions(scene);
    EXPECT_EQ(a.impacts, std::vector<KXObject *>{&b});
    EXPECT_EQ(b.impacts, std::vector<KXObject *>{&a});
}

TEST_F(CollisionsTest, DamageIsExchangedWithEachOthersCollisionDamage) {
    Ship &b = Sphere(2.0, 1.0);
    Ship &a = Sphere(2.0, 0.0);
    a.CollisionDamage = 30;
    b.CollisionDamage = 5;
    world::CheckCollisions(scene);
    // Each hull starts at 100 and loses the other's damage: 100 - 5 = 95 for A and 100 - 30 = 70
    // for B.
    EXPECT_EQ(a.Hull, 95);
    EXPECT_EQ(b.Hull, 70);
}

TEST_F(CollisionsTest, TwoModelObjectsPassThroughEachOther) {
    testing_files::ProgramFolderScope folder;
    const int slot = testsupport::InstallBoxModel(folder, "hull.y3d", 4, 4, 4);
    Ship &a = Model(slot, 0, 0, 0, 1);
    Ship &b = Model(slot, 1, 0, 0, 1);
    // Four frames hold two passes, and neither reports a pair although the centres are only 1
    // apart and each box reaches 4 from its centre.
    Frames(4);
    EXPECT_TRUE(a.impacts.empty());
    EXPECT_TRUE(b.impacts.empty());
}

TEST_F(CollisionsTest, ModelObjectWithoutItsCollisionModelIsTestedAsASphere) {
    testing_files::ProgramFolderScope folder;
    const int slot = testsupport::InstallBoxModel(folder, "hull.y3d", 4, 4, 4);
    Ship &hulk = Model(slot, 0);
    // Without a collision model the hulk falls back to its radius and still takes part in the
    // pass.
    hulk.collisionLod = -1;
    Ship &fighter = Sphere(2.0, 2.0);
    world::CheckCollisions(scene);
    EXPECT_EQ(fighter.impacts, std::vector<KXObject *>{&hulk});
}

TEST_F(CollisionsTest, PickUpIsTriggeredByThePlayerOnlyAndLeavesWithItsEvents) {
    struct CountingTrigger : world::KXNULL {
        void Trigger(KXScene *s, KXObject *by) override {
            ++*count;
            KXNULL::Trigger(s, by);
        }
        // The count lives in the test, so it can be read after the pick-up has left the scene.
        int *count = nullptr;
    };
    int triggered = 0;
    auto *pickup = new CountingTrigger;
    pickup->count = &triggered;
    testsupport::MakeSphere(*pickup, 2.0, At(0, 0, 0));
    pickup->Hull = 1;
    scene.AddObject(pickup);
    Ship &fighter = Sphere(2.0, 0.5);
    // Passes run on frames 1 and 3, so the fighter has had two chances to trigger it.
    Frames(3);
    EXPECT_EQ(triggered, 0) << "a fighter does not trigger it";
    EXPECT_TRUE(fighter.impacts.empty());

    scene.RemoveObject(&fighter);
    Ship &player = Sphere(2.0, 0.5);
    player.isPlayer = 1;
    player.SetName("ThePlayer");
    scene.player = &player;
    Frames(1);  // an even frame: no pass
    EXPECT_EQ(triggered, 0);
    EXPECT_TRUE(scene.Contains(pickup));
    Frames(1);
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(scene.Contains(pickup)) << "gone in the frame that used it";
    EXPECT_EQ(player.destroyed.size(), 1u);
    EXPECT_TRUE(player.impacts.empty()) << "touching a pick-up is no impact";
    // Frames 6 to 9 include two more passes, with the player still in place; a used pick-up must
    // not fire again.
    Frames(4);
    EXPECT_EQ(triggered, 1);
}

// A ship that avoids is told in every pass, even when the way is free. The null call is what ends
// an earlier evasion, so it must not be left out.
TEST_F(CollisionsTest, AvoidDirectionIsNullWithNothingAheadOnOddFrames) {
    Ship &fighter = Sphere(1.0, 0.0);
    fighter.avoids = 1;
    Frames(6);
    ASSERT_EQ(fighter.avoids_.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(fighter.avoids_[k].frame, static_cast<int64_t>(2 * k + 1));
        EXPECT_TRUE(fighter.avoids_[k].null);
    }
}

TEST_F(CollisionsTest, AvoidDirectionPointsAwayFromASolidObjectAhead) {
    // The centres are 6 apart and the radii add up to 3, so the two do not touch. The direction
    // comes from looking ahead along the velocity, and the rock gets no impact.
    Ship &rock = Sphere(2.0, 6.0, 0, 0, 0);
    Ship &fighter = Sphere(1.0, 0.0);
    fighter.avoids = 1;
    fighter.Speed = Fx(0.3);
    fighter.velocity = {Fx(0.3), 0, 0};
    fighter.MaxDx = 20;
    world::CheckCollisions(scene);
    ASSERT_EQ(fighter.avoids_.size(), 1u);
    EXPECT_FALSE(fighter.avoids_[0].null);
    EXPECT_LT(fighter.avoids_[0].direction.x, 0);
    EXPECT_EQ(fighter.bumps, 1);
    EXPECT_TRUE(rock.impacts.empty());

    // Cleared so that index 0 is the answer of the second pass.
    fighter.avoids_.clear();
    rock.solid = 0;  // triggers and rockets are not steered around
    world::CheckCollisions(scene);
    ASSERT_EQ(fighter.avoids_.size(), 1u);
    EXPECT_TRUE(fighter.avoids_[0].null);
}

TEST_F(CollisionsTest, LookAheadAndPush) {
    KXObject o;
    o.radius = Fx(2);
    o.position = At(1, 2, 3);
    o.velocity = {Fx(0.5), 0, 0};
    o.Speed = Fx(0.5);
    o.MaxDx = 20;
    o.renderMode = 0;
    world::LookAhead la = world::CollisionLookAhead(o);
    // The centre moves ahead by 15 times the velocity: 1 + 15 * 0.5 = 8.5. The radius grows with
    // speed as well, here to about 2 * (1.6 + 10 * 0.5) = 13.2.
    EXPECT_EQ(la.centre, At(8.5, 2, 3));
    EXPECT_EQ(la.radius, (int64_t{Fx(2)} * (104857 + 10 * Fx(0.5))) >> 16);
    o.renderMode = 1;
    la = world::CollisionLookAhead(o);
    // In this mode the radius is 2 * (1 + 12 * 0.5) = 14.
    EXPECT_EQ(la.radius, (int64_t{Fx(2)} * (Fx(1) + 12 * Fx(0.5))) >> 16);  // k = (24 - 20) / 2 + 10

    // Huge overlaps saturate instead of wrapping.
    KXObject big, other;
    big.radius = other.radius = 0x7FFFFFFF;
    big.renderMode = other.renderMode = 1;
    other.position = At(10, 0, 0);
    Vec3 push;
    ASSERT_TRUE(world::ComputePush(big, other, push));
    // The other object lies towards positive x, so the push goes to negative x and stops at the
    // lowest 32-bit value. Wrapping would turn it towards the obstacle.
    EXPECT_EQ(push.x, INT32_MIN);
    EXPECT_EQ(push.y, 0);
    other.position = At(1000, 0, 0);
    big.radius = other.radius = Fx(1);
    EXPECT_FALSE(world::ComputePush(big, other, push));
}

TEST_F(CollisionsTest, CallbacksThatAddObjectsDoNotLoseTheSweep) {
    // A, B and C overlap; A's first impact adds a far object at the head of the list, which
    // moves every entry by one. A must still meet C.
    Ship &c = Sphere(2.0, -1.0, 0, 0, 0);
    Ship &b = Sphere(2.0, 1.0, 0, 0, 0);
    Ship &a = Sphere(2.0, 0.0);
    std::unique_ptr<Ship> spawned;
    a.onImpact = [&] {
        // A is hit twice. A second spawn would destroy the first ship while the scene still lists
        // it.
        if (spawned) return;
        spawned = std::make_unique<Ship>();
        testsupport::MakeSphere(*spawned, 2.0, At(500, 0, 0));
        spawned->IsActive = 1;
        scene.AddObject(spawned.get());
    };
    world::CheckCollisions(scene);
    EXPECT_EQ(a.impacts.size(), 2u);
    // B and C overlap too, but both are inactive, so neither sweeps for the other.
    EXPECT_EQ(b.impacts, std::vector<KXObject *>{&a});
    EXPECT_EQ(c.impacts, std::vector<KXObject *>{&a});
    // The spawned ship dies with this test body, before TearDown runs, so it must leave the scene
    // here.
    scene.RemoveObject(spawned.get());
}

TEST_F(CollisionsTest, ObjectRemovedByACallbackLeavesThePass) {
    Ship &b = Sphere(2.0, 1.0);
    Ship &a = Sphere(2.0, 0.0);
    Ship &c = Sphere(2.0, -1.0, 0, 0, 0);
    // A leaves the scene inside its own event handler, but the fixture still owns it, so the
    // running call and the checks below remain valid.
    a.onImpact = [&] { scene.RemoveObject(&a); };
    world::CheckCollisions(scene);
    EXPECT_EQ(a.impacts.size(), 1u) << "no more sweeps for A once it left";
    EXPECT_TRUE(b.impacts.size() <= 1u);
    (void)c;
}

TEST_F(CollisionsTest, ObjectsBeyondTheRoomAreLeftOut) {
    std::vector<Ship *> crowd;
    // Radius 1 at a spacing of 40 keeps the crowd from hitting each other.
    for (size_t k = 0; k < world::COLLISION_ROOM; ++k) crowd.push_back(&Sphere(1.0, 1000.0 + 40.0 * k));
    // Listed last, so beyond the room: the two overlap but are not taken.
    Ship &b = Sphere(2.0, 1.0);
    Ship &a = Sphere(2.0, 0.0);
    (void)crowd;
    scene.RemoveObject(&b);
    scene.RemoveObject(&a);
    for (KXObject *o : scene.Objects()) scene.RemoveObject(o);
    // Put them behind the crowd: the list is newest first.
    scene.AddObject(&a);
    scene.AddObject(&b);
    // Adding the crowd last puts it at the front, where it fills the room exactly; B and then A
    // follow behind it.
    for (Ship *s : crowd) scene.AddObject(s);
    world::CheckCollisions(scene);
    EXPECT_TRUE(a.impacts.empty());
    // Two fewer ahead of them: both are taken.
    scene.RemoveObject(crowd[crowd.size() - 1]);
    // Removing only one would let in B alone, and A would still have no partner.
    scene.RemoveObject(crowd[crowd.size() - 2]);
    world::CheckCollisions(scene);
    EXPECT_EQ(a.impacts.size(), 1u);
}

}  // namespace
