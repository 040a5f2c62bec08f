/*
 * Holds a fighter's combat state and its reactions: the AI state with its target, evading and
 * avoiding, the missile lock, launching, script properties and the shield flash. Hits, attacks and
 * collisions lead to state changes through SetAIState, which also decides whether the target
 * survives the change. The lined-up flag in aiFlags stands for the aiming cone and drives
 * UpdateLock, while a successful launch starts the lock count afresh. A laser hit only sets a
 * trigger; Render later turns it into a fading flash.
 */
#include "objects/fighter.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/random.h"
#include "engine/sprite/spriteanim.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/effects.h"
#include "objects/rocket.h"
#include "render3d/math/mat3.h"
#include "render3d/math/vec64.h"
#include "script/vmachine.h"

namespace world {

using engine::DefKey;
using engine::DefValue;
using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;

namespace {

// Relative to the full scale of 2048 this is about 0.16 of the size that the explosion radius
// would give.
constexpr int32_t SHIELD_HIT_SCALE = 325;
constexpr const char *ROCKET_SOUND = "sounds/ingame/rocket1.wav";
constexpr int32_t DEBUG_TEXT_FRAMES = 10;
constexpr size_t MISSILE_NAME_MAX = 63;

}  // namespace

// Returns string literals, so the pointer stays valid and is never null; a state not listed gives
// an empty text that can go straight into a format call.
const char *AIStateName(int32_t state) {
    switch (state) {
    case AI_SATTACK: return "AI_SATTACK";
    case AI_STOATTACK: return "AI_STOATTACK";
    case AI_SGOAWAY: return "AI_SGOAWAY";
    case AI_CRUISE: return "AI_CRUISE";
    case AI_SLEEP: return "AI_SLEEP";
    case AI_INTERCEPT: return "AI_INTERCEPT";
    case AI_TOHYPERSPACE: return "AI_TOHYPERSPACE";
    case AI_FROMHYPERSPACE: return "AI_FROMHYPERSPACE";
    default: return "";
    }
}

KXFighter::KXFighter() {
    avoids = 1;
    IsCollide = 1;
    laserHitTestMode = LASER_TEST_SPHERE;
    IsLongExplosion = 1;
    owner = this;
    difficultyScaled = 1;
}

KXFighter::~KXFighter() = default;

// --- state machine ---------------------------------------------------------------------------

void KXFighter::SetAIState(int32_t state) {
    // Judged by the state being left, so it has to be read before aiState is overwritten. Going
    // from AI_SATTACK to AI_SGOAWAY keeps the target, while going from AI_CRUISE to AI_INTERCEPT
    // drops it. Entering AI_WAYPOINT keeps it in any case.
    const bool keepsTarget = aiState == AI_SATTACK || aiState == AI_STOATTACK || aiState == AI_SGOAWAY;
    if (!keepsTarget && state != AI_WAYPOINT) target.Reset();
    if (state == AI_WAYPOINT) aiFlags &= ~AI_FLAG_LINED_UP;
    // A fighter without a post takes its present position as the post; one that was set earlier is
    // left alone.
    if (state == AI_INTERCEPT && PostUnset()) post = position;
    aiState = state;
    // Setting the same state again also restarts the frame count.
    stateFrames = 0;
}

void KXFighter::SetTargetWithTimer(KXObject *newTarget) {
    // The state comes first, because SetAIState may reset the target and would otherwise wipe the
    // new one.
    SetAIState(AI_STOATTACK);
    target = newTarget;
    aiTimer = RETARGET_FRAMES;
}

void KXFighter::ClearTarget() {
    SetAIState(AI_INTERCEPT);
    aiFlags &= ~AI_FLAG_LINED_UP;
    // SetAIState keeps the target when an attack state is left, so it must be dropped here
    // explicitly.
    target.Reset();
}

void KXFighter::SetSteer(const Vec3 &v) { steer = render3d::ExtendVec64(v); }

// The search reports a distance as well, which is discarded here. Without a scene the result is
// null.
KXObject *KXFighter::FindEnemy(KXScene *scene, int64_t nearDistance) {
    if (!scene) return nullptr;
    int64_t distance = 0;
    return scene->FindGroupTarget(this, EnemyGroup, &distance, nearDistance);
}

// --- messages ------------------------------------------------------------------------------

int KXFighter::OnEvent(KXScene *scene, const ObjectEvent &event) {
    if (event.message == MSG_LASER_HIT) {
        aiFlags |= AI_FLAG_EVADING;
        evadeCounter = EVADE_FRAMES;
        // The flash is triggered only if the shield covers the whole amount: a shield of 40
        // against 30 flashes, one of 20 does not. Shield is read before the base class handles the
        // event.
        if (Shield >= event.a) {
            shieldFlashTrigger = 1;
            flashShield = Shield;
        }
    } else if (event.message == MSG_DESTROYED) {
        const auto *gone = dynamic_cast<const KXObject *>(event.other);
        if (target.Is(gone)) ClearTarget();
        if (attacker.Is(gone)) attacker.Reset();
    }
    // Remembered before the base class runs, so that only an impact on a fighter not yet exploding
    // counts as the crash that ended it.
    const bool wasExploding = exploding != 0;
    const int r = KXObject::OnEvent(scene, event);
    if (event.message == MSG_IMPACT && Hull <= 0 && !wasExploding) {
        // A crash ends in the short explosion.
        IsLongExplosion = 0;
        const auto *source = dynamic_cast<const KXObject *>(event.other);
        if (source && scene && source == scene->player.Get()) PlayerKillMe = 1;
    }
    return r;
}

void KXFighter::OnAttackedBy(KXScene *scene, KXObject *by) {
    // The attacker is recorded in every case. The reaction below needs a state below AI_IDLE and a
    // difficulty other than 0; a missing scene or pilot counts as 0.
    attacker = by;
    KXObject::OnAttackedBy(scene, by);
    if (aiState >= AI_IDLE) return;
    const int difficulty = scene && scene->pilot ? scene->pilot->PilotDifficulty() : 0;
    if (difficulty == 0) return;
    // Only an attacker from the enemy group becomes the new target, and attacking again does not
    // restart the timer. Evasion follows whoever fired.
    if (by && !target.Is(by) && by->Group == EnemyGroup) SetTargetWithTimer(by);
    aiFlags |= AI_FLAG_EVADING;
    evadeCounter = EVADE_FRAMES;
}

void KXFighter::OnCollide(KXObject *other) {
    // Touching the target ends the attack run. The target itself is kept, since the state being
    // left is AI_SATTACK.
    if (aiState == AI_SATTACK && target.Is(other)) SetAIState(AI_SGOAWAY);
}

void KXFighter::SetAvoidDirection(const Vec3 *direction) {
    if (!direction) {
        aiFlags &= ~AI_FLAG_AVOID;
        return;
    }
    Vec3 v = *direction;
    const Fixed len = render3d::VecLength(v);
    // Vectors shorter than 128 (about 0.002 units) are stored as they are, which keeps a zero or
    // tiny length out of the division. Null above clears only the flag and leaves the old vector.
    if (len >= 128) render3d::VecNormalize(v, len);
    avoidVector = v;
    aiFlags |= AI_FLAG_AVOID;
}

// --- lock ----------------------------------------------------------------------------------

int KXFighter::IsTargetInCone(KXObject *) { return (aiFlags & AI_FLAG_LINED_UP) ? 1 : 0; }

// The cone check reads the lined-up flag and does no geometry of its own, so the answer is only as
// fresh as that flag.
KXObject *KXFighter::GetLockableTarget() {
    KXObject *t = target.Get();
    return t && IsTargetInCone(t) ? t : nullptr;
}

// Returns 1 when there is no target, or when the lock is complete and the target is in the cone;
// otherwise 0. With a LockTime of 3 the first call starts locking, the next three count, the last
// of them sets LOCK_LOCKED but still returns 0, and the fifth returns 1.
int KXFighter::UpdateLock() {
    KXObject *t = target.Get();
    if (!t) return 1;
    switch (lockState) {
    case LOCK_LOCKING:
        // Leaving the cone while locking loses all progress; the next call with the target in the
        // cone starts again from 0.
        if (!IsTargetInCone(t)) {
            lockState = LOCK_NONE;
            lockCounter = 0;
            return 0;
        }
        // Equality, as the lock times are counted: a LockTime of 0 is never reached.
        if (++lockCounter == t->LockTime) {
            lockState = LOCK_LOCKED;
            unlockCounter = 0;
        }
        return 0;
    case LOCK_LOCKED:
        if (IsTargetInCone(t)) return 1;
        // Calls outside the cone add up over the whole lock: coming back into the cone does not
        // reset the counter, only a new lock does.
        if (++unlockCounter == t->UnlockTime) lockState = LOCK_NONE;
        return 0;
    default:
        if (KXObject *l = GetLockableTarget()) {
            target = l;
            lockState = LOCK_LOCKING;
            lockCounter = 0;
        }
        return 0;
    }
}

// --- missiles ------------------------------------------------------------------------------

bool KXFighter::LaunchRocket(KXScene *scene, KXObject *rocketTarget, std::string_view name, int homing) {
    // The mission is reached through the scene's script machine; if any link is missing, nothing
    // is launched and no state changes.
    Mission *mission = scene && scene->machine ? scene->machine->HostMission() : nullptr;
    if (!mission) return false;
    // The rocket starts 0.3 units to one side, 0.2 along y and 0.5 along z (65536 is one unit).
    // The sign of launchSide picks the side and flips after each successful launch.
    const Vec3 offset{launchSide > 0 ? 19660 : -19660, 13107, 32768};
    // A template of another class is no missile to launch.
    if (!world::LaunchRocket(*scene, *mission, name, *this, rocketTarget, homing, offset)) return false;
    launchSide = -launchSide;
    // The lock is not dropped but counted again from 0, so the next missile has to wait for the
    // full LockTime.
    lockState = LOCK_LOCKING;
    lockCounter = 0;
    scene->PlaySound3D(this, ROCKET_SOUND, 256, -1);
    return true;
}

// --- properties ------------------------------------------------------------------------------

void KXFighter::SetPropertyValue(const DefKey &value, PropertyId id, KXScene *scene) {
    namespace pv = propvalue;
    int32_t i = 0;
    Fixed f = 0;
    std::string_view s;
    switch (id) {
    case PropertyId::AttackDist:
        pv::Fixed(value, 0, AttackDist);
        return;
    case PropertyId::TurnDist:
        return;
    case PropertyId::LaserSound:
        if (pv::String(value, 0, s)) LaserSound = std::string(s);
        return;
    case PropertyId::MissileName:
        if (pv::String(value, 0, s)) MissileName = std::string(s.substr(0, MISSILE_NAME_MAX));
        return;
    case PropertyId::MissileNum:
        pv::Int(value, 0, MissileNum);
        return;
    case PropertyId::UseMissile:
        // Only the value 1 switches missiles on; any other number switches them off.
        if (pv::Int(value, 0, i)) UseMissile = i == 1 ? 1 : 0;
        return;
    case PropertyId::TimerDamage:
        pv::Int(value, 0, TimerDamage);
        return;
    case PropertyId::AIStatus:
        // Goes through SetAIState, so a script change also applies the target rule and restarts
        // stateFrames.
        if (pv::Int(value, 0, i)) SetAIState(i);
        return;
    case PropertyId::NextAIState:
        pv::Int(value, 0, NextAIState);
        return;
    case PropertyId::JumpDir: {
        Fixed x, y, z;
        // All three components are needed, and a vector of length 0 keeps the previous direction,
        // as it cannot be normalized.
        if (pv::Fixed(value, 0, x) && pv::Fixed(value, 1, y) && pv::Fixed(value, 2, z)) {
            Vec3 v{x, y, z};
            const Fixed len = render3d::VecLength(v);
            if (len > 0) {
                render3d::VecNormalize(v, len);
                JumpDir = v;
            }
        }
        return;
    }
    case PropertyId::TargetObj:
        // A number is taken as an object id and a text as a name; the lookup by name needs a
        // scene.
        if (pv::Int(value, 0, i)) target = LiveObject(static_cast<uint32_t>(i));
        else if (pv::String(value, 0, s) && scene) target = scene->FindObjectByName(s);
        return;
    case PropertyId::ShieldHit:
        if (pv::String(value, 0, s)) {
            std::unique_ptr<engine::SpriteAnimation> sprite = LoadSprite(s);
            shieldHit.reset();
            if (sprite) {
                const Vec3 none;
                // The flash is attached to this fighter and owned by it. No camera is at hand
                // here, so no viewport is copied, and the radius is the ExplosionRadius known at
                // this moment.
                shieldHit = std::make_unique<SpriteEffect>(std::move(sprite), position, &none, this, ExplosionRadius,
                                                           SHIELD_HIT_SCALE, nullptr, nullptr, "");
            }
        }
        return;
    case PropertyId::ExplosionRadius:
        KXObject::SetPropertyValue(value, id, scene);
        // The flash copied the radius when it was made, so a later change has to be passed on.
        // This makes the order of the two properties irrelevant.
        if (shieldHit) shieldHit->radius = ExplosionRadius;
        return;
    default:
        (void)f;
        KXObject::SetPropertyValue(value, id, scene);
        return;
    }
}

void KXFighter::GetPropertyValue(DefKey &out, PropertyId id) {
    switch (id) {
    case PropertyId::Position:
        // Converts fixed point to units: 98304 becomes 1.5.
        out.AddValue(DefValue::Number(0, static_cast<double>(position.x) / 65536.0));
        out.AddValue(DefValue::Number(1, static_cast<double>(position.y) / 65536.0));
        out.AddValue(DefValue::Number(2, static_cast<double>(position.z) / 65536.0));
        return;
    case PropertyId::AIStatus:
        out.AddValue(DefValue::Int(0, aiState));
        return;
    default:
        KXObject::GetPropertyValue(out, id);
        return;
    }
}

void KXFighter::GetDebugText(KXScene *scene) {
    if (!scene) return;
    const KXObject *t = target.Get();
    const LaserCounters &c = TheLaserCounters();
    // The multiplication comes first to keep the integer percentage: 7 hits from 20 shots give 700
    // / 20 = 35. Without shots it is 0, which avoids a division by zero.
    const int hitPercent = c.shotsFired > 0 ? static_cast<int>(c.hits * 100 / c.shotsFired) : 0;
    char text[160];
    std::snprintf(text, sizeof text, "t:%s,s:%s h:%d", t ? t->Name.c_str() : "NONE", AIStateName(aiState), hitPercent);
    scene->tickerLine = text;
    scene->tickerCountdown = DEBUG_TEXT_FRAMES;
}

// --- render --------------------------------------------------------------------------------

void KXFighter::Render(KXScene *scene, render3d::Y3DCamera *cam) {
    KXObject::Render(scene, cam);
    if (!shieldHit || !shieldHit->Sprite()) return;
    // The phase moves once per render, not per update. A new hit restarts it, and from 48 it falls
    // by 4 each time, reaching 0 after 12 further renders, when drawing stops.
    if (shieldFlashTrigger) {
        shieldFlashPhase = shieldFlashPhase < 49 ? 48 : 64;
        shieldFlashTrigger = 0;
    } else if (shieldFlashPhase > 0) {
        shieldFlashPhase = std::max(0, shieldFlashPhase - 4);
    }
    shieldHit->level = shieldFlashPhase <= 48 ? 2 * shieldFlashPhase / 3 : 80 - shieldFlashPhase;
    if (shieldFlashPhase == 0) return;
    shieldHit->UpdatePosition();
    shieldHit->Render(scene, cam);
}

}  // namespace world
