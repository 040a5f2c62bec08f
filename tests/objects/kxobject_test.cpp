/*
 * Checks the behaviour that scene objects share: motion, spin, blinking lights, collision damage,
 * radar marker, camera, handles and models by detail level. Most tests set the fields of a bare
 * object, pass null for the scene and read the fields back after one or more calls. Values are
 * fixed point with 0x10000 as 1.0, and a full circle has 4096 angle steps. Where rounding can
 * enter, a test allows some raw steps; elsewhere it asks for equality.
 */
#include "objects/kxobject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "objects/asteroid.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "support/recordinghosts.h"
#include "support/y3dmodel_fixture.h"

namespace {

using render3d::Vec3;
using render3d::Vec64;
using world::KXObject;

class KXObjectTest : public ::testing::Test {
protected:
    void SetUp() override { render3d::InitMathTables(); }
};

TEST_F(KXObjectTest, VelocityAfterTenFramesFromRest) {
    KXObject o;
    o.Speed = 0x10000;
    for (int i = 0; i < 10; ++i) o.MoveStep(nullptr);
    // 1 - (11/12)^10 of the full speed, fixed-point rounding aside.
    const double expected = (1.0 - std::pow(11.0 / 12.0, 10)) * 65536.0;
    EXPECT_NEAR(o.velocity.z, expected, 40.0);
    EXPECT_EQ(o.velocity.x, 0);
    EXPECT_EQ(o.velocity.y, 0);
    // The position is the sum of the ten velocities.
    EXPECT_GT(o.position.z, 0);
    EXPECT_LT(o.position.z, 10 * expected);
}

TEST_F(KXObjectTest, SpeedZeroDoesNotMoveEvenWithAVelocity) {
    KXObject o;
    // With Speed 0 both moves leave the object alone: the old velocity is neither applied nor
    // slowed down.
    o.velocity = {1000, 2000, 3000};
    o.position = {5, 6, 7};
    o.MoveStep(nullptr);
    o.MoveStraight(nullptr);
    EXPECT_EQ(o.position, (Vec64{5, 6, 7}));
    EXPECT_EQ(o.velocity, (Vec3{1000, 2000, 3000}));
}

TEST_F(KXObjectTest, MoveStraightTakesTheFullSpeedAtOnce) {
    KXObject o;
    o.Speed = 0x20000;
    o.orientation = render3d::MatRotY(1024);  // forward turns to +x
    o.MoveStraight(nullptr);
    EXPECT_NEAR(o.velocity.x, 0x20000, 2);
    EXPECT_NEAR(o.velocity.z, 0, 2);
    EXPECT_EQ(o.position.x, o.velocity.x);
}

TEST_F(KXObjectTest, SpinTurnsAboutTheObjectsOwnAxes) {
    KXObject o;
    o.Rotation = {0, 8 << 16, 0};
    o.rotating = 1;
    // 8 steps a frame for 128 frames make 1024, a quarter of 4096. Each frame turns the matrix
    // left by the last one, so rounding adds up and the margin is as wide as 200 raw.
    for (int i = 0; i < 128; ++i) o.MoveStep(nullptr);  // a quarter turn about y
    const Vec3 forward = render3d::MatColumn(o.orientation, 2);
    EXPECT_NEAR(forward.x, 0x10000, 200);
    EXPECT_NEAR(forward.z, 0, 200);
    // Not rotating: the same Rotation does nothing.
    KXObject still;
    still.Rotation = {0, 8 << 16, 0};
    still.MoveStep(nullptr);
    EXPECT_EQ(still.orientation, render3d::MatIdentity());
}

TEST_F(KXObjectTest, AsteroidTurnsAFullCircleIn512Frames) {
    world::KXAsteroid a;
    engine::DefKey k;
    k.values = {engine::DefValue::Number(0, 0.0), engine::DefValue::Number(1, 8.0), engine::DefValue::Number(2, 0.0)};
    a.SetPropertyValue(k, world::PropertyId::Rotation, nullptr);
    // The asteroid turns although the base object's spin is off: Update adds to its own angles and
    // builds the orientation from them.
    EXPECT_EQ(a.rotating, 0);
    EXPECT_EQ(a.laserHitTestMode, world::LASER_TEST_FACES);
    EXPECT_EQ(a.noKillCredit, 1);
    a.Hull = 100;
    a.MaxShield = 0;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(a.Update(nullptr, nullptr), 1);
    const Vec3 half = render3d::MatColumn(a.orientation, 2);
    EXPECT_NEAR(half.z, -0x10000, 8);
    for (int i = 0; i < 256; ++i) a.Update(nullptr, nullptr);
    // Rebuilt from the angles: exactly the identity again, no rounding built up.
    EXPECT_EQ(a.angles[1], 512 * (8 << 16));
    EXPECT_EQ(a.orientation, render3d::MatRotY(4096));
}

TEST_F(KXObjectTest, AsteroidWithoutRotationKeepsItsOrientation) {
    world::KXAsteroid a;
    a.Hull = 1;
    a.Update(nullptr, nullptr);
    EXPECT_EQ(a.orientation, render3d::MatIdentity());
}

TEST_F(KXObjectTest, BlinkCounterSequence) {
    KXObject o;
    o.BlinkNum = 1;
    o.BlinkDelta = 8;
    engine::DefKey k;
    k.values = {engine::DefValue::Int(0, 10)};
    o.SetPropertyValue(k, world::PropertyId::BlinkPause1, nullptr);
    EXPECT_EQ(o.blinkCounter[0], 42);
    std::vector<int> seen;
    for (int i = 0; i < 15; ++i) {
        o.AdvanceBlinkCounters();
        seen.push_back(o.blinkCounter[0]);
    }
    // Above 32 the counter falls by 1 a frame, from 32 on by BlinkDelta 8, and the frame after 0
    // starts over at 42, which is 32 plus the pause. That makes a cycle of 15 frames: 10 of pause,
    // 4 of blink and 1 for the restart.
    EXPECT_EQ(seen, (std::vector<int>{41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 24, 16, 8, 0, 42}));
    // BlinkDelta 0: once at 32 the light stays lit.
    KXObject steady;
    steady.BlinkNum = 1;
    for (int i = 0; i < 5; ++i) steady.AdvanceBlinkCounters();
    EXPECT_EQ(steady.blinkCounter[0], 32);
    // Lights beyond BlinkNum (and beyond four) stay as they were.
    KXObject many;
    many.BlinkNum = 9;
    // There are four counters, so a BlinkNum of 9 has to be cut to four or the loop would run past
    // the array.
    many.blinkCounter = {40, 40, 40, 40};
    many.AdvanceBlinkCounters();
    for (int c : many.blinkCounter) EXPECT_EQ(c, 39);
    KXObject one;
    one.BlinkNum = 1;
    one.blinkCounter = {40, 40, 40, 40};
    one.AdvanceBlinkCounters();
    EXPECT_EQ(one.blinkCounter, (std::array<int32_t, 4>{39, 40, 40, 40}));
}

TEST_F(KXObjectTest, CollisionDamageAndRadarMarker) {
    KXObject o;
    o.Hull = 101;
    int flag = 0;
    // Half the hull, rounded down: 101 gives 50. A CollisionDamage that is not zero takes its
    // place, and an exploding object uses half of MaxHull even with CollisionDamage set, here 150
    // from 300.
    EXPECT_EQ(o.GetCollisionDamage(&flag), 50);
    EXPECT_EQ(flag, 1);
    o.CollisionDamage = 7;
    EXPECT_EQ(o.GetCollisionDamage(&flag), 7);
    o.MaxHull = 300;
    o.exploding = 1;
    EXPECT_EQ(o.GetCollisionDamage(&flag), 150);

    KXObject r;
    const Vec3 *pos = nullptr;
    uint16_t colour = 1;
    EXPECT_EQ(r.GetRadarMarker(&pos, &colour), 0);  // never rendered: not in range
    r.inRange = 1;
    EXPECT_EQ(r.GetRadarMarker(&pos, &colour), 0xFFFF << 16);
    EXPECT_EQ(pos, &r.viewCentre);
    EXPECT_EQ(colour, 0xFFFF);
    r.exploding = 1;
    // The outputs still hold the earlier values, so this also shows that a refusal clears them.
    EXPECT_EQ(r.GetRadarMarker(&pos, &colour), 0);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(colour, 0);
}

TEST_F(KXObjectTest, CameraFollowsTheObject) {
    render3d::Y3DCamera camera(0, 640, 0, 480, 1365, 682, 256);
    KXObject o;
    o.position = {1 << 16, 2 << 16, 3 << 16};
    o.orientation = render3d::MatRotY(300);
    o.AttachCamera(3, &camera);
    EXPECT_EQ(o.cameraMode, 3);
    EXPECT_EQ(camera.position, o.position);
    EXPECT_EQ(camera.view, render3d::MatTranspose(o.orientation));
    // The offset is in the object's own space, so 1.0 backward means the position less the forward
    // axis, whichever way the object faces.
    o.SyncCameraOffset(0, {0, 0, -0x10000});
    const Vec3 back = render3d::MatColumn(o.orientation, 2);
    EXPECT_NEAR(camera.position.x, o.position.x - back.x, 2);
    EXPECT_NEAR(camera.position.z, o.position.z - back.z, 2);
    o.SyncCameraRolled(0, 100 << 16);
    EXPECT_EQ(camera.view, render3d::MatTranspose(render3d::MatMul(render3d::MatRotZ(100), o.orientation)));
    // Once detached, the camera must ignore the sync, or it would jump to the origin with the
    // object.
    o.DetachCamera();
    o.position = {};
    o.SyncCamera();
    EXPECT_NE(camera.position, o.position);
}

TEST_F(KXObjectTest, RotateXAndZActInObjectSpace) {
    KXObject o;
    o.orientation = render3d::MatRotY(1024);
    o.RotateX(1024);  // pitch: the nose goes to the object's -y... whatever, it stays unit and orthogonal to x
    // A turn about the object's own x axis cannot move that axis, so column 0 is compared with its
    // value before the turn.
    const Vec3 x = render3d::MatColumn(o.orientation, 0);
    const Vec3 xBefore = render3d::MatColumn(render3d::MatRotY(1024), 0);
    EXPECT_NEAR(x.x, xBefore.x, 2);
    EXPECT_NEAR(x.y, xBefore.y, 2);
    EXPECT_NEAR(x.z, xBefore.z, 2);
    KXObject z;
    z.RotateZ(512);
    EXPECT_EQ(z.orientation, render3d::MatRotZ(512));
}

TEST_F(KXObjectTest, HandleTurnsNullWhenTheObjectIsGone) {
    auto *target = new KXObject;
    world::ObjectHandle<KXObject> h(target);
    EXPECT_EQ(h.Get(), target);
    EXPECT_TRUE(h.Is(target));
    target->condemned = true;  // condemned by the scene: already gone for handles
    EXPECT_EQ(h.Get(), nullptr);
    target->condemned = false;
    // The raw number is taken while the object lives, so that the lookup can be tried with it
    // after the delete.
    const uint32_t raw = h.Handle();
    delete target;
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(world::LiveObject(raw), nullptr);
    // A new object in the same slot is not mistaken for the old one.
    KXObject next;
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(world::ObjectHandle<world::KXAsteroid>(nullptr).Get(), nullptr);
}

class ModelLodTest : public render3d_test::ModelRenderTest {};

TEST_F(ModelLodTest, ModelResetsThePositionAndFollowsTheDetailLevel) {
    render3d_test::TestModel big;
    big.vertices = {{-4, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    big.faces = {render3d_fixtures::Y3DBytes::Face{}};
    const int nearSlot = AddModel("near.y3d", big);
    big.vertices = {{-2, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const int midSlot = AddModel("mid.y3d", big);
    big.vertices = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int farSlot = AddModel("far.y3d", big);

    testsupport::RecordingScene rec;
    engine::DefKey k;
    k.values = {engine::DefValue::String(0, "near.y3d"), engine::DefValue::Number(1, 10.0),
                engine::DefValue::String(2, "mid.y3d"),  engine::DefValue::Number(3, 20.0),
                engine::DefValue::String(4, "far.y3d"),  engine::DefValue::Number(5, 30.0),
                engine::DefValue::Int(6, 1),             engine::DefValue::Int(7, 0)};
    // The detail setting shifts the choice toward the later models and stops at the last: slot s
    // gets model min(s + detail, 2). Level 1 gives mid, far, far.
    const int expected[3][3] = {{nearSlot, midSlot, farSlot}, {midSlot, farSlot, farSlot}, {farSlot, farSlot, farSlot}};
    for (int detail = 0; detail < 3; ++detail) {
        rec.battle.detailLevel = detail;
        KXObject o;
        o.position = {100, 200, 300};
        o.SetPropertyValue(k, world::PropertyId::Model, &rec.scene);
        EXPECT_EQ(o.position, (Vec64{}));
        for (int s = 0; s < 3; ++s) EXPECT_EQ(o.modelSlot[s], expected[detail][s]) << detail << " " << s;
        EXPECT_EQ(o.lodDepth[2], 30 << 16);
        EXPECT_EQ(o.renderMode, 1);
        // The radius is that of slot 0 after the shift, so at detail 2 it comes from the far
        // model.
        EXPECT_EQ(o.radius, render3d::GetModel(o.modelSlot[0])->radius);
        EXPECT_EQ(o.explosionVolume, o.radius / 256);
        EXPECT_FALSE(render3d::GetModel(o.modelSlot[0])->collisionPlanes.empty());
    }
}

TEST_F(ModelLodTest, AMissingModelLeavesRadiusZeroAndKeepsTheObject) {
    KXObject o;
    o.position = {1, 1, 1};
    // With no model found the call still resets the position, marks the slots with -1 and leaves
    // the sizes at zero.
    o.SetModelLods("missing.y3d", 0, "missing.y3d", 0, "missing.y3d", 0, 0, 0, nullptr);
    EXPECT_EQ(o.position, (Vec64{}));
    for (int s : o.modelSlot) EXPECT_EQ(s, -1);
    EXPECT_EQ(o.radius, 0);
    EXPECT_EQ(o.explosionVolume, 0);
}

}  // namespace
