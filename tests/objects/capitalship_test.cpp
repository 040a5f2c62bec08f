/*
 * Checks how a capital ship picks targets, fires its turrets in turn, moves and takes events. The
 * fixture puts a ship of the blue group and enemies of the red group into a recording scene; a
 * test calls Update once per frame and reads the shots the scene recorded. The number of guns and
 * the fire rate set the frames between two shots, and the gun seed decides which model vertices
 * carry the turrets. Most checks count frames from the ship's first Update, so extra calls would
 * shift them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/capitalship.h"
#include "render3d/assets/modelcache.h"
#include "render3d/math/mat3.h"
#include "render3d/math/vec64.h"
#include "support/recordinghosts.h"
#include "support/y3dmodel_fixture.h"

namespace {

using render3d::Vec3;
using render3d::Vec64;
using world::KXCapitalShip;
using world::KXObject;

// One world unit in 16.16 fixed point.
constexpr int64_t UNIT = 65536;

class CapitalShipTest : public render3d_test::ModelRenderTest {
protected:
    void SetUp() override {
        ModelRenderTest::SetUp();
        // A fixed seed makes the jitter of the shots the same in every run.
        engine::SeedRand(3);
        render3d_test::TestModel m;
        // Six vertices give the turrets six places to sit; the seed test below relies on this
        // number.
        m.vertices = {{-4, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, -4, 0}, {0, 0, 6}, {0, 0, -6}};
        m.faces = {render3d_fixtures::Y3DBytes::Face{}};
        AddModel("cruiser.y3d", m);
    }

    KXCapitalShip *AddShip(int gunNum, int fireRate, int seed = 1234) {
        // The scene takes the ship over and deletes it, so a test keeps only a plain pointer.
        auto *s = new KXCapitalShip;
        s->SetModelLods("cruiser.y3d", 0, "cruiser.y3d", 0, "cruiser.y3d", 0, 0, -1, &rec.scene);
        s->Group = "blue";
        s->EnemyGroup = "red";
        s->Hull = s->MaxHull = 1000;
        s->System = s->MaxSystem = 100;
        s->GunNum = gunNum;
        s->FireRate = fireRate;
        s->LTTL = 40;
        s->LaserPower = 7;
        s->GunSeed = seed;
        rec.scene.AddObject(s);
        return s;
    }
    KXObject *AddEnemy(const Vec64 &at) {
        auto *o = new KXObject;
        o->Group = "red";
        o->Hull = o->MaxHull = 100;
        o->position = at;
        rec.scene.AddObject(o);
        return o;
    }
    // The world position of turret k of the (unturned) ship.
    Vec64 TurretAt(const KXCapitalShip &s, int k) {
        const int v = s.TurretVertex(k);
        // This cannot be an ASSERT, which needs a function that returns void.
        EXPECT_GE(v, 0);
        Vec64 p = s.position;
        // The vertex is added without being turned by the ship's orientation, so the result holds
        // only while the ship has not rotated.
        render3d::AddVec64(p, render3d::GetModel(s.modelSlot[0])->vertices[static_cast<size_t>(v)]);
        return p;
    }

    testsupport::RecordingScene rec;
};

TEST_F(CapitalShipTest, FourTurretsAtRateTwentyFireEveryFiveFramesInTurn) {
    KXCapitalShip *s = AddShip(4, 20);
    AddEnemy({0, 0, 20 * UNIT});
    std::vector<int> frames;
    std::vector<Vec64> from;
    for (int frame = 1; frame <= 40; ++frame) {
        // Cleared before each update, so what is recorded belongs to this frame alone.
        rec.shots.shots.clear();
        s->Update(&rec.scene, nullptr);
        ASSERT_LE(rec.shots.shots.size(), 1u);
        if (rec.shots.shots.empty()) continue;
        frames.push_back(frame);
        from.push_back(rec.shots.shots[0].position);
        const world::ShotRequest &shot = rec.shots.shots[0];
        // 1.2 units per frame: 1.2 x 65536 is 78643.2, cut to a whole number.
        EXPECT_EQ(shot.speed, 78643);
        EXPECT_EQ(shot.lifetime, 40);
        EXPECT_EQ(shot.power, 7);
        EXPECT_GT(shot.direction.z, 60000);  // toward the target, a little jittered
    }
    // Rate 20 over 4 turrets gives one shot every 5 frames, each turret firing once in 20.
    EXPECT_EQ(frames, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40}));
    ASSERT_EQ(from.size(), 8u);
    // The turn moves on before the shot, so the first comes from turret 1 and the fourth from
    // turret 0.
    for (size_t i = 0; i < from.size(); ++i) EXPECT_EQ(from[i], TurretAt(*s, static_cast<int>((i + 1) % 4))) << i;
}

TEST_F(CapitalShipTest, TheSameGunSeedPutsTurretsOnTheSameVertices) {
    KXCapitalShip *a = AddShip(4, 20, 99);
    KXCapitalShip *b = AddShip(4, 20, 99);
    b->position = {50 * UNIT, 0, 0};
    std::vector<int> va, vb;
    for (int k = 0; k < 4; ++k) {
        va.push_back(a->TurretVertex(k));
        vb.push_back(b->TurretVertex(k));
        EXPECT_EQ(a->TurretVertex(k), va.back());  // the same at every call
    }
    EXPECT_EQ(va, vb);
    // The sequence itself: seed x 214013 + 2531011, (seed >> 16) & 0x7fff, mod 6 vertices.
    uint32_t seed = 99;
    seed = seed * 214013u + 2531011u;
    // For seed 99 the step gives 23718298; shifted by 16 that is 361, and 361 mod 6 puts turret 0
    // on vertex 1.
    EXPECT_EQ(va[0], static_cast<int>(((seed >> 16) & 0x7fff) % 6));
}

TEST_F(CapitalShipTest, AnOutOfRangeTargetStaysChosenUntilTheNextMultipleOfFive) {
    KXCapitalShip *s = AddShip(4, 8);  // a turret every 2 frames
    AddEnemy({0, 0, 200 * UNIT});
    int firstShot = 0;
    for (int frame = 1; frame <= 30 && !firstShot; ++frame) {
        // Joins just after the choice on frame 10. A new choice needs a frame that is a multiple
        // of five and also a turret's turn, here every second frame, so frame 15 passes and frame
        // 20 is the next.
        if (frame == 11) AddEnemy({0, 0, 10 * UNIT});
        rec.shots.shots.clear();
        s->Update(&rec.scene, nullptr);
        if (!rec.shots.shots.empty()) firstShot = frame;
    }
    // Chosen on frame 10 (out of range); the near one is taken on frame 20.
    EXPECT_EQ(firstShot, 20);
}

TEST_F(CapitalShipTest, ADisabledShipSpinsButNeitherMovesNorFires) {
    KXCapitalShip *s = AddShip(4, 20);
    AddEnemy({0, 0, 20 * UNIT});
    s->Speed = UNIT;
    s->Rotation = {0, 10 * static_cast<int32_t>(UNIT), 0};
    s->System = 0;
    for (int frame = 1; frame <= 20; ++frame) s->Update(&rec.scene, nullptr);
    EXPECT_EQ(s->position, Vec64{});
    EXPECT_TRUE(rec.shots.shots.empty());
    // Ten units of 4096 per frame for 20 frames make 200, about 17.6 degrees, whose sine times
    // 65536 is 19792. The margin takes up the rounding of 20 small turns, and abs leaves the
    // direction open.
    EXPECT_NEAR(std::abs(render3d::MatColumn(s->orientation, 2).x), 19792, 300);  // 200 of 4096 about y
    s->System = 10;
    s->Update(&rec.scene, nullptr);
    EXPECT_NE(s->position, Vec64{});
}

TEST_F(CapitalShipTest, TurretsWithoutGunsRateOrVerticesNeverFire) {
    struct Case {
        int gunNum, fireRate;
        bool model;
    };
    // Rate 3 over 4 turrets is 0 in whole numbers, so there is no interval to count by; with 0
    // guns the division itself must not happen. The last case has guns and a rate but no model to
    // take vertices from.
    const Case cases[] = {{0, 20, true}, {4, 3, true}, {4, 0, true}, {-1, 20, true}, {4, 20, false}};
    for (const Case &c : cases) {
        KXCapitalShip *s = AddShip(c.gunNum, c.fireRate);
        if (!c.model) s->modelSlot[0] = render3d::NO_MODEL;
        KXObject *e = AddEnemy({0, 0, 20 * UNIT});
        rec.shots.shots.clear();
        for (int frame = 1; frame <= 40; ++frame) s->Update(&rec.scene, nullptr);
        EXPECT_TRUE(rec.shots.shots.empty()) << c.gunNum << "/" << c.fireRate;
        // Both are removed so that the next case starts with an empty scene and only its own ship
        // can fire.
        rec.scene.DeleteObject(s);
        rec.scene.DeleteObject(e);
    }
}

TEST_F(CapitalShipTest, RammingDealsEverythingAndTheFactoryMakesOne) {
    KXCapitalShip s;
    int flag = 0;
    EXPECT_EQ(s.GetCollisionDamage(&flag), 0x7fffffff);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(s.aiState, world::AI_CAPITALSHIP);
    EXPECT_EQ(s.isCapitalShip, 1);
    EXPECT_EQ(s.collideWhileExploding, 1);

    world::Mission mission(nullptr);
    // The object made here is not added to a scene, so the test has to own it.
    std::unique_ptr<KXObject> made(mission.CreateObjectByClass("KXCapitalShip"));
    EXPECT_NE(dynamic_cast<KXCapitalShip *>(made.get()), nullptr);
}

TEST_F(CapitalShipTest, TheDestroyedTurretTargetIsForgotten) {
    KXCapitalShip *s = AddShip(4, 20);
    KXObject *e = AddEnemy({0, 0, 20 * UNIT});
    // The first target is chosen on frame 5, the first turn of a turret at this rate.
    for (int frame = 1; frame <= 5; ++frame) s->Update(&rec.scene, nullptr);
    ASSERT_TRUE(s->turretTarget.Is(e));
    s->attacker = e;
    world::ObjectEvent gone;
    gone.message = world::MSG_DESTROYED;
    gone.other = e;
    // The enemy still exists at this point, so the event itself must clear both references; they
    // are not empty merely because the object was deleted.
    EXPECT_EQ(s->OnEvent(&rec.scene, gone), 1);
    EXPECT_EQ(s->turretTarget.Get(), nullptr);
    EXPECT_EQ(s->attacker.Get(), nullptr);
}

}  // namespace
