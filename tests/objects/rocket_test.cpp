/*
 * Flies rockets through a real KXScene and checks how they end: by running out of time, by hitting
 * a target, or by being destroyed while a launcher is waiting. The fixture builds each rocket by
 * hand and gives it to the scene, while targets belong to the test and must be taken out of the
 * scene before they go. Most tests advance the whole scene by frames; the lifetime test calls the
 * rocket's own Update to count exactly.
 */
#include "objects/rocket.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/scene.h"
#include "objects/lasershot.h"
#include "render3d/math/mathtables.h"
#include "support/worldbodies.h"

namespace {

using render3d::Vec3;
using testsupport::At;
using testsupport::Fx;
using world::KXObject;
using world::KXRocket;
using world::KXScene;

// Records the impact messages and then passes each event on, so the object still reacts as a plain
// KXObject.
class Ship : public KXObject {
public:
    int OnEvent(KXScene *scene, const world::ObjectEvent &event) override {
        // The comma joins both actions under the if, so other messages change neither the power
        // nor the count.
        if (event.message == world::MSG_IMPACT) lastImpact = event.a, ++impacts;
        return KXObject::OnEvent(scene, event);
    }
    int impacts = 0;
    int lastImpact = 0;
};

class RocketTest : public ::testing::Test {
protected:
    void SetUp() override { render3d::InitMathTables(); }
    // A rocket flying along +z from the origin (a sphere of radius 1.0, as its Model makes
    // it), owned by the scene.
    KXRocket &Rocket(double speed, int homing) {
        auto *rocket = new KXRocket;
        testsupport::MakeSphere(*rocket, 1.0, At(0, 0, 0));
        rocket->Speed = Fx(speed);
        rocket->IsActive = 1;
        rocket->Hull = 1;
        rocket->homing = homing;
        rocket->MaxDx = rocket->MaxDz = 60;
        // The sine table is 2.30 and the field 16.16, hence the shift by 14. Both limits are
        // filled in by hand because no property setter runs here.
        rocket->sinMaxDx = rocket->sinMaxDz = render3d::SinTable[60] >> 14;
        rocket->ExplosionPower = 40;
        scene.AddObject(rocket);
        return *rocket;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Update(nullptr);
    }

    KXScene scene;
};

TEST_F(RocketTest, DiesWhenItsTimeRunsOut) {
    KXRocket &r = Rocket(0.5, 0);
    r.framesLeft = r.lifetime = 130;
    // 129 updates leave one frame of life; the 130th starts the explosion and turns collisions
    // off.
    for (int k = 1; k < 130; ++k) r.Update(&scene, nullptr);
    EXPECT_EQ(r.exploding, 0);
    EXPECT_EQ(r.IsCollide, 1);
    r.Update(&scene, nullptr);
    EXPECT_EQ(r.exploding, 1);
    EXPECT_EQ(r.IsCollide, 0);
    EXPECT_EQ(r.Update(&scene, nullptr), 0) << "no explosion sprite: over at the next update";
    EXPECT_FALSE(scene.Contains(&r));
    // The finished rocket has left the scene, so the test must free it.
    delete &r;
}

// With Speed as distance per frame, a straight flight comes closest at frame 35, when the centres
// are about 3.16 apart. The radii add up to 3.0, so only a rocket that steers can hit.
TEST_F(RocketTest, HomingRocketMeetsACrossingTarget) {
    for (int homing : {1, 0}) {
        Ship target;
        testsupport::MakeSphere(target, 2.0, At(-10, 0, 20));
        target.Hull = target.MaxHull = 100;
        target.Speed = Fx(0.2);
        target.orientation = render3d::MatRotY(1024);  // flies along +x
        scene.AddObject(&target);
        KXRocket &r = Rocket(0.6, homing);
        r.SetTarget(&target);
        // The rocket may be deleted during the frames, which would leave r dangling; the handle
        // can still be asked.
        const world::ObjectHandle<KXRocket> flying(&r);
        Frames(80);
        EXPECT_EQ(target.impacts, homing ? 1 : 0) << "homing " << homing;
        if (homing) {
            EXPECT_EQ(target.lastImpact, 40) << "the explosion power";
            EXPECT_FALSE(flying) << "any collision ends the rocket";
        }
        // The target lives on the stack and has to leave the scene before this pass ends.
        scene.RemoveObject(&target);
    }
}

// The target can vanish in two ways: its memory is freed, or it is announced as destroyed while
// the object still exists. In both cases the rocket must keep the orientation it had reached after
// three frames.
TEST_F(RocketTest, FliesStraightOnOnceItsTargetIsGone) {
    for (bool deleted : {true, false}) {
        auto target = std::make_unique<Ship>();
        testsupport::MakeSphere(*target, 2.0, At(10, 10, 30));
        scene.AddObject(target.get());
        KXRocket &r = Rocket(0.5, 1);
        r.SetTarget(target.get());
        Frames(3);
        const render3d::Mat3 turned = r.orientation;
        EXPECT_NE(turned.m[8], render3d::MatIdentity().m[8]) << "it was turning toward the target";
        scene.RemoveObject(target.get());
        if (deleted) {
            target.reset();
        } else {
            scene.Broadcast(target.get(), world::MSG_DESTROYED, 0, 0, target.get());
            EXPECT_FALSE(r.target);
        }
        Frames(10);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(r.orientation.m[k], turned.m[k]) << (deleted ? "deleted" : "destroyed");
    }
}

TEST_F(RocketTest, LaserShotsPassThroughRockets) {
    KXRocket &r = Rocket(0.0, 0);
    r.position = At(0, 0, 3);
    auto *shot = new world::LaserShot(nullptr, At(0, 0, 0), Vec3{0, 0, Fx(1)}, 0, Fx(1), 10, 5, 1);
    // The qualified call picks the base class's AddObject instead of the one used for the rocket.
    scene.Y3DScene::AddObject(shot);
    Frames(10);
    EXPECT_EQ(scene.Head(), nullptr) << "the shot flew its whole life";
    EXPECT_EQ(r.Hull, 1);
}

TEST_F(RocketTest, PlayersLauncherLearnsWhenItsMissileIsGone) {
    struct Launcher : KXObject, world::MissileLauncher {
        void OnMissileGone() override { ++gone; }
        int gone = 0;
    };
    // Destroying the rocket notifies its owner only when that owner is the player.
    for (int isPlayer : {1, 0}) {
        Launcher ship;
        ship.isPlayer = isPlayer;
        auto r = std::make_unique<KXRocket>();
        r->owner = &ship;
        r.reset();
        EXPECT_EQ(ship.gone, isPlayer);
    }
}

}  // namespace
