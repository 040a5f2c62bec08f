/*
 * Checks how an object fires its guns, leads a moving target and is marked on screen. The firing
 * tests call FireLasers on a recording scene that keeps each shot request and sound as data, so
 * guns, directions and cooldowns can be compared without a shot having to fly. The aim tests reuse
 * that shooter, add a target the aim assist accepts and then take its conditions away one by one.
 * The marker tests draw through a camera into the rasterizer fixture's picture and read back
 * pixels and depths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/scene.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "support/rasterizer_fixture.h"
#include "support/recordinghosts.h"

namespace {

using render3d::Vec3;
using render3d::Vec64;
using world::KXObject;

// 1.0 in the 16.16 fixed point of positions, speeds and axis vectors.
constexpr int64_t UNIT = 65536;

class LasersTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        rec.scene.AddObject(&shooter);
    }
    // Members are destroyed in reverse order, shooter before rec, so the shooter leaves the scene
    // while both still exist.
    void TearDown() override { rec.scene.RemoveObject(&shooter); }

    testsupport::RecordingScene rec;
    KXObject shooter;
};

TEST_F(LasersTest, VolleysForEveryGunNumAndFireMode) {
    // volleys[v] lists the guns of volley v as TakeGuns joins them; an empty text means that the
    // pair of GunNum and FireMode fires nothing.
    struct Case {
        int gunNum, fireMode;
        const char *volleys[3];
    };
    const Case cases[] = {
        {1, 1, {"0", "1", "2"}},
        {1, 2, {"", "", ""}},
        {1, 4, {"", "", ""}},
        {2, 1, {"0", "1", "2"}},  // one gun per volley, as with one gun
        {2, 2, {"0 1", "2 3", "0 1"}},
        {2, 4, {"0 1 2 3", "0 1 2 3", "0 1 2 3"}},
        {4, 1, {"0", "1", "2"}},
        {4, 2, {"0 1", "2 3", "0 1"}},
        {4, 4, {"0 1 2 3", "0 1 2 3", "0 1 2 3"}},
        {4, 3, {"", "", ""}},
        {3, 1, {"", "", ""}},
        {0, 4, {"", "", ""}},
    };
    for (const Case &c : cases) {
        // A fresh object for each row starts from the default gun index. Three volleys are enough
        // to see the pairs wrap: 0 1, then 2 3, then 0 1 again.
        KXObject o;
        o.GunNum = c.gunNum;
        o.FireMode = c.fireMode;
        o.FireRate = 5;
        for (int v = 0; v < 3; ++v) {
            rec.sound.Clear();
            // A volley that fired has set the cooldown to FireRate, which would hold back the next
            // one.
            o.fireCooldown = 0;
            o.FireLasers(&rec.scene, "sounds/ingame/laser.wav", nullptr);
            EXPECT_EQ(rec.shots.TakeGuns(), c.volleys[v]) << c.gunNum << "/" << c.fireMode << " volley " << v;
            EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/laser.wav 128"), 1) << "the sound plays anyway";
            EXPECT_EQ(o.fireCooldown, std::string(c.volleys[v]).empty() ? 0 : 5);
        }
    }
}

// FireRate 3 gives one volley every three frames: frame 0 fires and sets the cooldown to 3,
// UpdateLife takes one off in frames 0, 1 and 2, and frame 3 finds it at 0.
TEST_F(LasersTest, CooldownHoldsTheNextVolley) {
    shooter.GunNum = 4;
    shooter.FireMode = 2;
    shooter.FireRate = 3;
    shooter.Hull = 10;
    std::vector<std::string> fired;
    for (int frame = 0; frame < 8; ++frame) {
        rec.sound.Clear();
        shooter.FireLasers(&rec.scene, "", nullptr);
        fired.push_back(rec.shots.TakeGuns());
        shooter.UpdateLife(&rec.scene, nullptr);  // counts the cooldown down
        EXPECT_TRUE(rec.sound.calls.empty()) << "no sound given, none played";
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"0 1", "", "", "2 3", "", "", "0 1", ""}));
}

TEST_F(LasersTest, SingleFireLeavesAPairIndexThatCountsModuloTwo) {
    KXObject o;
    o.GunNum = 4;
    o.FireMode = 1;
    // Nothing clears the cooldown between these calls, so the test relies on the default FireRate
    // letting each of them fire.
    for (int i = 0; i < 3; ++i) o.FireLasers(&rec.scene, "", nullptr);
    EXPECT_EQ(o.gunIndex, 3);
    rec.shots.TakeGuns();
    o.FireMode = 2;
    o.FireLasers(&rec.scene, "", nullptr);
    // The index left at 3 is taken modulo 2, which gives pair 1, guns 2 and 3; the index then
    // wraps to 0.
    EXPECT_EQ(rec.shots.TakeGuns(), "2 3");
    EXPECT_EQ(o.gunIndex, 0);
    o.FireMode = 4;
    o.gunIndex = 1;
    o.FireLasers(&rec.scene, "", nullptr);
    EXPECT_EQ(o.gunIndex, 1) << "FireMode 4 leaves the gun index";
}

TEST_F(LasersTest, ShotsCarryTheGunsValuesAndPositions) {
    shooter.position = {10 * UNIT, 0, 0};
    shooter.GunNum = 4;
    shooter.FireMode = 4;
    shooter.LaserColor = 3 * 512;
    shooter.LaserPower = 40;
    shooter.LTTL = 60;
    shooter.IsLaserHit = 0;
    shooter.Speed = UNIT;
    // The counter is shared by the whole program, so the test compares the difference and not the
    // total.
    const int64_t before = world::TheLaserCounters().shotsFired;
    shooter.FireLasers(&rec.scene, "", nullptr);
    ASSERT_EQ(rec.shots.shots.size(), 4u);
    EXPECT_EQ(world::TheLaserCounters().shotsFired, before + 4);
    // The unturned shooter leaves the gun offsets as they are: a quarter unit to either side and
    // an eighth up or down, with the side changing first from gun to gun.
    const Vec64 expected[4] = {{10 * UNIT + UNIT / 4, UNIT / 8, 0},
                               {10 * UNIT - UNIT / 4, UNIT / 8, 0},
                               {10 * UNIT + UNIT / 4, -UNIT / 8, 0},
                               {10 * UNIT - UNIT / 4, -UNIT / 8, 0}};
    for (int g = 0; g < 4; ++g) {
        const world::ShotRequest &s = rec.shots.shots[static_cast<size_t>(g)];
        EXPECT_EQ(s.position, expected[g]) << g;
        EXPECT_EQ(s.direction, (Vec3{0, 0, 0x10000}));
        EXPECT_EQ(s.owner, &shooter);
        EXPECT_EQ(s.colour, 1536);
        EXPECT_EQ(s.power, 40);
        EXPECT_EQ(s.lifetime, 60);
        EXPECT_EQ(s.attackedCallback, 0);
        // The ship's own speed is added to the bolt's 78643 (about 1.2), so this bolt flies at
        // about 2.2 units a frame.
        EXPECT_EQ(s.speed, UNIT + 78643);
    }
}

// --- aim assist ---------------------------------------------------------------------------

class AimTest : public LasersTest {
protected:
    // Sets up a case in which the aim assist works. A test that expects a straight shot then
    // breaks one condition and restores it before the next, so that a failure points at one rule.
    void SetUp() override {
        LasersTest::SetUp();
        shooter.isPlayer = 1;
        shooter.SetName("ThePlayer");
        target.TargetType = 1;
        rec.pilot.autoTarget = true;
    }
    // Passes the forward axis (column 2) and the same speed that FireLasers gives a bolt, since
    // the lead depends on how long the bolt is under way.
    Vec3 Aim(const Vec64 &gun) {
        return shooter.ComputeAimDirection(&rec.scene, gun, render3d::MatColumn(shooter.orientation, 2),
                                           shooter.Speed + 78643, &target);
    }
    KXObject target;
};

TEST_F(AimTest, AssistOnlyForThePlayerAtATargetInRangeAndCone) {
    const Vec3 forward{0, 0, 0x10000};
    target.position = {0, 0, 10 * UNIT};
    target.orientation = render3d::MatIdentity();
    target.Speed = UNIT / 2;  // straight away along the line of sight: the forward axis
    const Vec3 along = Aim({});
    EXPECT_EQ(along.x, 0);
    EXPECT_EQ(along.y, 0);
    EXPECT_NEAR(along.z, 0x10000, 32) << "the table square root's rounding aside";

    // 1024 of 4096 angle units is a quarter turn, so the target now flies along +x and the lead
    // has to leave the forward axis.
    target.orientation = render3d::MatRotY(1024);  // crossing
    EXPECT_NE(Aim({}), forward);
    target.TargetType = 2;
    EXPECT_EQ(Aim({}), forward);
    target.TargetType = 1;
    shooter.isPlayer = 0;
    EXPECT_EQ(Aim({}), forward);
    shooter.isPlayer = 1;
    EXPECT_EQ(shooter.ComputeAimDirection(&rec.scene, {}, forward, 78643, nullptr), forward);

    target.position = {0, 0, 2048000 + 1024};  // beyond 31.25 units: out of range
    EXPECT_EQ(Aim({}), forward);
    target.position = {0, 0, 31 * UNIT};
    EXPECT_NE(Aim({}), forward);
    target.position = {8 * UNIT, 0, 10 * UNIT};  // 38 degrees off: outside every cone
    EXPECT_EQ(Aim({}), forward);
    // The square of 2^40 needs more than 64 bits; a range test that squared the raw distance would
    // overflow and could take this target for a near one.
    target.position = {1LL << 40, 0, 1LL << 40};  // far away: no overflow, no assist
    EXPECT_EQ(Aim({}), forward);
}

// A bolt from a ship at rest needs about 17 frames for the 20 units, and the target moves about 4
// units aside in that time. That is why the straight shot has to miss by more than 3.
TEST_F(AimTest, AnAssistedShotMeetsACrossingTarget) {
    target.position = {0, 0, 20 * UNIT};
    target.orientation = render3d::MatRotY(1024);  // flies along +x
    target.Speed = UNIT / 4;
    shooter.GunNum = 1;
    shooter.FireMode = 1;
    rec.battle.difficulty = 1;
    shooter.FireLasers(&rec.scene, "", &target);
    ASSERT_EQ(rec.shots.shots.size(), 1u);
    const world::ShotRequest shot = rec.shots.shots[0];

    // Fly both: the shot straight at its speed, the target at its Speed.
    auto closest = [&](const Vec3 &dir) {
        double best = 1e30;
        // Distances are sampled at whole frames. The bolt moves about 1.2 units between samples,
        // so even a perfect lead can show a gap of some tenths, hence the limit of 1.0 below.
        for (int t = 0; t < 60; ++t) {
            const double sx = shot.position.x / 65536.0 + dir.x / 65536.0 * shot.speed / 65536.0 * t;
            const double sy = shot.position.y / 65536.0 + dir.y / 65536.0 * shot.speed / 65536.0 * t;
            const double sz = shot.position.z / 65536.0 + dir.z / 65536.0 * shot.speed / 65536.0 * t;
            const double tx = 20.0 * 0 + 0.25 * t, tz = 20.0;
            best = std::min(best, std::sqrt((sx - tx) * (sx - tx) + sy * sy + (sz - tz) * (sz - tz)));
        }
        return best;
    };
    EXPECT_LT(closest(shot.direction), 1.0) << "the assisted shot meets the target";
    EXPECT_GT(closest({0, 0, 0x10000}), 3.0) << "a straight shot misses it";
}

TEST_F(AimTest, HardDifficultyOrAutoTargetOffFliesStraight) {
    target.position = {0, 0, 20 * UNIT};
    target.orientation = render3d::MatRotY(1024);
    target.Speed = UNIT / 4;
    shooter.GunNum = 1;
    shooter.FireMode = 1;
    // Variant 0 has hard difficulty with auto target on, variant 1 easy difficulty with it off, so
    // each setting is shown to stop the assist by itself.
    for (int variant = 0; variant < 2; ++variant) {
        rec.battle.difficulty = variant == 0 ? 2 : 0;
        rec.pilot.autoTarget = variant != 0 ? false : true;
        shooter.fireCooldown = 0;
        shooter.FireLasers(&rec.scene, "", &target);
        ASSERT_EQ(rec.shots.shots.size(), 1u);
        EXPECT_EQ(rec.shots.shots[0].direction, (Vec3{0, 0, 0x10000})) << variant;
        rec.shots.shots.clear();
    }
}

TEST_F(AimTest, TargetInSights) {
    target.position = {0, 0, 10 * UNIT};
    shooter.UpdateTargetInSights(&target);
    EXPECT_EQ(shooter.targetInSights, 1);
    target.position = {3 * UNIT, 0, 10 * UNIT};  // cosine 0.958: just outside
    shooter.UpdateTargetInSights(&target);
    EXPECT_EQ(shooter.targetInSights, 0);
    // Straight ahead again, so the angle is perfect and the distance alone refuses the target.
    target.position = {0, 0, 40 * UNIT};
    shooter.UpdateTargetInSights(&target);
    EXPECT_EQ(shooter.targetInSights, 0);
    target.position = {0, 0, 10 * UNIT};
    target.TargetType = 3;
    shooter.UpdateTargetInSights(&target);
    EXPECT_EQ(shooter.targetInSights, 0);
    // The flag is already 0 here; setting it first shows that a null target clears it and does not
    // merely leave it.
    shooter.targetInSights = 1;
    shooter.UpdateTargetInSights(nullptr);
    EXPECT_EQ(shooter.targetInSights, 0);
}

// --- marker box ---------------------------------------------------------------------------

class MarkerBoxTest : public render3d_test::RasterizerTest {
protected:
    void SetUp() override {
        RasterizerTest::SetUp();
        render3d::InitMathTables();
    }
    // Rows 0 to 640 and columns 0 to 480, so a point on the axis lands at x 240, y 320.
    render3d::Y3DCamera camera{0, 640, 0, 480, 1365, 682, 256};
};

TEST_F(MarkerBoxTest, BracketsAroundTheObjectWithItsDepth) {
    KXObject o;
    o.position = {0, 0, 10 * UNIT};
    o.radius = UNIT;
    o.DrawMarkerBox(&camera);
    // Half size (radius x 5) / (z >> 6) = 32 around the centre (240, 320).
    const uint16_t colour = (0xFFFF >> 1) & 0x7BEF;
    const std::string corner = Picture(206, 286, 211, 291);
    EXPECT_EQ(corner, ".....\n.....\n..###\n..#..\n..#..\n");
    // Shifting a 5-6-5 colour right by one halves its three channels, and the mask drops the bits
    // that slipped into the neighbouring channel.
    EXPECT_EQ(Pixel(208, 288), colour);
    // The box takes the depth of the object's near side: (10 - 1) units shifted right by 10 is
    // 576.
    EXPECT_EQ(Depth(208, 288), (10 * UNIT - UNIT) >> 10);
    EXPECT_EQ(Picture(270, 350, 275, 355), "..#..\n..#..\n###..\n.....\n.....\n");
    int lit = 0;
    for (int y = 0; y < 640; ++y) lit += static_cast<int>(Covered(y).size());
    EXPECT_EQ(lit, 4 * 5);  // four corners of two three-pixel arms sharing the corner pixel
}

TEST_F(MarkerBoxTest, NearerPixelsAndHiddenColoursStopIt) {
    KXObject o;
    o.position = {0, 0, 10 * UNIT};
    o.radius = UNIT;
    Depth(208, 288) = 5;  // something nearer
    o.DrawMarkerBox(&camera);
    EXPECT_EQ(Pixel(208, 288), 0);
    EXPECT_NE(Pixel(209, 288), 0);
    // From here on each draw has its own reason to leave no pixel. They share one picture without
    // another Reset, so a pixel from any of them would still be there at the end.
    Reset();
    o.RadarColor = 0x0001;  // half brightness is 0
    o.DrawMarkerBox(&camera);
    o.RadarColor = 0xFFFF;
    o.exploding = 1;
    o.DrawMarkerBox(&camera);
    o.exploding = 0;
    o.position = {0, 0, -10 * UNIT};  // behind the camera
    o.DrawMarkerBox(&camera);
    o.position = {1LL << 40, 0, 0};  // too far for 32 bits
    o.DrawMarkerBox(&camera);
    o.position = {60 * UNIT, 0, 10 * UNIT};  // clamped to the view's edge
    o.DrawMarkerBox(&camera);
    for (int y = 0; y < 640; ++y) EXPECT_TRUE(Covered(y).empty()) << y;
}

TEST_F(MarkerBoxTest, DistantObjectsGetTheFourPixelMinimum) {
    KXObject o;
    o.position = {0, 0, 1000 * UNIT};
    o.radius = UNIT;
    // The size formula gives 327680 / 1024000 = 0 here, so the half size is raised to 4 and the
    // box spans 236 to 244 by 316 to 324.
    o.DrawMarkerBox(&camera);
    EXPECT_NE(Pixel(236, 316), 0);
    EXPECT_NE(Pixel(244, 324), 0);
    EXPECT_EQ(Pixel(235, 316), 0);
    EXPECT_EQ(Picture(236, 316, 245, 325), "###...###\n#.......#\n#.......#\n.........\n.........\n.........\n#.......#\n#.......#\n###...###\n");
}

}  // namespace

namespace {

class ObjectRenderTest : public MarkerBoxTest {
protected:
    // Lets a test choose the player's target directly, without building a real player ship and its
    // targeting.
    struct Player : KXObject {
        KXObject *target = nullptr;
        KXObject *CurrentTarget() const override { return target; }
    };
    void SetUp() override {
        MarkerBoxTest::SetUp();
        player.SetName("ThePlayer");
        player.Hull = 10;
        rec.scene.player = &player;
        o.position = {0, 0, 10 * UNIT};
        o.radius = UNIT;
    }
    // Counts lit pixels on the whole screen: a complete marker box gives 20, and 0 means nothing
    // was drawn anywhere.
    int Lit() {
        int n = 0;
        for (int y = 0; y < 640; ++y) n += static_cast<int>(Covered(y).size());
        return n;
    }
    testsupport::RecordingScene rec;
    Player player;
    KXObject o;
};

// After the one Reset the picture has to stay empty, so the later steps can follow each other
// without clearing it. The Valid and RenderObject steps share a single check.
TEST_F(ObjectRenderTest, MarkerBoxForEveryObjectButThePlayersTarget) {
    o.Render(&rec.scene, &camera);
    EXPECT_EQ(Lit(), 20);
    Reset();
    player.target = &o;
    o.Render(&rec.scene, &camera);
    EXPECT_EQ(Lit(), 0) << "the player's HUD marks its target";
    player.target = nullptr;
    player.Hull = -1;
    o.Render(&rec.scene, &camera);
    EXPECT_EQ(Lit(), 0) << "no boxes once the player is dead";
    player.Hull = 10;
    o.Valid = 0;
    o.Render(&rec.scene, &camera);
    o.Valid = 1;
    o.RenderObject = 0;
    o.Render(&rec.scene, &camera);
    EXPECT_EQ(Lit(), 0);
    rec.scene.player = nullptr;
    o.RenderObject = 1;
    o.Render(&rec.scene, &camera);
    EXPECT_EQ(Lit(), 0) << "no player, no boxes";
}

}  // namespace
