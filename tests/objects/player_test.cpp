// The player ship frame by frame on a recording scene: steering, speed, weapon bays, firing,
// damage and properties.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/scene.h"
#include "objects/player.h"
#include "render3d/math/mat3.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/scene/y3dcamera.h"
#include "support/recordinghosts.h"
#include "support/worldbodies.h"

namespace {

using render3d::Fixed;
using testsupport::At;
using testsupport::Fx;
using world::KXObject;
using world::KXPlayer;
using world::WeaponRecord;

// Builds the laser record of a bay, which then owns it. Selecting the bay copies these values into
// the ship, with the colour shifted left by 9.
std::unique_ptr<WeaponRecord> Laser(int power, int colour = 0x0404) {
    auto w = std::make_unique<WeaponRecord>();
    w->kind = world::WEAPON_LASER;
    w->name = "lasergun";
    w->power = power;
    w->colour = colour;
    w->hitKind = world::HIT_HULL;
    w->lifetime = 40;
    w->ammunition = 1;
    return w;
}

// The launch template decides what is fired and which other bay counts as the same missile.
// Ammunition starts at its maximum, the number to which a hyperjump refills it.
std::unique_ptr<WeaponRecord> Missile(const std::string &launch, int ammunition, bool homing) {
    auto w = std::make_unique<WeaponRecord>();
    w->kind = world::WEAPON_MISSILE;
    w->name = launch;
    w->launchTemplate = launch;
    w->ammunition = w->maxAmmunition = ammunition;
    w->homing = homing ? 1 : 0;
    return w;
}

// The heading of the nose in angle units (4096 a turn), about the ship's start orientation.
double Heading(const KXPlayer &p) {
    // 0 is straight along +z and a quarter turn toward +x is 1024. The value jumps at half a turn,
    // so the tests compare headings well away from there.
    const render3d::Vec3 f = render3d::MatColumn(p.orientation, 2);
    return std::atan2(static_cast<double>(f.x), static_cast<double>(f.z)) * 4096.0 / (2.0 * M_PI);
}
double Pitch(const KXPlayer &p) {
    // y points down, so a raised nose gives a negative pitch.
    const render3d::Vec3 f = render3d::MatColumn(p.orientation, 2);
    return std::atan2(static_cast<double>(f.y), static_cast<double>(f.z)) * 4096.0 / (2.0 * M_PI);
}

class PlayerTest : public ::testing::Test {
protected:
    // Some tests call this again to get a fresh, unturned ship for each case. The recorders in rec
    // are not renewed, so calls recorded earlier stay unless the test clears them.
    void SetUp() override {
        render3d::InitMathTables();
        // A fixed seed makes each run draw the same random numbers.
        engine::SeedRand(1);
        player = new KXPlayer(&rec.scene);
        player->SetName("ThePlayer");
        player->Group = "Corsairs";
        player->Shield = player->MaxShield = 2000;
        player->Hull = player->MaxHull = 150;
        player->System = player->MaxSystem = 100;
        player->MaxDx = 32;
        player->MaxDz = 40;
        player->MaxSpeed = Fx(10);
        player->Accel = Fx(0.5);
        player->GunNum = 2;
        player->FireMode = 2;
        player->FireRate = 8;
        player->bays[0] = Laser(12);
        player->bays[1] = Missile("Missile", 4, true);
        player->bays[2] = Missile("Torpedo", 4, false);
        // NextWeapon looks from the bay after the selected one, so -1 makes it choose bay 0 and
        // copy the laser's values into the ship. Setting the bay number alone would leave those
        // values unset.
        player->selectedBay = -1;
        player->NextWeapon();
        rec.scene.AddObject(player);
        rec.scene.player = player;
    }

    // bits holds all the keys down after the change and changed the ones that made it. A release
    // therefore passes the remaining keys, or 0, with down set to false.
    void Keys(int32_t bits, int32_t changed, bool down = true) {
        world::ObjectEvent e;
        e.message = world::MSG_KEY;
        e.a = bits;
        e.b = down ? world::KEY_ACTION_DOWN : world::KEY_ACTION_UP;
        e.c = changed;
        player->OnEvent(&rec.scene, e);
    }
    // Updates the player alone: other objects stay where they are, recorded shots do not fly and
    // the scene's frame counter stands still unless a test advances it.
    void Frame() { player->Update(&rec.scene, nullptr); }

    testsupport::RecordingScene rec;
    KXPlayer *player = nullptr;
};

TEST_F(PlayerTest, StartsAsAFighterFlownByThePilot) {
    KXPlayer fresh;
    EXPECT_EQ(fresh.RenderObject, 0);
    EXPECT_EQ(fresh.avoids, 0);
    EXPECT_EQ(fresh.isPlayer, 1);
    EXPECT_EQ(fresh.difficultyScaled, 0);
    EXPECT_EQ(fresh.jumpFlag, -1);
    EXPECT_EQ(fresh.weaponDisplayRefresh, 1);
    EXPECT_EQ(fresh.selectedBay, 0);
    const render3d::Vec3 *pos = nullptr;
    uint16_t colour = 1;
    EXPECT_EQ(fresh.GetRadarMarker(&pos, &colour), 0);
    EXPECT_EQ(pos, nullptr);
    // Without a laser gun there is nothing to select, and nothing loops.
    fresh.NextWeapon();
    // With no bay filled there is nothing to fire, and the call has to return without needing a
    // scene.
    fresh.FireWeapon(nullptr);
    EXPECT_EQ(fresh.selectedBay, 0);
}

// Holding a direction key grows the turn by k/4 angle units a frame (k = 8 on easy) up to the
// ship's MaxDx; releasing it stops the turn in the same frame.
TEST_F(PlayerTest, HeldLeftTurnsTwoUnitsMoreEachFrameOnEasyUntilMaxDxAndStopsOnRelease) {
    rec.battle.difficulty = 0;
    Keys(world::CONTROL_LEFT, world::CONTROL_LEFT);
    std::vector<int> turns;
    for (int f = 0; f < 20; ++f) {
        // Each frame's turn is measured by itself, since the growth from frame to frame is the
        // point; a total would hide a wrong step.
        const double before = Heading(*player);
        Frame();
        turns.push_back(static_cast<int>(std::lround(Heading(*player) - before)));
    }
    // Two units more each frame reach MaxDx, 32, in the sixteenth frame, and the turn then stays
    // there.
    const std::vector<int> expected = {-2,  -4,  -6,  -8,  -10, -12, -14, -16, -18, -20,
                                       -22, -24, -26, -28, -30, -32, -32, -32, -32, -32};
    EXPECT_EQ(turns, expected) << "to the left: toward -x";
    EXPECT_EQ(Pitch(*player), 0.0) << "yaw only";

    Keys(0, world::CONTROL_LEFT, false);
    const double before = Heading(*player);
    Frame();
    EXPECT_NEAR(Heading(*player), before, 0.01);
    EXPECT_EQ(player->yawRate, 0);

    // Right turns the other way, just as fast.
    Keys(world::CONTROL_RIGHT, world::CONTROL_RIGHT);
    const double start = Heading(*player);
    Frame();
    Frame();
    // The release has set the rate back to 0, so the right turn starts over: 2 + 4 = 6.
    EXPECT_EQ(std::lround(Heading(*player) - start), 6);
}

TEST_F(PlayerTest, TheSteeringFactorFollowsTheDifficulty) {
    // k / 4 units a frame more: (easy 8, normal 6, hard 7); after four frames 2 x (1+2+3+4) x k / 8.
    struct Case {
        int difficulty;
        std::vector<int> turns;  // whole units of each frame's turn
    };
    // The rate keeps its fraction but the turn uses whole units. On normal it grows by 1.5 a
    // frame: 1.5, 3, 4.5 and 6 turn the ship by 1, 3, 4 and 6. On hard, 1.75 a frame gives 1, 3, 5
    // and 7. A difficulty outside the three grows by 1 a frame.
    const Case cases[] = {{0, {2, 4, 6, 8}}, {1, {1, 3, 4, 6}}, {2, {1, 3, 5, 7}}, {5, {1, 2, 3, 4}}};
    for (const Case &c : cases) {
        SetUp();
        rec.battle.difficulty = c.difficulty;
        Keys(world::CONTROL_RIGHT, world::CONTROL_RIGHT);
        std::vector<int> turns;
        for (int f = 0; f < 4; ++f) {
            const double before = Heading(*player);
            Frame();
            turns.push_back(static_cast<int>(std::lround(Heading(*player) - before)));
        }
        EXPECT_EQ(turns, c.turns) << "difficulty " << c.difficulty;
    }
}

TEST_F(PlayerTest, ReverseControlFlipsThePitchOnly) {
    // Flies four frames with one key held in a fresh ship and returns the angle that this key
    // changes, so two runs differ only in the control setting.
    auto turn = [&](bool reverse, int32_t key) {
        SetUp();
        rec.pilot.reverseControl = reverse;
        Keys(key, key);
        for (int f = 0; f < 4; ++f) Frame();
        return key == world::CONTROL_UP ? Pitch(*player) : Heading(*player);
    };
    const double up = turn(false, world::CONTROL_UP), upReversed = turn(true, world::CONTROL_UP);
    EXPECT_LT(up, 0.0) << "the up key lifts the nose (y points down)";
    EXPECT_NEAR(upReversed, -up, 0.01);
    EXPECT_NEAR(turn(true, world::CONTROL_LEFT), turn(false, world::CONTROL_LEFT), 0.01);
}

// The stylus beyond 80 pixels brakes to a fifth of MaxSpeed; the speed only returns to the
// target speed once it is back within 80 pixels.
TEST_F(PlayerTest, TheStylusFarFromTheCentreBrakesToAFifthOfMaxSpeed) {
    player->Speed = player->targetSpeed = Fx(10);
    rec.battle.steering = {32768, 0, 80, 0};  // r^2 = 6400: far
    // Going from 10.0 to 2.0 at 0.5 a frame takes 16 frames; the rest show that the speed stays at
    // a fifth of MaxSpeed. The target speed is untouched, which lets the ship recover by itself
    // later.
    for (int f = 0; f < 40; ++f) Frame();
    EXPECT_EQ(player->Speed, Fx(2)) << "braked by Accel while above MaxSpeed / 5";
    EXPECT_EQ(player->targetSpeed, Fx(10));
    // 79 squared is 6241, just under the limit of 6400, so the speed climbs again by Accel from
    // this frame on.
    rec.battle.steering = {32768, 0, 79, 0};  // within 80 pixels
    Frame();
    EXPECT_EQ(player->Speed, Fx(2.5));
    for (int f = 0; f < 40; ++f) Frame();
    EXPECT_EQ(player->Speed, Fx(10)) << "never past the target";

    // The stylus turns by MaxDx x steer x a frame.
    rec.battle.steering = {32768, 0, 10, 0};
    const double before = Heading(*player);
    Frame();
    // The steer value 32768 is one half in 16.16, and half of MaxDx 32 is 16 units in a single
    // frame. Unlike a held key, the stylus needs no run-up.
    EXPECT_EQ(std::lround(Heading(*player) - before), 16);
}

TEST_F(PlayerTest, SpeedKeysMoveTheTargetAndDirectionKeysHoldTheSpeedBack) {
    player->Speed = player->targetSpeed = Fx(4);
    Keys(world::CONTROL_ACCELERATE, world::CONTROL_ACCELERATE);
    // From 4.0 at 0.5 a frame the target needs 12 frames to MaxSpeed; the others show that it is
    // capped there.
    for (int f = 0; f < 30; ++f) Frame();
    EXPECT_EQ(player->targetSpeed, Fx(10));
    EXPECT_EQ(player->Speed, Fx(10));
    Keys(world::CONTROL_BRAKE | world::CONTROL_LEFT, world::CONTROL_BRAKE | world::CONTROL_LEFT);
    for (int f = 0; f < 4; ++f) Frame();
    // Four frames of braking at 0.5 each take the target from 10.0 to 8.0.
    EXPECT_EQ(player->targetSpeed, Fx(8));
    EXPECT_EQ(player->Speed, Fx(8)) << "a held direction brakes and keeps the speed from following";
    // The ship moves by its speed along the nose.
    Keys(0, world::CONTROL_BRAKE | world::CONTROL_LEFT, false);
    // The left key has turned the ship, so it is put straight at the origin and the whole movement
    // shows up in z.
    player->orientation = render3d::MatIdentity();
    player->position = {};
    player->Speed = player->targetSpeed = Fx(8);
    Frame();
    EXPECT_EQ(player->position.z, Fx(8));
}

TEST_F(PlayerTest, NextWeaponCyclesTheBaysSkippingEmptyOnesAndMissilesWithoutAmmunition) {
    struct Case {
        int bay2Ammunition;
        bool bay3;
        std::vector<int> order;  // selected bays after each change, from bay 0
    };
    // In the last row bay 2 is out of missiles, so the order from bay 0 is 1, 3 and back to 0. In
    // the first row bay 3 is empty and the order wraps after bay 2.
    const Case cases[] = {
        {4, false, {1, 2, 0, 1}},
        {4, true, {1, 2, 3, 0}},
        {0, true, {1, 3, 0, 1}},
    };
    for (const Case &c : cases) {
        player->bays[2]->ammunition = c.bay2Ammunition;
        if (c.bay3) player->bays[3] = Missile("Missile", 2, true);
        else player->bays[3].reset();
        player->selectedBay = 0;
        std::vector<int> order;
        for (size_t k = 0; k < c.order.size(); ++k) {
            // The three values are spoiled before each change, so the checks below show that
            // NextWeapon itself resets them.
            player->lockState = world::LOCK_LOCKED;
            player->playerFlag = 1;
            player->weaponDisplayRefresh = 0;
            player->NextWeapon();
            order.push_back(player->selectedBay);
            EXPECT_EQ(player->lockState, world::LOCK_NONE);
            EXPECT_EQ(player->playerFlag, 0);
            EXPECT_EQ(player->weaponDisplayRefresh, 1);
        }
        EXPECT_EQ(order, c.order) << c.bay2Ammunition << " " << c.bay3;
    }
    // Taking the laser copies its values into the ship.
    player->bays[0] = Laser(33, 0x21);
    player->bays[0]->hitKind = world::HIT_SYSTEM;
    player->selectedBay = 3;
    // From bay 3 the search wraps round to bay 0, which holds the new laser record.
    player->NextWeapon();
    EXPECT_EQ(player->LaserPower, 33);
    EXPECT_EQ(player->LaserColor, 0x21 << 9);
    // A laser that hits the system is stored in the ship as IsLaserHit 0.
    EXPECT_EQ(player->IsLaserHit, 0);
    EXPECT_EQ(player->LTTL, 40);
}

// Missiles leave no closer than 30 frames (homing) or 17 (dumb) on the frame counter.
TEST_F(PlayerTest, MissilesAreSpacedThirtyFramesHomingAndSeventeenDumb) {
    for (int bay : {1, 2}) {
        SetUp();
        // The recorder outlives the ship that SetUp replaces, so launches counted for the first
        // bay would be added to those of the second.
        rec.pilot.Clear();
        player->selectedBay = bay;
        Keys(world::CONTROL_FIRE, world::CONTROL_FIRE);
        std::vector<int> launches;
        // A drop in ammunition is what marks a launch; the frame in which it is first seen goes
        // into the list.
        int left = player->bays[static_cast<size_t>(bay)]->ammunition;
        for (int f = 1; f <= 100; ++f) {
            Frame();
            if (player->bays[static_cast<size_t>(bay)]->ammunition != left) {
                left = player->bays[static_cast<size_t>(bay)]->ammunition;
                launches.push_back(f);
            }
        }
        // The counter starts again at each launch, hence the even steps. Four torpedoes are gone
        // by frame 68, so none leaves at 85, while the homing missiles have used just three by
        // frame 100.
        const std::vector<int> expected = bay == 1 ? std::vector<int>{30, 60, 90} : std::vector<int>{17, 34, 51, 68};
        EXPECT_EQ(launches, expected) << "bay " << bay;
        EXPECT_EQ(rec.pilot.Count("CountMissileFired"), static_cast<int>(expected.size()));
    }
}

TEST_F(PlayerTest, TheLastMissileFallsBackToTheSameMissileElseTheLaser) {
    player->bays[1]->ammunition = 1;
    player->bays[3] = Missile("Missile", 3, true);
    player->selectedBay = 1;
    // Well past both spacings, so nothing but the ammunition decides what happens.
    player->playerFrames = 100;
    player->FireWeapon(&rec.scene);
    EXPECT_EQ(player->bays[1]->ammunition, 0);
    EXPECT_EQ(player->selectedBay, 3) << "the next bay with the same launch template";
    EXPECT_EQ(player->missileFired, 1);

    player->selectedBay = 2;
    player->bays[2]->ammunition = 1;
    player->playerFrames = 100;
    // Cleared so that the 12 found below can only come from selecting the laser bay again.
    player->LaserPower = 0;
    player->FireWeapon(&rec.scene);
    EXPECT_EQ(player->selectedBay, 0) << "no other torpedo: the laser gun";
    EXPECT_EQ(player->LaserPower, 12);

    // A bay found empty when fired hands over at once.
    player->selectedBay = 1;
    // A count below zero is treated as empty and set to 0, and the selection moves to the other
    // bay with the same template.
    player->bays[1]->ammunition = -3;
    player->FireWeapon(&rec.scene);
    EXPECT_EQ(player->bays[1]->ammunition, 0);
    EXPECT_EQ(player->selectedBay, 3);
}

TEST_F(PlayerTest, TheSmartBombCallsItsScriptFunctionInsteadOfLaunching) {
    std::vector<std::string> calls;
    // Collects the names of the script functions that the scene is asked to call.
    rec.scene.onScriptCall = [&](const world::ScriptCallRecord &r) { calls.push_back(r.name); };
    player->bays[3] = Missile(world::SMART_BOMB_TEMPLATE, 2, false);
    player->selectedBay = 3;
    // Exactly the spacing of an unguided missile, which the bomb also has to wait for.
    player->playerFrames = 17;
    player->lockState = world::LOCK_LOCKED;
    player->FireWeapon(&rec.scene);
    EXPECT_EQ(calls, std::vector<std::string>{"SmartBombActivated"});
    // The bomb uses up one round and restarts the counter like a launch, yet it is not counted as
    // a fired missile.
    EXPECT_EQ(player->bays[3]->ammunition, 1);
    EXPECT_EQ(player->lockState, world::LOCK_NONE);
    EXPECT_EQ(player->playerFrames, 0);
    EXPECT_EQ(rec.pilot.Count("CountMissileFired"), 0);
}

TEST_F(PlayerTest, FiringLasersCountsTheBoltsAndNeedsAReadyBay) {
    // FIREMODE2 on two guns: two bolts a volley, one volley per cooldown.
    player->selectedBay = 0;
    Keys(world::CONTROL_FIRE, world::CONTROL_FIRE);
    // With FireRate 8 the volleys fall in frames 1 and 9, so nine frames give two volleys of two
    // bolts.
    for (int f = 0; f < 9; ++f) Frame();
    EXPECT_EQ(rec.pilot.calls, (std::vector<std::string>{"CountLasersFired 2", "CountLasersFired 2"}));
    EXPECT_EQ(rec.shots.shots.size(), 4u);
    EXPECT_EQ(player->playerFlag, 1);
    EXPECT_EQ(player->bays[0]->used, 1);

    // A bay that is not ready, or a ship that may not use weapons, says so on the key.
    struct Case {
        int ready, canUse;
        bool refused;
    };
    // The first row is the working case; each of the other two takes away one condition, so either
    // is shown to be enough for a refusal.
    for (const Case &c : {Case{1, 1, false}, Case{0, 1, true}, Case{1, 0, true}}) {
        rec.sound.Clear();
        rec.shots.shots.clear();
        player->bays[0]->ready = c.ready;
        player->CanUseWeapons = c.canUse;
        // The volleys fired before have left a cooldown, which would also keep the guns silent and
        // spoil the check for shots.
        player->fireCooldown = 0;
        // The key is pressed anew for each row because the refusal sound belongs to the key press.
        Keys(world::CONTROL_FIRE, world::CONTROL_FIRE);
        Frame();
        EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/notavailable1.wav 255"), c.refused ? 1 : 0);
        EXPECT_EQ(rec.shots.shots.empty(), c.refused);
    }
}

TEST_F(PlayerTest, AutoFireShootsLasersInTheSightsAndHomingMissilesOnceLocked) {
    KXObject *enemy = new KXObject;
    enemy->TargetType = 1;
    enemy->Hull = 10;
    // 20 units straight ahead of the ship, which puts the enemy in the sights without any
    // steering.
    enemy->position = At(0, 0, 20);
    rec.scene.AddObject(enemy);
    player->autoFire = 1;
    rec.pilot.autoTarget = true;
    player->selectedBay = 0;
    Frame();  // the target is chosen and seen in the sights
    Frame();
    EXPECT_TRUE(player->target.Is(enemy));
    EXPECT_FALSE(rec.shots.shots.empty());

    // Homing missiles wait for the lock and fire once per weapon change.
    player->selectedBay = 1;
    player->lockState = world::LOCK_NONE;
    player->playerFlag = 0;
    // The spacing of 30 frames is already over, so the lock is the one thing the missile still
    // waits for.
    player->playerFrames = 100;
    enemy->LockTime = 3;
    const int before = player->bays[1]->ammunition;
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(player->lockState, world::LOCK_LOCKED) << "locking from the first frame, locked at the fourth";
    EXPECT_EQ(player->bays[1]->ammunition, before);
    // The lock is complete at the end of the fourth frame, and the missile leaves in the next one.
    Frame();
    EXPECT_EQ(player->bays[1]->ammunition, before - 1);
    // Twice the spacing of homing missiles, so it is not the spacing that holds the second one
    // back.
    for (int f = 0; f < 60; ++f) Frame();
    EXPECT_EQ(player->bays[1]->ammunition, before - 1) << "nothing more until the weapon changes";
}

TEST_F(PlayerTest, TimerDamageTakesItsPointsEveryTenFramesFromTheShieldSilently) {
    player->TimerDamage = 5;
    player->Shield = 12;
    // Without recharge the shield loses exactly the timer's points: 12, 7, 2, and then the last 5
    // take the remaining 2 and 3 of the hull.
    player->ShieldCharge = 0;
    for (int f = 0; f < 30; ++f) Frame();
    EXPECT_EQ(player->Shield, 0);
    EXPECT_EQ(player->Hull, 147) << "12 from the shield, 3 from the hull";
    EXPECT_EQ(rec.sound.calls, std::vector<std::string>{});
    EXPECT_EQ(rec.battle.Count("SetFadeLayer"), 0);
}

TEST_F(PlayerTest, LaserHitsFlashTheScreenAndDamageByKind) {
    KXObject pirate, corsair;
    pirate.Group = "Pirates";
    corsair.Group = "Corsairs";
    struct Case {
        int32_t shield, damage, kind;
        KXObject *shooter;
        int32_t shieldAfter, hullAfter, systemAfter;
        const char *flash;  // colour of the flash
        bool sound;
    };
    // In the second row the shield takes 900 of the 1000 points and the hull the other 100. The
    // corsair shares the player's group, so its hit flashes and sounds but does no damage. Kind 0
    // goes past the shield to the system, which stops at 0 although the damage is 130.
    const Case cases[] = {
        {2000, 300, 1, &pirate, 1700, 150, 100, "SetFadeLayer 0 0 255", true},
        {900, 1000, 1, &pirate, 0, 50, 100, "SetFadeLayer 255 0 0", true},
        {900, 40, 2, &pirate, 860, 150, 100, "SetFadeLayer 255 0 0", false},
        {900, 40, 1, &corsair, 900, 150, 100, "SetFadeLayer 255 0 0", true},
        {900, 130, 0, &pirate, 900, 150, 0, "SetFadeLayer 255 0 0", true},
    };
    int disabled = 0;
    rec.scene.onScriptCall = [&](const world::ScriptCallRecord &) { ++disabled; };
    rec.scene.RegisterObjectEvent("ThePlayer", "cb_disabled", world::EVENT_SHIP_DISABLED);
    for (const Case &c : cases) {
        player->Shield = c.shield;
        player->Hull = 150;
        player->System = 100;
        // Rearmed for each row, so that the single call counted at the end shows that no other row
        // disabled the ship.
        player->disabledEventFired = 0;
        rec.battle.Clear();
        rec.sound.Clear();
        world::ObjectEvent e;
        e.message = world::MSG_LASER_HIT;
        e.a = c.damage;
        e.b = c.kind;
        e.shooter = c.shooter;
        EXPECT_EQ(player->OnEvent(&rec.scene, e), 1);
        EXPECT_EQ(player->Shield, c.shieldAfter) << c.damage << "/" << c.kind;
        EXPECT_EQ(player->Hull, c.hullAfter) << c.damage << "/" << c.kind;
        EXPECT_EQ(player->System, c.systemAfter) << c.damage << "/" << c.kind;
        ASSERT_EQ(rec.battle.calls.size(), 1u);
        // rfind with position 0 tests whether the call begins with this text; whatever follows the
        // colour is not compared.
        EXPECT_EQ(rec.battle.calls[0].rfind(c.flash, 0), 0u) << rec.battle.calls[0];
        EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/laserhit1.wav 96"), c.sound ? 1 : 0);
        EXPECT_EQ(player->hitFlag, 1);
    }
    EXPECT_EQ(disabled, 1) << "the system hit disabled the ship";

    // A collision flashes too, and its damage comes from the plain rules.
    rec.battle.Clear();
    // The laser hits left the flag at 1, so it is cleared to show that the collision sets it too.
    // With the shield at 0 all 40 points reach the hull.
    player->hitFlag = 0;
    player->Shield = 0;
    player->Hull = 150;
    world::ObjectEvent crash;
    crash.message = world::MSG_IMPACT;
    crash.a = 40;
    crash.b = world::DAMAGE_HULL;
    crash.other = &pirate;
    player->OnEvent(&rec.scene, crash);
    EXPECT_EQ(player->hitFlag, 1);
    EXPECT_EQ(rec.battle.Count("SetFadeLayer 255 0 0"), 1);
    EXPECT_EQ(player->Hull, 110);
}

TEST_F(PlayerTest, AnExplodingShipMarksItsBayUsedButFiresNothing) {
    player->selectedBay = 1;
    // The spacing is over and the bay is full, so only the explosion can keep the missile from
    // leaving.
    player->playerFrames = 100;
    player->bays[1]->used = 0;
    player->exploding = 1;
    player->FireWeapon(&rec.scene);
    EXPECT_EQ(player->bays[1]->used, 1);
    EXPECT_EQ(player->bays[1]->ammunition, 4);
    EXPECT_EQ(player->missileFired, 0);
}

TEST_F(PlayerTest, PropertiesOfThePlayer) {
    // Wraps one value in a key, the form in which properties arrive, and applies it through the
    // same call for each property.
    auto set = [&](world::PropertyId id, engine::DefValue v) {
        engine::DefKey key;
        key.values.push_back(v);
        player->SetPropertyValue(key, id, &rec.scene);
    };
    auto get = [&](world::PropertyId id) {
        engine::DefKey key;
        player->GetPropertyValue(key, id);
        // A property that writes no value into the key comes back as an empty DefValue, so the
        // checks need no null test.
        const engine::DefValue *v = key.GetValue(0);
        return v ? *v : engine::DefValue{};
    };
    const Fixed speedBefore = player->Speed;
    set(world::PropertyId::Speed, engine::DefValue::Number(0, 2.5));
    // Setting Speed on the player changes the target speed, and the real speed approaches it frame
    // by frame.
    EXPECT_EQ(player->targetSpeed, Fx(2.5));
    EXPECT_EQ(player->Speed, speedBefore) << "the speed follows in flight";
    set(world::PropertyId::TargetSpeed, engine::DefValue::Int(0, 7));
    EXPECT_EQ(player->targetSpeed, Fx(7));
    set(world::PropertyId::Cockpit, engine::DefValue::String(0, "ui\\fed_ship.def"));
    EXPECT_EQ(get(world::PropertyId::Cockpit).text, "ui\\fed_ship.def");
    player->bays[1]->used = 1;
    set(world::PropertyId::Bay2Used, engine::DefValue::Int(0, 0));
    // The property names count bays from 1, the array from 0: Bay2Used is bays[1].
    EXPECT_EQ(player->bays[1]->used, 0);
    EXPECT_EQ(get(world::PropertyId::Bay2Used).integer, 0);
    set(world::PropertyId::Bay4Used, engine::DefValue::Int(0, 1));  // an empty bay: nothing
    // bays[3] holds no record, so the write has no effect and reading gives 0.
    EXPECT_EQ(get(world::PropertyId::Bay4Used).integer, 0);
    EXPECT_EQ(get(world::PropertyId::MaxSystem).integer, 100);

    KXObject *other = new KXObject;
    other->SetName("Raider");
    // The target is looked up by name, so the object has to be in the scene before the property is
    // set.
    rec.scene.AddObject(other);
    set(world::PropertyId::TargetObj, engine::DefValue::String(0, "Raider"));
    EXPECT_TRUE(player->target.Is(other));
    EXPECT_EQ(player->targetSetByScript, 1);
}

// --- hyperjump -----------------------------------------------------------------------------

// A whole jump: charge-up (40 frames waiting, then the speed climbs to 9.6), the tunnel (80
// frames, the script's jump function at its end, the ship 690.67 behind the origin at 16.0),
// and the charge-down that restores the ship and refills its missile bays.
TEST_F(PlayerTest, AFullHyperjumpRunsTheThreePhasesAndCallsTheJumpFunction) {
    struct Call {
        int64_t frame;
        std::string name;
    };
    std::vector<Call> calls;
    // Keeps the frame with each name, so the test can tell when the script was called as well as
    // that it was.
    rec.scene.onScriptCall = [&](const world::ScriptCallRecord &r) { calls.push_back({rec.scene.frameCounter, r.name}); };
    KXObject *rock = new KXObject;
    rock->Hull = 10;
    rock->position = At(0, 0, 50);
    rec.scene.AddObject(rock);
    player->Speed = player->targetSpeed = 0;
    // Shield, hull, system and bays start low and TimerDamage is on, so that each repair made on
    // arrival can be seen.
    player->Shield = 5;
    player->Hull = 7;
    player->System = 3;
    player->bays[1]->ammunition = 1;
    player->bays[2]->ammunition = 0;
    player->TimerDamage = 1;
    // The constructor sets this flag to -1. Starting from 0 shows that the -1 checked at the end
    // comes from the jump.
    player->jumpFlag = 0;

    rec.scene.DoHyperJump("JumpDone");
    ASSERT_EQ(player->hyperjumpActive, 1);
    std::vector<std::pair<int, int32_t>> states;  // (frame, jump state) at each change
    int32_t state = rec.scene.jumpState;
    states.push_back({0, state});
    int frames = 0;
    for (; frames < 400 && player->hyperjumpActive; ++frames) {
        // Frame updates the player alone, so the scene's counter is moved on by hand; the script
        // call is checked against it.
        ++rec.scene.frameCounter;
        Frame();
        // frames + 1 is the number of frames completed, so each entry names the frame whose update
        // changed the state.
        if (rec.scene.jumpState != state) states.push_back({frames + 1, state = rec.scene.jumpState});
        if (frames == 30) {
            EXPECT_EQ(player->Speed, 0) << "still charging";
        }
    }
    // 40 + 52 frames of charge-up, 81 of tunnel, 86 down from 16.0.
    const std::vector<std::pair<int, int32_t>> expected = {{0, 1}, {92, 2}, {173, 3}, {259, 0}};
    // The phases add up to these frames: 40 + 52 = 92, then 92 + 81 = 173 and 173 + 86 = 259.
    EXPECT_EQ(states, expected);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "JumpDone");
    // The script is called in the frame in which the tunnel ends and the charge-down begins,
    // before the ship has slowed.
    EXPECT_EQ(calls[0].frame, 173);
    EXPECT_FALSE(rec.scene.Contains(rock)) << "the tunnel leaves the old place behind";
    EXPECT_EQ(rec.sound.calls, (std::vector<std::string>{"PlaySfxEx sounds/ingame/hyperchargeup1.wav 128 -1 0",
                                                         "PlaySfxEx sounds/ingame/hyperenter1.wav 128 -1 0",
                                                         "PlaySfxEx sounds/ingame/hyperchargedown1.wav 128 -1 0"}));
    EXPECT_EQ(player->Shield, player->MaxShield);
    EXPECT_EQ(player->Hull, player->MaxHull);
    EXPECT_EQ(player->System, player->MaxSystem);
    EXPECT_EQ(player->bays[1]->ammunition, 4);
    EXPECT_EQ(player->bays[2]->ammunition, 4);
    EXPECT_EQ(player->TimerDamage, 0);
    EXPECT_EQ(player->Speed, Fx(7.5)) << "three quarters of MaxSpeed";
    EXPECT_EQ(player->targetSpeed, Fx(7.5));
    EXPECT_EQ(player->jumpPhase, world::JUMP_NONE);
    // 16.0 in the arrival frame, then down to 0 by 0.1875 a frame: 85 frames of movement.
    const int64_t travelled = [] {
        int64_t sum = 16 * 65536;
        for (Fixed v = 16 * 65536 - 12288; v > 0; v -= 12288) sum += v;
        return sum;
    }();
    // The ship arrives 690.67 units behind the origin and covers 690.6875 while slowing down, so
    // it stops about 0.02 past the origin. A change to the starting speed or to the braking step
    // would move it away from there.
    EXPECT_EQ(player->position.z, -45263530 + travelled);
    EXPECT_EQ(player->position.x, 0);

    // The flag stays shut until the script allows the next jump.
    EXPECT_EQ(player->jumpFlag, -1);
    for (int f = 0; f < 50; ++f) Frame();
    EXPECT_EQ(player->jumpFlag, -1);
}

TEST_F(PlayerTest, TheSurvivalGameRefillsNoBaysOnArrival) {
    player->survivalGame = 1;
    player->bays[1]->ammunition = 1;
    rec.scene.DoHyperJump("JumpDone");
    // A jump takes 259 frames, so the limit of 400 only ends the loop if the jump never finishes.
    for (int f = 0; f < 400 && player->hyperjumpActive; ++f) Frame();
    EXPECT_EQ(player->hyperjumpActive, 0);
    // The bay keeps its single missile while the hull is still restored, so the survival game
    // changes the refill alone.
    EXPECT_EQ(player->bays[1]->ammunition, 1);
    EXPECT_EQ(player->Hull, player->MaxHull);
}

TEST_F(PlayerTest, AJumpWithTheHullGoneIsCancelledInTheChargeUp) {
    rec.scene.DoHyperJump("JumpDone");
    // Ten frames lie well inside the 40 of waiting, so the jump is still in its first phase when
    // the hull goes.
    for (int f = 0; f < 10; ++f) Frame();
    player->Hull = 0;
    Frame();
    EXPECT_EQ(player->hyperjumpActive, 0);
    EXPECT_EQ(rec.scene.jumpState, 0);
    EXPECT_EQ(player->exploding, 1) << "and the ship dies";
    // Longer than a whole jump, which shows that the cancelled one does not start again while the
    // ship explodes.
    for (int f = 0; f < 300; ++f) Frame();
    EXPECT_EQ(rec.scene.jumpState, 0);
}

// --- death ---------------------------------------------------------------------------------

TEST_F(PlayerTest, DeathShowsTheWreckFromBehindAndEndsTheMissionAfter150Or250Frames) {
    for (int isLong : {0, 1}) {
        SetUp();
        rec.battle.Clear();
        // The view and the clip rectangle start as the window of a cockpit, rows 40 to 500, so
        // that the change to the full 640 rows can be seen.
        render3d::Y3DCamera camera(40, 500, 0, 480, 0, 0, 0);
        render3d::ClipRect = {0, 40, 480, 500};
        player->AttachCamera(1, &camera);
        player->IsLongExplosion = isLong;
        player->target = player;  // any target: the death view forgets it
        player->Hull = 0;
        Frame();
        EXPECT_EQ(player->exploding, 1);
        EXPECT_EQ(player->target.Get(), nullptr);
        EXPECT_EQ(camera.top, 0);
        EXPECT_EQ(camera.bottom, 640);
        EXPECT_EQ(camera.centreX, 240);
        EXPECT_EQ(camera.centreY, 320);
        EXPECT_EQ(render3d::ClipRect.y0, 0);
        EXPECT_EQ(render3d::ClipRect.y1, 640);
        EXPECT_EQ(rec.battle.Count("SetFullScreenView"), 2);
        EXPECT_EQ(rec.battle.Count("HideCockpitLayers"), 1);
        // The camera sits 0.25 above and 0.9 behind, in the ship's frame.
        render3d::Vec3 offset{0, -16384, -58982};
        // Turns the offset from the ship's frame into the world's, as the camera position is a
        // world position. Its y is negative for a point above, since y points down.
        render3d::MulMatrixVector(offset, player->orientation);
        EXPECT_EQ(camera.position.x, player->position.x + offset.x);
        EXPECT_EQ(camera.position.y, player->position.y + offset.y);
        EXPECT_EQ(camera.position.z, player->position.z + offset.z);

        const int end = isLong ? 250 : 150;
        int overAt = 0;
        // Counting starts after the frame in which the ship began to explode, and the loop stops
        // at the first report of the mission's end. If none came, overAt would stay 0 and the
        // check would fail.
        for (int f = 1; f <= 300 && !overAt; ++f) {
            Frame();
            if (rec.battle.Count("OnMissionOver 2")) overAt = f;
        }
        EXPECT_EQ(overAt, end) << "long " << isLong;
        EXPECT_TRUE(rec.scene.Contains(player)) << "the player is never removed by its death";
        EXPECT_LT(player->deathCameraOffset.z, -58982) << "the camera drifts back";
        // The camera is a local of this loop, so the player must not keep a pointer to it beyond
        // this point.
        player->DetachCamera();
    }
    // The clip rectangle is global; it is set back to the whole target so that later tests do not
    // draw into a narrower one.
    render3d::ClipRect = {0, 0, render3d::TARGET_WIDTH, render3d::TARGET_HEIGHT};
}

}  // namespace
