/*
 * Flies laser shots through a real scene and checks when they hit, what the target is told and
 * when the shot goes away. Fire puts a shot on the scene's drawing list, Frames updates the scene,
 * and each update moves the shot and tests a short segment around it against the objects in the
 * scene. A hit reaches the target as a message and, under some conditions, as a callback, both of
 * which Target records. A shot that has hit stays until it has been drawn, and since Frames draws
 * nothing, the tests have to render or clear such shots themselves.
 */
#include "objects/lasershot.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/scene.h"
#include "render3d/math/mathtables.h"
#include "support/filefixture.h"
#include "support/recordinghosts.h"
#include "support/worldbodies.h"

namespace {

using render3d::Vec3;
using testsupport::At;
using testsupport::Fx;
using world::KXObject;
using world::LaserShot;

// Remembers the laser hits and attacked callbacks it gets.
class Target : public KXObject {
public:
    // Records the hit and still hands the event to KXObject, whose own handling leads on to the
    // attacked callback.
    int OnEvent(world::KXScene *scene, const world::ObjectEvent &event) override {
        if (event.message == world::MSG_LASER_HIT) hits.push_back(event);
        return KXObject::OnEvent(scene, event);
    }
    void OnAttackedBy(world::KXScene *, KXObject *attacker) override {
        ++attacked;
        lastAttacker = attacker;
    }
    std::vector<world::ObjectEvent> hits;
    int attacked = 0;
    // Starts as a value that is neither null nor a real object, so a callback with a null attacker
    // can be told from no callback at all.
    KXObject *lastAttacker = reinterpret_cast<KXObject *>(1);
};

class LaserShotTest : public ::testing::Test {
protected:
    void SetUp() override { render3d::InitMathTables(); }
    void TearDown() override { render3d::FreeAllModels(); }

    // A shot along +z from (x, y, z), owned by owner, added to the scene's world items.
    LaserShot *Fire(KXObject *owner, double z, double speed = 1.0, int lifetime = 50, int hitKind = 1,
                    double x = 0, double y = 0) {
        // The power of 7 comes back as the value a of the hit message. The shot goes in through
        // the base class's AddObject, which puts it on the list that Shots and ClearShots walk.
        auto *shot = new LaserShot(owner, At(x, y, z), Vec3{0, 0, Fx(1)}, 0x80808000, Fx(speed), lifetime, 7, hitKind);
        scene.Y3DScene::AddObject(shot);
        return shot;
    }
    // Objects added through KXScene's own AddObject are not on this list, so with two ships and
    // one shot in the scene the count is 1.
    int Shots() const {
        int n = 0;
        for (auto *o = scene.Head(); o; o = o->next) ++n;
        return n;
    }
    // Unlinks each shot before deleting it, so that Head moves on and the loop ends. It keeps a
    // waiting shot from one case out of the next.
    void ClearShots() {
        while (render3d::Y3DObject *o = scene.Head()) {
            scene.Y3DScene::RemoveObject(o);
            delete o;
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Update(nullptr);
    }

    world::KXScene scene;
};

// The shot starts inside its owner's sphere, so it would hit at once if the owner were not
// skipped. It then has to reach the second sphere, whose near side is at z 7.
TEST_F(LaserShotTest, PointBlankThroughItsOwnShipThenTheShipBehind) {
    Target own, behind;
    testsupport::MakeSphere(own, 3.0, At(0, 0, 0));
    own.laserHitTestMode = world::LASER_TEST_SPHERE;
    testsupport::MakeSphere(behind, 1.0, At(0, 0, 8));
    behind.laserHitTestMode = world::LASER_TEST_SPHERE;
    scene.AddObject(&own);
    scene.AddObject(&behind);
    Fire(&own, 0.0);
    Frames(12);
    EXPECT_TRUE(own.hits.empty());
    ASSERT_EQ(behind.hits.size(), 1u);
    EXPECT_EQ(behind.hits[0].a, 7);
    EXPECT_EQ(behind.hits[0].shooter, &own);
    EXPECT_EQ(Shots(), 1) << "a hit shot waits to be drawn";
    // The ships are locals and the scene outlives them, so they are taken out before the test
    // returns.
    scene.RemoveObject(&own);
    scene.RemoveObject(&behind);
}

TEST_F(LaserShotTest, LifetimeEndsAfterItsLastUpdate) {
    Fire(nullptr, 0.0, 1.0, 20);
    Frames(19);
    EXPECT_EQ(Shots(), 1);
    Frames(1);
    EXPECT_EQ(Shots(), 0);
}

TEST_F(LaserShotTest, HitIsDrawnOnceAndGoneAtTheNextUpdate) {
    Target t;
    testsupport::MakeSphere(t, 1.0, At(0, 0, 2));
    t.laserHitTestMode = world::LASER_TEST_SPHERE;
    scene.AddObject(&t);
    LaserShot *shot = Fire(nullptr, 0.0);
    Frames(1);
    ASSERT_EQ(shot->hit, 1);
    const render3d::Vec64 where = shot->position;
    Frames(3);
    EXPECT_EQ(Shots(), 1) << "not drawn yet: it waits";
    EXPECT_EQ(shot->position, where) << "a hit shot does not move on";
    EXPECT_EQ(t.hits.size(), 1u);
    // Rendering marks the shot done even without a camera; the next update then removes it.
    shot->Render(&scene, nullptr);
    EXPECT_EQ(shot->done, 1);
    Frames(1);
    EXPECT_EQ(Shots(), 0);
    EXPECT_EQ(t.hits.size(), 1u);
    scene.RemoveObject(&t);
}

// A shot moves first and is tested afterwards. From 4.0 at speed 3 it is at 7 at age 0 and at 10
// at age 1, where its segment from 9 to 11 crosses the near face at 9.5. From 7.0 it is there at
// age 0 and already at 13 at age 1, so the faces are missed.
TEST_F(LaserShotTest, FacesAreTestedOnOddAgesOnly) {
    testing_files::ProgramFolderScope folder;
    const int slot = testsupport::InstallBoxModel(folder, "slab.y3d", 3, 3, 0.5);
    ASSERT_GE(slot, 0);
    struct Case {
        double start;
        int mode;
        bool hit;
    };
    // Speed 3: only one update's segment (1.0 back and forward) meets the slab at z 10.
    const Case cases[] = {
        {7.0, world::LASER_TEST_FACES, false},  // meets it at age 0
        {4.0, world::LASER_TEST_FACES, true},   // at age 1
        {1.0, world::LASER_TEST_FACES, false},  // at age 2
        {7.0, world::LASER_TEST_SPHERE, true},  // spheres are tested at every age
        {7.0, world::LASER_TEST_NONE, false},
    };
    for (const Case &c : cases) {
        Target slab;
        testsupport::MakeModelObject(slab, slot, At(0, 0, 10));
        slab.laserHitTestMode = c.mode;
        scene.AddObject(&slab);
        Fire(nullptr, c.start, 3.0, 6);
        Frames(6);
        EXPECT_EQ(!slab.hits.empty(), c.hit) << "start " << c.start << " mode " << c.mode;
        scene.RemoveObject(&slab);
        ClearShots();
    }
}

TEST_F(LaserShotTest, AttackedCallbackByKindAndPlayer) {
    struct Case {
        int hitKind;
        bool playerOwner;
        int playerCanShootMe;
        int attacked;
    };
    // The callback needs a hit kind other than 0 and, if the player fired, a target that allows
    // PlayerCanShootMe. The hit message arrives in every row.
    const Case cases[] = {
        {1, false, 1, 1},
        {0, false, 1, 0},  // EMP shots never call it
        {1, true, 1, 1},
        {1, true, 0, 0},  // the hit message still comes
        {1, false, 0, 1},
    };
    for (const Case &c : cases) {
        KXObject shooter;
        shooter.isPlayer = c.playerOwner ? 1 : 0;
        if (c.playerOwner) shooter.SetName("ThePlayer");
        Target t;
        testsupport::MakeSphere(t, 1.0, At(0, 0, 2));
        t.laserHitTestMode = world::LASER_TEST_SPHERE;
        t.PlayerCanShootMe = c.playerCanShootMe;
        scene.AddObject(&t);
        Fire(&shooter, 0.0, 1.0, 50, c.hitKind);
        Frames(2);
        EXPECT_EQ(t.attacked, c.attacked) << c.hitKind << " " << c.playerOwner << " " << c.playerCanShootMe;
        ASSERT_EQ(t.hits.size(), 1u);
        EXPECT_EQ(t.hits[0].b, c.hitKind);
        if (c.attacked) {
            EXPECT_EQ(t.lastAttacker, &shooter);
        }
        scene.RemoveObject(&t);
        ClearShots();
    }
}

TEST_F(LaserShotTest, ShotOutlivingItsShooterCreditsNobody) {
    auto *shooter = new KXObject;
    Target t;
    testsupport::MakeSphere(t, 1.0, At(0, 0, 6));
    t.laserHitTestMode = world::LASER_TEST_SPHERE;
    scene.AddObject(&t);
    // The near side is at z 5, so the first frame cannot hit yet and the shooter dies with its
    // shot still in flight.
    Fire(shooter, 0.0);
    Frames(1);
    delete shooter;
    Frames(6);
    ASSERT_EQ(t.hits.size(), 1u);
    EXPECT_EQ(t.hits[0].shooter, nullptr);
    // The marker value of lastAttacker has given way to null, which shows that the callback was
    // still made.
    EXPECT_EQ(t.lastAttacker, nullptr);
    scene.RemoveObject(&t);
}

TEST_F(LaserShotTest, OnlyTargetsWithinFiveUnitsOfTheShotAreTested) {
    testing_files::ProgramFolderScope folder;
    struct Case {
        double x, y, z, halfDepth;
        bool hit;
    };
    // Wide slabs whose near face the shot crosses at its second update (age 1, z 1.0), so
    // only the whole-unit window decides.
    const Case cases[] = {
        {4.5, 0, 1.5, 0.5, true},  {6.5, 0, 1.5, 0.5, false}, {0, -6.5, 1.5, 0.5, false},
        {0, 0, 5.5, 4.0, true},    {0, 0, 7.5, 6.0, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        const int slot = testsupport::InstallBoxModel(folder, "slab" + std::to_string(n++) + ".y3d", 20, 20,
                                                      c.halfDepth);
        Target t;
        testsupport::MakeModelObject(t, slot, At(c.x, c.y, c.z));
        t.laserHitTestMode = world::LASER_TEST_FACES;
        scene.AddObject(&t);
        // Two updates of 0.5 bring the shot to z 1.0 at age 1, the one update here in which faces
        // are tested.
        Fire(nullptr, 0.0, 0.5, 2);
        Frames(2);
        EXPECT_EQ(!t.hits.empty(), c.hit) << c.x << " " << c.y << " " << c.z;
        scene.RemoveObject(&t);
        ClearShots();
    }
}

TEST_F(LaserShotTest, FactoryMakesAShotFromARequest) {
    world::ShotRequest r;
    r.position = At(1, 2, 3);
    r.direction = {0, Fx(1), 0};
    r.colour = 0x10203000;
    r.speed = Fx(2);
    r.lifetime = 9;
    r.power = 11;
    r.attackedCallback = 0;
    world::LaserShotFactory factory;
    auto *shot = dynamic_cast<LaserShot *>(factory.CreateShot(scene, r));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(scene.Head(), shot);
    EXPECT_EQ(shot->velocity, (Vec3{0, Fx(2), 0}));
    // The ends lie one unit to either side along the direction, whatever the speed: the velocity
    // is 2.0, the ends stay at 1.0.
    EXPECT_EQ(shot->end0, (Vec3{0, -Fx(1), 0}));
    EXPECT_EQ(shot->end1, (Vec3{0, Fx(1), 0}));
    EXPECT_EQ(shot->colour, render3d::LaserColourValue(0x10203000));
    EXPECT_EQ(shot->lifetime, 9);
    EXPECT_EQ(shot->power, 11);
    EXPECT_EQ(shot->hitKind, 0);
    EXPECT_EQ(scene.shotFactory, &world::TheLaserShotFactory()) << "scenes start with the real factory";
}

}  // namespace
