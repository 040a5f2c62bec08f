// The fighter's frame: the state machine, steering and the hyperspace steps.

#include <algorithm>
#include <cstdlib>

#include "engine/core/random.h"
#include "game/scene.h"
#include "objects/fighter.h"
#include "render3d/math/mat3.h"
#include "render3d/math/vec64.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;

namespace {

constexpr Fixed UNIT = render3d::FIXED_ONE;
constexpr int64_t DECIDE_DISTANCE = 3 * UNIT;         // state 2: attack beyond, break away within
constexpr int64_t ARRIVE_DISTANCE = 3 * UNIT;         // the waypoint is reached within
constexpr int64_t EVADE_GIVE_UP_DISTANCE = 12 * UNIT;  // an attacker this far is not evaded
constexpr int64_t INTERCEPT_NEAR = 100 * UNIT;
constexpr int32_t WAYPOINT_EVADE_END = 230;
constexpr Fixed RELATIVE_OWN_VELOCITY = 78643;  // 1.2
constexpr Fixed MISSILE_AIM_MIN = 6 * UNIT;
constexpr Fixed MISSILE_AIM_MAX = 48 * UNIT;
constexpr Fixed LASER_AIM_MAX = 2162688;  // 33.0
constexpr Fixed MISSILE_LINE_AIM = 96 * UNIT;
constexpr Fixed MISSILE_LINE_Z = 48 * UNIT;
constexpr Fixed LASER_LINE_AIM = 7864300;  // just under 120.0
constexpr Fixed LASER_LINE_Z = 3932150;    // just under 60.0
constexpr int32_t ROLL_DEAD_ZONE = 101;
constexpr int32_t TIMER_DAMAGE_PERIOD = 10;
constexpr int64_t HYPERSPACE_ARRIVAL_BACK = 180005546;  // 2746.67
constexpr Fixed HYPERSPACE_ARRIVAL_SPEED = 32 * UNIT;
constexpr Fixed HYPERSPACE_SPEED_STEP = 12288;  // 0.1875
constexpr int32_t HYPERSPACE_TURN_FRAMES = 80;
constexpr Fixed HYPERSPACE_LEAVE_SPEED = 1258290;  // 19.2

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

int64_t DistanceBetween(const Vec64 &a, const Vec64 &b) { return render3d::LengthVec64(render3d::SubVec64(b, a)); }

// A world offset as a 32-bit vector: unchanged when it fits, else its unit vector (the
// direction is all steering needs from a far point).
Vec3 OffsetToVec3(const Vec64 &offset) {
    if (render3d::InRange64(offset, 0x3FFFFFFF)) return render3d::TruncateVec64(offset);
    Vec64 v = offset;
    render3d::NormalizeVec64(v);
    return render3d::TruncateVec64(v);
}

}  // namespace

// --- steering --------------------------------------------------------------------------------

bool KXFighter::IsLinedUp(const Vec3 &l) const {
    // AttackStep passes a unit vector, so 6144 works as a sine here: 0.094 allows about 5.4
    // degrees off the nose on each axis. A point beside or behind the ship, z below 1, fails.
    const int64_t window = std::max<int64_t>((int64_t{1048576} - l.z) >> 10, 6144);
    if (Abs64(l.x) >= window || Abs64(l.y) >= window || l.z < 1) return false;
    if (UseMissile) return aimDistance < MISSILE_LINE_AIM && l.z < MISSILE_LINE_Z;
    return aimDistance < LASER_LINE_AIM && l.z < LASER_LINE_Z;
}

// Works in the ship's own axes, where x and y show how far the offset lies off the nose. The
// lined-up test runs before the turn, so the result describes the heading at the start of the
// frame.
int KXFighter::SteerTo() {
    Vec3 l = OffsetToVec3(steer);
    render3d::MulTransposeMatrixVector(l, orientation);
    const bool linedUp = IsLinedUp(l);

    const int64_t ax = Abs64(l.x), ay = Abs64(l.y);
    int32_t pitch = MaxDx;
    // Eases the pitch near the centre so the nose does not swing past the aim: ay at half of
    // sinMaxDx turns by half of MaxDx.
    if (sinMaxDx > ay && l.z > -24576) pitch = static_cast<int32_t>(ay * MaxDx / sinMaxDx);
    auto roll = [&] {
        if (ax >= ROLL_DEAD_ZONE) RotateZ(l.x < 1 ? -MaxDz : MaxDz);
    };
    // Until y exceeds twice x, roll alone brings the point toward the pitch plane: x 0.4 with y
    // 0.5 only rolls, x 0.2 with y 0.5 pitches too. With x and y both zero this branch is taken as
    // well, and the dead zone then stops any turn.
    if (ay <= 2 * ax && l.z >= -16384) {
        roll();
    } else {
        RotateX(l.y < 1 ? -pitch : pitch);
        roll();
    }
    return linedUp ? 0 : 1;
}

// True leaves the steering to the states. False means the ship was already turned here at full
// roll and pitch, and RunStates then skips the state machine, so state and target stay as they
// are. Clearing the lined-up flag also keeps Update from firing during such a turn.
bool KXFighter::AvoidanceStep() {
    if (!(aiFlags & AI_FLAG_AVOID)) return freeSteering = 1, true;
    Vec3 l = avoidVector;
    render3d::MulTransposeMatrixVector(l, orientation);
    if (l.z > UNIT / 2 && (aiFlags & AI_FLAG_EVADING)) return freeSteering = 1, true;
    const bool differentSigns = (l.x < 0) != (l.y < 0);
    RotateZ(differentSigns ? MaxDz : -MaxDz);
    RotateX(l.y < 0 ? -MaxDx : MaxDx);
    aiFlags &= ~AI_FLAG_LINED_UP;
    freeSteering = 0;
    return false;
}

// --- the states ------------------------------------------------------------------------------

void KXFighter::AttackStep(KXObject *t) {
    const Vec3 own = render3d::VecScale(velocity, RELATIVE_OWN_VELOCITY);
    const Vec3 relative{t->velocity.x - own.x, t->velocity.y - own.y, t->velocity.z - own.z};
    Vec3 unit;
    Fixed distance = 0;
    if (!render3d::AimDirection(unit, distance, position, t->position, relative)) {
        aimValid = 0;
        return;
    }
    SetSteer(unit);
    // Has to be stored before SteerTo, whose lined-up test compares it with the range limit of the
    // weapon in use.
    aimDistance = distance;
    aimValid = 1;
    if (SteerTo()) aiFlags &= ~AI_FLAG_LINED_UP;
    else aiFlags |= AI_FLAG_LINED_UP;
}

void KXFighter::BreakAwayStep(KXScene *scene, KXObject *t) {
    // Update takes one off the timer each frame, so a long retreat searches once in 251 frames.
    // Finding the same target, or none, carries on with the present one.
    if (aiTimer < 0) {
        aiTimer = RETARGET_FRAMES;
        KXObject *found = FindEnemy(scene, INTERCEPT_NEAR);
        if (found && !target.Is(found)) {
            SetTargetWithTimer(found);
            return;
        }
    }
    const int64_t distance = DistanceBetween(position, t->position);
    if (!(aiFlags & AI_FLAG_EVADING)) {
        SetSteer(render3d::SubVec64(position, t->position));
        SteerTo();
        if (distance > int64_t{AttackDist} + 2 * int64_t{t->radius}) SetAIState(AI_STOATTACK);
        return;
    }
    // A counter still at 480 marks the first frame of an evasion. The course is chosen only then
    // and stays in steer while the counter runs down. If the attacker is the target and already
    // over 12.0 away, the evasion ends instead.
    if (evadeCounter == EVADE_FRAMES) {
        if (attacker.Is(t) && distance > EVADE_GIVE_UP_DISTANCE) {
            evadeCounter = 0;
            aiFlags &= ~AI_FLAG_EVADING;
            SetAIState(AI_STOATTACK);
            return;
        }
        // Behind the target: where its guns do not point.
        const Vec3 behind = render3d::VecScale(render3d::MatColumn(t->orientation, 2), AttackDist + UNIT);
        Vec64 point = t->position;
        render3d::AddVec64(point, {-behind.x, -behind.y, -behind.z});
        SetSteer(render3d::SubVec64(point, position));
    }
    SteerTo();
    if (--evadeCounter <= 0) {
        evadeCounter = 0;
        aiFlags &= ~AI_FLAG_EVADING;
    }
}

void KXFighter::WaypointSteer(KXScene *scene, KXObject *waypoint) {
    SetSteer(render3d::SubVec64(waypoint->position, position));
    SteerTo();
    if (DistanceBetween(position, waypoint->position) < ARRIVE_DISTANCE) {
        // SetTargetWithTimer then moves the ship on to state 2, where it flies straight on without
        // a target. The event goes out last, so orders given in reply to it are not overwritten
        // here.
        SetAIState(AI_CRUISE);
        SetTargetWithTimer(nullptr);
        if (scene) scene->FireShipArrivedEvent(this);
    }
}

void KXFighter::WaypointStep(KXScene *scene, KXObject *t) {
    if (!(aiFlags & AI_FLAG_EVADING)) {
        WaypointSteer(scene, t);
        return;
    }
    // The course away from the waypoint is set on the first frame only. This evasion ends when the
    // counter reaches 230, after 250 frames, not the full 480 of BreakAwayStep.
    if (evadeCounter == EVADE_FRAMES) SetSteer(render3d::SubVec64(position, t->position));
    SteerTo();
    if (--evadeCounter <= WAYPOINT_EVADE_END) {
        evadeCounter = 0;
        aiFlags &= ~AI_FLAG_EVADING;
    }
}

void KXFighter::RunStates(KXScene *scene) {
    if (!AvoidanceStep()) return;
    KXObject *t = target.Get();
    // State 2 is settled before the switch, so the chosen attack or retreat already steers in this
    // frame. The local t stays right because SetAIState keeps the target when leaving state 2.
    if (aiState == AI_STOATTACK && t) {
        if (DistanceBetween(position, t->position) > DECIDE_DISTANCE) {
            SetAIState(AI_SATTACK);
        } else {
            SetAIState(AI_SGOAWAY);
            aiFlags &= ~AI_FLAG_LINED_UP;
        }
    }
    const bool needsTarget = aiState == AI_SATTACK || aiState == AI_SGOAWAY || aiState == AI_WAYPOINT;
    if (needsTarget && !t) {
        // The target is gone (or was never given): look for another.
        ClearTarget();
        return;
    }
    switch (aiState) {
    case AI_SATTACK: AttackStep(t); break;
    case AI_SGOAWAY: BreakAwayStep(scene, t); break;
    case AI_CRUISE:
        if (stateFrames % CRUISE_LOOK_FRAMES != 0) {
            if (PostUnset()) post = position;
            SetSteer(render3d::SubVec64(post, position));
            SteerTo();
        } else {
            SetAIState(AI_INTERCEPT);
        }
        break;
    case AI_INTERCEPT:
        if (KXObject *found = FindEnemy(scene, INTERCEPT_NEAR)) {
            SetTargetWithTimer(found);
        } else {
            // Straight to cruising: the frame counter keeps counting from the intercept's start.
            if (PostUnset()) post = position;
            aiState = AI_CRUISE;
        }
        break;
    case AI_WAYPOINT: WaypointStep(scene, t); break;
    default: break;  // 2 without target, 5, 7: no steering
    }
}

// The aim distance must lie strictly between 6.0 and 48.0. A failed launch costs neither a missile
// nor a cooldown, and the false result lets Update try the lasers in the same frame.
bool KXFighter::TryMissile(KXScene *scene) {
    if (!UseMissile || missileCooldown != 0 || MissileNum < 1) return false;
    if (aimDistance <= MISSILE_AIM_MIN || aimDistance >= MISSILE_AIM_MAX) return false;
    if (!LaunchRocket(scene, target.Get(), MissileName, 1)) return false;
    --MissileNum;
    // A Rand() of 0 gives 30 and one of 16384 gives 33. Update counts this down only while the
    // ship is lined up and may use weapons.
    missileCooldown = ((engine::Rand() / 4 + 32768) * 30) / 32768;
    return true;
}

// --- hyperspace ------------------------------------------------------------------------------

int KXFighter::HyperspaceEntryStep(KXScene *scene) {
    // The jump back along the nose matches the braking that follows: moves of 32, 31.8125 and so
    // on down to 0.125 make 171 steps and about 2746.69 in all, so the ship stops close to where
    // it was placed. Changing the distance, the start speed or the speed step alone shifts that
    // point, and so would the smoothing in MoveStep.
    if (stateFrames == 1) {
        const Vec3 f = render3d::MatColumn(orientation, 2);
        position.x -= (int64_t{f.x} * HYPERSPACE_ARRIVAL_BACK) >> 16;
        position.y -= (int64_t{f.y} * HYPERSPACE_ARRIVAL_BACK) >> 16;
        position.z -= (int64_t{f.z} * HYPERSPACE_ARRIVAL_BACK) >> 16;
        Speed = HYPERSPACE_ARRIVAL_SPEED;
        MoveStraight(scene);
        return 1;
    }
    Speed -= HYPERSPACE_SPEED_STEP;
    if (Speed <= 0) {
        Speed = MaxSpeed;
        OnHyperspaceArrived();
        SetAIState(NextAIState >= 0 ? NextAIState : AI_INTERCEPT);
        return 1;
    }
    MoveStraight(scene);
    return 1;
}

int KXFighter::HyperspaceExitStep(KXScene *scene) {
    if (stateFrames < HYPERSPACE_TURN_FRAMES) {
        SetSteer(JumpDir);
        SteerTo();
        MoveStep(scene);
        return 1;
    }
    if (Speed < HYPERSPACE_SPEED_STEP) OnHyperspaceLeave();
    Speed += HYPERSPACE_SPEED_STEP;
    MoveStep(scene);
    // From rest it takes 103 steps of 0.1875 to pass 19.2. The 0 makes Update return at once,
    // without UpdateLife, as the ship is no longer in the scene.
    if (Speed > HYPERSPACE_LEAVE_SPEED) {
        if (scene) {
            scene->RemoveObject(this);
            scene->Broadcast(this, MSG_DESTROYED, 1, 0, this);
        }
        return 0;
    }
    return 1;
}

// --- the frame -------------------------------------------------------------------------------

int KXFighter::Update(KXScene *scene, render3d::Y3DCamera *cam) {
    Valid = 1;
    ++stateFrames;
    --aiTimer;
    if (exploding || System <= 0) return UpdateLife(scene, cam);
    // Both steps move the ship themselves, so this path must not go on to the MoveStep below. It
    // also bypasses timer damage and weapons.
    if (aiState == AI_TOHYPERSPACE || aiState == AI_FROMHYPERSPACE) {
        const int r = aiState == AI_TOHYPERSPACE ? HyperspaceExitStep(scene) : HyperspaceEntryStep(scene);
        if (r == 0) return 0;
        return UpdateLife(scene, cam);
    }
    if (aiState != AI_CAPITALSHIP) RunStates(scene);

    if (TimerDamage && stateFrames % TIMER_DAMAGE_PERIOD == 0) {
        ObjectEvent e;
        e.message = MSG_LASER_HIT;
        e.a = TimerDamage;
        e.b = DAMAGE_EMP;
        e.other = this;
        KXObject::OnEvent(scene, e);
    }

    // A missile launch ends the firing for this frame. While the cooldown runs the lasers are
    // silent too, because the frame is spent on counting down.
    if ((aiFlags & AI_FLAG_LINED_UP) && CanUseWeapons && !TryMissile(scene)) {
        if (missileCooldown > 0) --missileCooldown;
        else if (aimDistance < LASER_AIM_MAX) FireLasers(scene, LaserSound, nullptr);
    }

    MoveStep(scene);
    const int r = UpdateLife(scene, cam);
    if (r && camera) SyncCamera();
    return r;
}

}  // namespace world
