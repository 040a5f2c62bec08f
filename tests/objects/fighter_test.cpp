/*
 * Runs a fighter frame by frame against a recording scene and checks its state machine, steering,
 * weapons, lock, hyperspace moves and damage. Most tests list a fighter and an enemy with the
 * fixture's helpers, set state fields by hand, call Update and read the fields back. One Update is
 * one frame and many expected values are exact frame counts, so an extra or missing call shifts
 * the result. Limits are tried on both sides, often a tiny step apart. Tests of a single method
 * use bare fighters that are in no scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/fighter.h"
#include "render3d/math/mathtables.h"
#include "render3d/math/vec64.h"
#include "support/recordinghosts.h"

namespace {

using render3d::Vec3;
using render3d::Vec64;
using world::KXFighter;
using world::KXObject;

constexpr int64_t UNIT = 65536;

// The cast cuts the fraction toward zero, so 1.5 becomes exactly 98304 while 32.9 becomes 2156134,
// a hair under the true value.
Vec64 At(double x, double y, double z) {
    return {static_cast<int64_t>(x * UNIT), static_cast<int64_t>(y * UNIT), static_cast<int64_t>(z * UNIT)};
}

int64_t Distance(const Vec64 &a, const Vec64 &b) { return render3d::LengthVec64(render3d::SubVec64(a, b)); }

class FighterTest : public ::testing::Test {
protected:
    // The tables must be filled before AddFighter reads SinTable. The fixed seed gives each test
    // the same random numbers whatever ran before it, and difficulty 1 is the lowest at which
    // OnAttackedBy makes a fighter react.
    void SetUp() override {
        render3d::InitMathTables();
        engine::SeedRand(1);
        rec.pilot.pilotDifficulty = 1;
    }

    // A listed fighter of group "blue" hunting "red", with hull and turn rates.
    KXFighter *AddFighter(const Vec64 &at) {
        auto *f = new KXFighter;
        f->Group = "blue";
        f->EnemyGroup = "red";
        f->Hull = f->MaxHull = 100;
        // System must stay above zero: at zero Update leaves the fighter standing where it is.
        f->System = f->MaxSystem = 100;
        f->MaxDx = f->MaxDz = 40;
        f->sinMaxDx = f->sinMaxDz = render3d::SinTable[40] >> 14;
        f->position = at;
        rec.scene.AddObject(f);
        return f;
    }
    // A listed still object of group "red".
    KXObject *AddEnemy(const Vec64 &at) {
        auto *o = new KXObject;
        o->Group = "red";
        o->Hull = o->MaxHull = 100;
        o->position = at;
        rec.scene.AddObject(o);
        return o;
    }

    testsupport::RecordingScene rec;
};

TEST_F(FighterTest, SetAIStateKeepsTheTargetOnlyFromTheAttackStatesOrIntoTheWaypoint) {
    struct Case {
        int32_t from, to;
        bool kept;
    };
    // States 1, 2 and 3 keep the target whatever the next state in this table; the others keep it
    // only on the way to 10. So 3 to 5 keeps it, 4 to 1 drops it and 5 to 10 keeps it.
    const Case cases[] = {
        {1, 4, true}, {2, 6, true}, {3, 5, true}, {4, 1, false}, {6, 2, false},
        {5, 10, true}, {9, 10, true}, {8, 3, false}, {10, 4, false},
    };
    for (const Case &c : cases) {
        KXFighter *f = AddFighter(At(0, 0, 0));
        KXObject *e = AddEnemy(At(0, 0, 50));
        f->aiState = c.from;
        f->target = e;
        f->stateFrames = 17;
        f->aiFlags = world::AI_FLAG_LINED_UP;
        f->SetAIState(c.to);
        EXPECT_EQ(f->target.Get() != nullptr, c.kept) << c.from << " -> " << c.to;
        EXPECT_EQ(f->aiState, c.to);
        EXPECT_EQ(f->stateFrames, 0);
        EXPECT_EQ((f->aiFlags & world::AI_FLAG_LINED_UP) == 0, c.to == world::AI_WAYPOINT) << c.from << " -> " << c.to;
    }
    // Entering the intercept state sets the post only once.
    KXFighter *f = AddFighter(At(5, 6, 7));
    // The first entry takes the current position as the post. The second comes after a move to (9,
    // 9, 9) and must leave the post at (5, 6, 7), or the place the fighter returns to would drift.
    f->SetAIState(world::AI_INTERCEPT);
    EXPECT_EQ(f->post, At(5, 6, 7));
    f->position = At(9, 9, 9);
    f->SetAIState(world::AI_INTERCEPT);
    EXPECT_EQ(f->post, At(5, 6, 7));
    f->SetTargetWithTimer(nullptr);
    EXPECT_EQ(f->aiState, world::AI_STOATTACK);
    EXPECT_EQ(f->aiTimer, 250);
}

TEST_F(FighterTest, WithoutEnemiesItCruisesToItsPostAndLooksAgainEvery35Frames) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    f->SetAIState(world::AI_INTERCEPT);  // the post: the origin
    f->position = At(20, 0, 0);
    f->Speed = f->MaxSpeed = UNIT / 2;
    std::vector<int> interceptFrames;
    int64_t nearest = Distance(f->position, f->post);
    KXObject *late = nullptr;
    for (int frame = 1; frame <= 300; ++frame) {
        // The enemy comes on frame 40, between two looks, so it goes unnoticed until frame 71, the
        // frame after the counter brings back the intercept state for the second time.
        if (frame == 40) late = AddEnemy(At(20, 0, 300));
        ASSERT_EQ(f->Update(&rec.scene, nullptr), 1);
        if (f->aiState == world::AI_INTERCEPT) interceptFrames.push_back(frame);
        if (frame < 71) {
            EXPECT_EQ(f->target.Get(), nullptr) << frame;
        }
        if (frame == 71) {
            EXPECT_EQ(f->target.Get(), late);
            EXPECT_EQ(f->aiState, world::AI_STOATTACK);
            break;
        }
        nearest = std::min(nearest, Distance(f->position, f->post));
    }
    // The counter runs on from the intercept's start: state 6 on frame 35 and 70.
    EXPECT_EQ(interceptFrames, (std::vector<int>{35, 70}));
    EXPECT_LT(nearest, 15 * UNIT);  // from 20.0 away, turning
}

TEST_F(FighterTest, DecidesAtThreeUnitsAndBreaksAwayUntilAttackDistancePlusTwiceTheRadius) {
    struct Case {
        int64_t distance;
        int32_t state;
    };
    // The limit itself belongs to the break-away: exactly 3.0 units turns away, 1/256 of a unit
    // more attacks.
    const Case decide[] = {{3 * UNIT, world::AI_SGOAWAY}, {3 * UNIT + 256, world::AI_SATTACK}, {UNIT, world::AI_SGOAWAY}};
    for (const Case &c : decide) {
        KXFighter *f = AddFighter(At(0, 0, 0));
        KXObject *e = AddEnemy({0, 0, c.distance});
        f->AttackDist = 10 * UNIT;
        f->SetTargetWithTimer(e);
        f->aiFlags |= world::AI_FLAG_LINED_UP;
        f->Update(&rec.scene, nullptr);
        EXPECT_EQ(f->aiState, c.state) << c.distance;
        if (c.state == world::AI_SGOAWAY) {
            EXPECT_EQ(f->aiFlags & world::AI_FLAG_LINED_UP, 0);
        }
        rec.scene.DeleteObject(f);
        rec.scene.DeleteObject(e);
    }

    KXFighter *f = AddFighter(At(0, 0, 0));
    KXObject *e = AddEnemy(At(0, 0, 2));
    e->radius = UNIT;
    f->AttackDist = 10 * UNIT;
    f->SetTargetWithTimer(e);
    f->Update(&rec.scene, nullptr);
    ASSERT_EQ(f->aiState, world::AI_SGOAWAY);
    // Still within 10 + 2 x 1: breaking away goes on; beyond it: back to deciding.
    e->position = {0, 0, 12 * UNIT};
    // An Update may have moved the fighter; back at the origin, the distance is exactly the
    // enemy's z.
    f->position = {};
    f->Update(&rec.scene, nullptr);
    EXPECT_EQ(f->aiState, world::AI_SGOAWAY);
    e->position = {0, 0, 12 * UNIT + 256};
    f->position = {};
    f->Update(&rec.scene, nullptr);
    EXPECT_EQ(f->aiState, world::AI_STOATTACK);
    // Leaving the break-away does not attack at once: the state first passes through AI_STOATTACK,
    // and the next Update decides, here for the attack since 12 units is well above 3.
    f->Update(&rec.scene, nullptr);
    EXPECT_EQ(f->aiState, world::AI_SATTACK);
}

TEST_F(FighterTest, AttacksSwitchAndEvadeOnlyAboveEasyAndBelowState7) {
    struct Case {
        int difficulty;
        int32_t state;
        bool reacts;
    };
    // Reacting needs both conditions: state 1 on difficulty 0 fails the first, state 7 on
    // difficulty 2 the second. The attacker is remembered in either case.
    const Case cases[] = {{0, 1, false}, {1, 1, true}, {2, 3, true}, {2, 6, true}, {2, 7, false}, {1, 10, false}};
    for (const Case &c : cases) {
        rec.pilot.pilotDifficulty = c.difficulty;
        KXFighter *f = AddFighter(At(0, 0, 0));
        KXObject *a = AddEnemy(At(0, 0, 30));
        KXObject *b = AddEnemy(At(0, 0, -30));
        f->target = a;
        // Written directly, because SetAIState could drop the target that was just set.
        f->aiState = c.state;
        f->OnAttackedBy(&rec.scene, b);
        EXPECT_TRUE(f->attacker.Is(b));
        EXPECT_EQ(f->target.Is(b), c.reacts) << c.difficulty << "/" << c.state;
        EXPECT_EQ((f->aiFlags & world::AI_FLAG_EVADING) != 0, c.reacts) << c.difficulty << "/" << c.state;
        if (c.reacts) {
            EXPECT_EQ(f->evadeCounter, 480);
        }
    }
    // An attacker of another group is not taken as target, but evaded.
    KXFighter *f = AddFighter(At(0, 0, 0));
    KXObject *friendly = AddEnemy(At(0, 0, 5));
    friendly->Group = "blue";
    f->aiState = world::AI_SATTACK;
    f->OnAttackedBy(&rec.scene, friendly);
    EXPECT_FALSE(f->target.Is(friendly));
    EXPECT_NE(f->aiFlags & world::AI_FLAG_EVADING, 0);

    // On easy a laser hit still starts the evasion; a collision does not.
    rec.pilot.pilotDifficulty = 0;
    KXFighter *g = AddFighter(At(0, 0, 0));
    // The impact goes first: once the laser hit has set the flag, a later collision could not show
    // that it starts no evasion. Each event does 1 point of damage to a hull of 100, so neither
    // kills.
    world::ObjectEvent impact;
    impact.message = world::MSG_IMPACT;
    impact.a = 1;
    impact.b = world::DAMAGE_HULL;
    g->OnEvent(&rec.scene, impact);
    EXPECT_EQ(g->aiFlags & world::AI_FLAG_EVADING, 0);
    world::ObjectEvent hit;
    hit.message = world::MSG_LASER_HIT;
    hit.a = 1;
    hit.b = world::DAMAGE_HULL;
    g->OnEvent(&rec.scene, hit);
    EXPECT_NE(g->aiFlags & world::AI_FLAG_EVADING, 0);
    EXPECT_EQ(g->evadeCounter, 480);
}

TEST_F(FighterTest, ADisabledFighterDoesNotMoveUntilItsSystemIsBack) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    f->Speed = UNIT;
    f->System = 0;
    for (int i = 0; i < 10; ++i) f->Update(&rec.scene, nullptr);
    EXPECT_EQ(f->position, At(0, 0, 0));
    f->System = 5;
    f->Update(&rec.scene, nullptr);
    EXPECT_NE(f->position, At(0, 0, 0));
}

TEST_F(FighterTest, TheWaypointIsReachedOnceAndThenTheShipStopsSteering) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    KXObject *w = AddEnemy(At(0, 0, 10));
    w->Group = "nav";
    f->Speed = UNIT;
    // The target comes first: entering the waypoint state keeps a target that is already there,
    // and without one the next Update would fall back to the intercept.
    f->target = w;
    f->SetAIState(world::AI_WAYPOINT);
    ASSERT_TRUE(f->target.Is(w));
    int arrived = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        const bool before = f->aiState == world::AI_WAYPOINT;
        f->Update(&rec.scene, nullptr);
        if (before && f->aiState != world::AI_WAYPOINT) {
            ++arrived;
            // The Update that arrives can still move the fighter, so one frame's travel at speed
            // 1.0 is allowed on top of the 3 units.
            EXPECT_LT(Distance(f->position, w->position), 3 * UNIT + UNIT);
        }
    }
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(f->aiState, world::AI_STOATTACK);
    EXPECT_EQ(f->target.Get(), nullptr);
    // No steering in state 2 without a target: the orientation stays.
    const render3d::Mat3 m = f->orientation;
    f->Update(&rec.scene, nullptr);
    EXPECT_EQ(f->orientation, m);
}

TEST_F(FighterTest, StatesThatNeedATargetFallBackToInterceptWhenItIsGone) {
    for (int32_t state : {world::AI_SATTACK, world::AI_SGOAWAY, world::AI_WAYPOINT}) {
        KXFighter *f = AddFighter(At(0, 0, 0));
        KXObject *e = AddEnemy(At(0, 0, 40));
        f->target = e;
        f->aiState = state;
        // The target is removed only after the state is set, so the handle turns null under a
        // state that is already running.
        rec.scene.DeleteObject(e);
        EXPECT_EQ(f->Update(&rec.scene, nullptr), 1);
        EXPECT_EQ(f->aiState, world::AI_INTERCEPT) << state;
        // Never given one at all.
        KXFighter *g = AddFighter(At(0, 0, 0));
        g->aiState = state;
        g->Update(&rec.scene, nullptr);
        EXPECT_EQ(g->aiState, world::AI_INTERCEPT) << state;
    }
}

TEST_F(FighterTest, TheLinedUpWindowHasMissileAndLaserLimits) {
    struct Case {
        int useMissile;
        int32_t aim;
        Vec3 l;
        bool linedUp;
    };
    const int32_t one = static_cast<int32_t>(UNIT);
    // Limits are tried just inside and exactly on them. Missiles need an aim distance below 96
    // units and a depth below 48; for lasers the raw limits 7864300 and 3932150 lie just under 120
    // and 60 units. Sideways, an x of 6144 or a y of -6144, which is 0.09375 units, is already too
    // much, and the depth must be above zero.
    const Case cases[] = {
        {1, 96 * one - 1, {0, 0, one}, true},
        {1, 96 * one, {0, 0, one}, false},
        {1, 10 * one, {0, 0, 48 * one - 1}, true},
        {1, 10 * one, {0, 0, 48 * one}, false},
        {0, 7864299, {0, 0, one}, true},
        {0, 7864300, {0, 0, one}, false},
        {0, 10 * one, {0, 0, 3932149}, true},
        {0, 10 * one, {0, 0, 3932150}, false},
        {0, 10 * one, {6143, -6143, one}, true},
        {0, 10 * one, {6144, 0, one}, false},
        {0, 10 * one, {0, -6144, one}, false},
        {0, 10 * one, {0, 0, 1}, true},
        {0, 10 * one, {0, 0, 0}, false},
        {0, 10 * one, {0, 0, -one}, false},
    };
    KXFighter f;
    for (const Case &c : cases) {
        f.UseMissile = c.useMissile;
        f.aimDistance = c.aim;
        EXPECT_EQ(f.IsLinedUp(c.l), c.linedUp) << c.useMissile << " " << c.aim << " " << c.l.x << "," << c.l.y << "," << c.l.z;
    }
}

TEST_F(FighterTest, SteeringPitchesTowardAnOffsetAboveAndRollsTowardOneAside) {
    KXFighter f;
    f.MaxDx = f.MaxDz = 40;
    f.sinMaxDx = render3d::SinTable[40] >> 14;
    // Straight below (y down): a pitch, the nose turns toward +y.
    f.SetSteer(Vec3{0, 10 * static_cast<int32_t>(UNIT), 0});
    EXPECT_EQ(f.SteerTo(), 1);
    EXPECT_GT(render3d::MatColumn(f.orientation, 2).y, 0);
    // Aside: a roll only, the nose stays.
    KXFighter g;
    g.MaxDx = g.MaxDz = 40;
    g.sinMaxDx = f.sinMaxDx;
    // A roll turns about the nose axis, so column 2 has to come out exactly unchanged while the
    // orientation as a whole differs.
    g.SetSteer(Vec3{10 * static_cast<int32_t>(UNIT), 0, static_cast<int32_t>(UNIT)});
    g.SteerTo();
    EXPECT_EQ(render3d::MatColumn(g.orientation, 2), (Vec3{0, 0, static_cast<int32_t>(UNIT)}));
    EXPECT_NE(g.orientation, render3d::MatIdentity());
    // Within the roll dead zone nothing turns.
    KXFighter h;
    h.MaxDz = 40;
    h.SetSteer(Vec3{100, 0, static_cast<int32_t>(UNIT)});
    EXPECT_EQ(h.SteerTo(), 0);
    EXPECT_EQ(h.orientation, render3d::MatIdentity());
}

TEST_F(FighterTest, LasersFireWhenLinedUpBelowThirtyThreeUnitsAndWaitForTheMissileCooldown) {
    struct Case {
        double distance;
        int32_t cooldown;
        bool shoots;
    };
    // The distance limit lies between 32.9 and 33.5 units. A cooldown of 2 is counted down to 0 by
    // the second Update and still blocks the shot on that frame.
    const Case cases[] = {{20.0, 0, true}, {32.9, 0, true}, {33.5, 0, false}, {20.0, 3, false}, {20.0, 2, false}};
    for (const Case &c : cases) {
        KXFighter *f = AddFighter(At(0, 0, 0));
        KXObject *e = AddEnemy(At(0, 0, c.distance));
        f->GunNum = 1;
        f->FireMode = 1;
        f->FireRate = 5;
        f->missileCooldown = c.cooldown;
        f->SetTargetWithTimer(e);
        rec.shots.shots.clear();
        f->Update(&rec.scene, nullptr);  // decides: attack
        f->Update(&rec.scene, nullptr);  // aims and fires
        // Lined up even at 33.5 units: the firing range is shorter than the lined-up window, so
        // distance alone holds the shot back there.
        EXPECT_NE(f->aiFlags & world::AI_FLAG_LINED_UP, 0) << c.distance;
        EXPECT_EQ(!rec.shots.shots.empty(), c.shoots) << c.distance << " cooldown " << c.cooldown;
        EXPECT_EQ(f->missileCooldown, std::max(0, c.cooldown - 2));  // counted on both lined-up frames
        rec.scene.DeleteObject(f);
        rec.scene.DeleteObject(e);
    }
}

TEST_F(FighterTest, AMissileTryWithoutAMissileTemplateLaunchesNothingAndCountsNothing) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    KXObject *e = AddEnemy(At(0, 0, 20));
    f->UseMissile = 1;
    f->MissileNum = 2;
    f->MissileName = "NoSuchMissile";
    f->GunNum = 1;
    f->FireMode = 1;
    f->SetTargetWithTimer(e);
    f->Update(&rec.scene, nullptr);
    f->Update(&rec.scene, nullptr);
    // A failed launch must cost nothing: the stock, the cooldown and the lock stay as they were,
    // and the scene still holds just the fighter and the enemy.
    EXPECT_EQ(f->MissileNum, 2);
    EXPECT_EQ(f->missileCooldown, 0);
    EXPECT_EQ(f->lockState, world::LOCK_NONE);
    EXPECT_EQ(rec.scene.Objects().size(), 2u);
    EXPECT_FALSE(f->LaunchRocket(&rec.scene, e, "NoSuchMissile", 1));
    EXPECT_FALSE(f->LaunchRocket(nullptr, e, "NoSuchMissile", 1));
}

TEST_F(FighterTest, TheLockCountsFramesInTheConeUpToLockTimeExactly) {
    struct Case {
        int32_t lockTime;
        int lockedAt;  // frame of the lock, 0 never
    };
    // The first frame in the cone only starts the locking and the counting follows, so LockTime 3
    // locks on frame 4 and LockTime 1 on frame 2. A LockTime of 0 gives no lock at all, not an
    // instant one.
    for (const Case c : {Case{3, 4}, Case{1, 2}, Case{0, 0}}) {
        KXFighter f;
        KXObject t;
        t.LockTime = c.lockTime;
        t.UnlockTime = 2;
        f.target = &t;
        f.aiFlags = world::AI_FLAG_LINED_UP;
        int lockedAt = 0;
        for (int frame = 1; frame <= 8 && !lockedAt; ++frame) {
            const int r = f.UpdateLock();
            if (f.lockState == world::LOCK_LOCKED) {
                lockedAt = frame;
                EXPECT_EQ(r, 0);  // the frame that changes the state
            }
        }
        EXPECT_EQ(lockedAt, c.lockedAt) << c.lockTime;
        if (!lockedAt) continue;
        EXPECT_EQ(f.UpdateLock(), 1);
        // Out of the cone: the unlock count is not reset by coming back.
        f.aiFlags = 0;
        // With UnlockTime 2, the first frame outside counts 1, the return into the cone keeps that
        // count, and the second frame outside reaches 2 and drops the lock. A count cleared on
        // return would leave it locked at the end.
        EXPECT_EQ(f.UpdateLock(), 0);
        f.aiFlags = world::AI_FLAG_LINED_UP;
        EXPECT_EQ(f.UpdateLock(), 1);
        f.aiFlags = 0;
        EXPECT_EQ(f.UpdateLock(), 0);
        EXPECT_EQ(f.lockState, world::LOCK_NONE);
    }
    KXFighter none;
    EXPECT_EQ(none.UpdateLock(), 1);
    // Leaving the cone while locking starts over.
    KXFighter f;
    KXObject t;
    // Two calls against a LockTime of 5 leave the lock unfinished. A finished lock takes
    // UnlockTime frames outside the cone to lose; an unfinished one is lost on the first.
    t.LockTime = 5;
    f.target = &t;
    f.aiFlags = world::AI_FLAG_LINED_UP;
    f.UpdateLock();
    f.UpdateLock();
    EXPECT_EQ(f.lockState, world::LOCK_LOCKING);
    f.aiFlags = 0;
    f.UpdateLock();
    EXPECT_EQ(f.lockState, world::LOCK_NONE);
    EXPECT_EQ(f.lockCounter, 0);
}

TEST_F(FighterTest, HyperspaceArrivalSlowsFromThirtyTwoToItsNextState) {
    for (int32_t next : {int32_t{-1}, int32_t{world::AI_SLEEP}}) {
        KXFighter *f = AddFighter(At(0, 0, 0));
        f->MaxSpeed = UNIT / 2;
        f->NextAIState = next;
        f->SetAIState(world::AI_FROMHYPERSPACE);
        f->Update(&rec.scene, nullptr);
        EXPECT_EQ(f->Speed, 32 * UNIT);
        EXPECT_EQ(f->position.z, -180005546 + 32 * UNIT);
        int arrivedAt = 0;
        for (int frame = 2; frame <= 400 && !arrivedAt; ++frame) {
            const render3d::Fixed before = f->Speed;
            f->Update(&rec.scene, nullptr);
            // The frame of arrival is left out of the braking check, because on it the speed jumps
            // to MaxSpeed instead of falling by 12288, which is 0.1875 units.
            if (f->aiState != world::AI_FROMHYPERSPACE) arrivedAt = frame;
            else EXPECT_EQ(f->Speed, before - 12288) << frame;
        }
        // 32.0 / 0.1875 = 170.7 steps after the first frame.
        EXPECT_EQ(arrivedAt, 172);
        EXPECT_EQ(f->Speed, UNIT / 2);
        EXPECT_EQ(f->aiState, next < 0 ? world::AI_INTERCEPT : next);
    }
}

TEST_F(FighterTest, HyperspaceExitTurnsForEightyFramesThenSpeedsUpAndLeaves) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    // The watcher is never updated in this test, so the changes to its target and state at the end
    // must come from the leaving fighter's last Update.
    KXFighter *watcher = AddFighter(At(0, 0, -50));
    watcher->target = f;
    watcher->aiState = world::AI_SATTACK;
    f->JumpDir = {static_cast<int32_t>(UNIT), 0, 0};
    f->SetAIState(world::AI_TOHYPERSPACE);
    int leftAt = 0;
    for (int frame = 1; frame <= 300; ++frame) {
        const int r = f->Update(&rec.scene, nullptr);
        if (frame < 80) {
            EXPECT_EQ(f->Speed, 0) << frame;
        }
        if (r == 0) {
            leftAt = frame;
            break;
        }
    }
    // 0.1875 per frame from frame 80: above 19.2 after 103 steps.
    EXPECT_EQ(leftAt, 182);
    EXPECT_FALSE(rec.scene.Contains(f));
    EXPECT_GT(render3d::MatColumn(f->orientation, 0).z, 0);  // it has turned toward +x
    EXPECT_EQ(watcher->target.Get(), nullptr);
    EXPECT_EQ(watcher->aiState, world::AI_INTERCEPT);
    // Update returned 0 and the scene has let go of the fighter without deleting it, so the test
    // has to.
    delete f;
}

TEST_F(FighterTest, AvoidanceTakesTheSteeringAndTheVectorIsNormalisedFrom128) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    KXObject *e = AddEnemy(At(0, 0, 20));
    f->SetTargetWithTimer(e);
    f->aiFlags |= world::AI_FLAG_LINED_UP;
    const Vec3 up{0, -5 * static_cast<int32_t>(UNIT), 0};
    f->SetAvoidDirection(&up);
    EXPECT_EQ(f->avoidVector, (Vec3{0, -static_cast<int32_t>(UNIT), 0}));
    // At 20 units the fighter would otherwise decide to attack on this frame, as it does below
    // once the avoidance is lifted.
    f->Update(&rec.scene, nullptr);
    EXPECT_EQ(f->freeSteering, 0);
    EXPECT_EQ(f->aiState, world::AI_STOATTACK);  // no decision while avoiding
    EXPECT_EQ(f->aiFlags & world::AI_FLAG_LINED_UP, 0);
    EXPECT_LT(render3d::MatColumn(f->orientation, 2).y, 0);  // pitched toward -y
    f->SetAvoidDirection(nullptr);
    f->Update(&rec.scene, nullptr);
    EXPECT_EQ(f->freeSteering, 1);
    EXPECT_EQ(f->aiState, world::AI_SATTACK);
    // 100 raw is under the limit of 128, so the vector is stored unscaled.
    const Vec3 tiny{100, 0, 0};
    f->SetAvoidDirection(&tiny);
    EXPECT_EQ(f->avoidVector, tiny);
}

TEST_F(FighterTest, CollidingWithTheTargetWhileAttackingBreaksAway) {
    KXFighter f;
    KXObject t, other;
    f.target = &t;
    f.aiState = world::AI_SATTACK;
    f.OnCollide(&other);
    EXPECT_EQ(f.aiState, world::AI_SATTACK);
    f.OnCollide(&t);
    EXPECT_EQ(f.aiState, world::AI_SGOAWAY);
    // The break-away state needs a target to fly from, so the target must survive the change.
    EXPECT_TRUE(f.target.Is(&t));
}

TEST_F(FighterTest, PropertiesAndTheFactory) {
    KXFighter f;
    auto set = [&](world::PropertyId id, std::vector<engine::DefValue> values) {
        engine::DefKey k;
        for (auto &v : values) k.AddValue(v);
        f.SetPropertyValue(k, id, &rec.scene);
    };
    using engine::DefValue;
    set(world::PropertyId::UseMissile, {DefValue::Int(0, 2)});
    EXPECT_EQ(f.UseMissile, 0);
    set(world::PropertyId::UseMissile, {DefValue::Int(0, 1)});
    EXPECT_EQ(f.UseMissile, 1);
    set(world::PropertyId::JumpDir, {DefValue::Number(0, 3.0), DefValue::Number(1, 0.0), DefValue::Number(2, 4.0)});
    // The direction is stored at unit length: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    // Two raw steps are allowed for rounding.
    EXPECT_NEAR(f.JumpDir.x, 0.6 * UNIT, 2);
    EXPECT_NEAR(f.JumpDir.z, 0.8 * UNIT, 2);
    set(world::PropertyId::AttackDist, {DefValue::Number(0, 7.5)});
    EXPECT_EQ(f.AttackDist, 7 * UNIT + UNIT / 2);
    set(world::PropertyId::AIStatus, {DefValue::Int(0, world::AI_SLEEP)});
    EXPECT_EQ(f.aiState, world::AI_SLEEP);
    f.position = At(1.5, -2, 3);
    engine::DefKey out;
    f.GetPropertyValue(out, world::PropertyId::Position);
    ASSERT_EQ(out.values.size(), 3u);
    EXPECT_DOUBLE_EQ(out.values[1].number, -2.0);
    engine::DefKey st;
    f.GetPropertyValue(st, world::PropertyId::AIStatus);
    ASSERT_EQ(st.values.size(), 1u);
    EXPECT_EQ(st.values[0].integer, world::AI_SLEEP);

    KXFighter fresh;
    EXPECT_EQ(fresh.aiState, world::AI_INTERCEPT);
    EXPECT_EQ(fresh.owner.Get(), &fresh);
    EXPECT_EQ(fresh.lockState, world::LOCK_NONE);
    EXPECT_EQ(fresh.difficultyScaled, 1);

    world::Mission mission(nullptr);
    std::unique_ptr<KXObject> made(mission.CreateObjectByClass("KXFighter"));
    EXPECT_NE(dynamic_cast<KXFighter *>(made.get()), nullptr);
}

TEST_F(FighterTest, EvadingInBreakAwayHeadsBehindTheTargetOrGivesUpOnAFarAttacker) {
    struct Case {
        bool targetIsAttacker;
        double distance;
        bool givesUp;
    };
    // With the target as attacker, the evasion is given up somewhere between 11.5 and 12.5 units;
    // with another attacker it goes on even at 30.
    const Case cases[] = {{true, 12.5, true}, {true, 11.5, false}, {false, 30.0, false}};
    for (const Case &c : cases) {
        KXFighter *f = AddFighter(At(0, 0, 0));
        KXObject *t = AddEnemy(At(0, 0, c.distance));
        KXObject *other = AddEnemy(At(0, 0, -40));
        f->AttackDist = 10 * UNIT;
        f->target = t;
        f->aiState = world::AI_SGOAWAY;
        f->aiTimer = 1000;  // no retarget during the test
        f->attacker = c.targetIsAttacker ? t : other;
        world::ObjectEvent hit;
        hit.message = world::MSG_LASER_HIT;
        f->OnEvent(&rec.scene, hit);
        ASSERT_EQ(f->evadeCounter, 480);
        f->Update(&rec.scene, nullptr);
        if (c.givesUp) {
            EXPECT_EQ(f->evadeCounter, 0);
            EXPECT_EQ(f->aiFlags & world::AI_FLAG_EVADING, 0);
            EXPECT_EQ(f->aiState, world::AI_STOATTACK);
            continue;
        }
        EXPECT_EQ(f->evadeCounter, 479) << c.distance;
        EXPECT_EQ(f->aiState, world::AI_SGOAWAY);
        // Behind the target: its position less its forward axis x (attack distance + 1).
        EXPECT_EQ(f->steer, At(0, 0, c.distance - 11.0));
        const Vec64 kept = f->steer;
        t->position = At(0, 0, c.distance + 5);  // the point is not taken again
        f->Update(&rec.scene, nullptr);
        EXPECT_EQ(f->steer, kept);
        // Two Updates are done, so these bring the total to 479 and the counter to 1; the flag
        // must hold until the next one.
        for (int i = 0; i < 477; ++i) f->Update(&rec.scene, nullptr);  // 480 evasion frames in all
        EXPECT_NE(f->aiFlags & world::AI_FLAG_EVADING, 0);
        f->Update(&rec.scene, nullptr);
        EXPECT_EQ(f->evadeCounter, 0);
        EXPECT_EQ(f->aiFlags & world::AI_FLAG_EVADING, 0);
    }
}

TEST_F(FighterTest, TimerDamageHitsEveryTenthFrameWithoutStartingAnEvasion) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    // Without an enemy group and in the sleep state the fighter stays out of any fight, so the
    // timer alone changes the hull.
    f->EnemyGroup.clear();
    f->TimerDamage = 5;
    f->SetAIState(world::AI_SLEEP);
    std::vector<int> hitFrames;
    int32_t hull = f->Hull;
    for (int frame = 1; frame <= 30; ++frame) {
        f->Update(&rec.scene, nullptr);
        if (f->Hull != hull) hitFrames.push_back(frame);
        hull = f->Hull;
    }
    EXPECT_EQ(f->Hull, 85);
    EXPECT_EQ(hitFrames, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(f->aiFlags & world::AI_FLAG_EVADING, 0);
}

TEST_F(FighterTest, ACrashThatKillsEndsInTheShortExplosionAndCreditsThePlayer) {
    KXFighter *f = AddFighter(At(0, 0, 0));
    KXObject *player = AddEnemy(At(0, 0, 3));
    player->SetName("ThePlayer");
    rec.scene.player = player;
    ASSERT_EQ(f->IsLongExplosion, 1);
    world::ObjectEvent crash;
    crash.message = world::MSG_IMPACT;
    // 500 points against a hull of 100 is far more than a kill needs. The crash partner in other
    // is the one who gets the credit.
    crash.a = 500;
    crash.b = world::DAMAGE_HULL;
    crash.other = player;
    f->OnEvent(&rec.scene, crash);
    ASSERT_LE(f->Hull, 0);
    EXPECT_EQ(f->IsLongExplosion, 0);
    EXPECT_EQ(f->PlayerKillMe, 1);
}

}  // namespace
