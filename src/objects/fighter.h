#pragma once
// The computer-flown ship. Every frame its state machine picks or keeps a target of the enemy
// group, chases it with a led aim, fires lasers and missiles once lined up, breaks away and
// evades when hit or too close, cruises back to its post when no enemy is near, and enters or
// leaves through hyperspace on script orders. Made for the class keyword "KXFighter"; the
// capital ship and the player derive from it for its hyperspace, lock and missile launch.
//
// fighter.cpp: life cycle, properties, messages, lock, launch and render; fighterai.cpp: the
// update with the states, steering and hyperspace steps.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "objects/kxobject.h"

namespace world {

enum AIState : int32_t {
    AI_SATTACK = 1,         // attacking the target
    AI_STOATTACK = 2,       // about to attack: attack or break away by distance
    AI_SGOAWAY = 3,         // breaking away from the target
    AI_CRUISE = 4,          // flying back toward the post
    AI_SLEEP = 5,           // no steering, straight on
    AI_INTERCEPT = 6,       // looking for a target in the enemy group
    AI_IDLE = 7,            // as AI_SLEEP
    AI_TOHYPERSPACE = 8,    // leaving through hyperspace
    AI_FROMHYPERSPACE = 9,  // arriving from hyperspace
    AI_WAYPOINT = 10,       // flying to the target object
    AI_CAPITALSHIP = 11,    // no fighter AI (capital ships)
};

// The state's name for the debug text ("" for the unnamed states).
const char *AIStateName(int32_t state);

// AI flags.
constexpr int32_t AI_FLAG_LINED_UP = 1;
constexpr int32_t AI_FLAG_EVADING = 2;
constexpr int32_t AI_FLAG_AVOID = 4;

// Lock states.
constexpr int32_t LOCK_LOCKED = 1;
constexpr int32_t LOCK_LOCKING = 2;
constexpr int32_t LOCK_NONE = 3;

constexpr int32_t EVADE_FRAMES = 480;
constexpr int32_t RETARGET_FRAMES = 250;
constexpr int32_t CRUISE_LOOK_FRAMES = 35;
constexpr int64_t POST_UNSET = -1;

class KXFighter : public KXObject {
public:
    // State AI_INTERCEPT, no target, post unset, lock none, owner itself, difficulty-scaled.
    KXFighter();
    ~KXFighter() override;

    // --- state machine ----------------------------------------------------------------------
    // Clears the target unless the old state is 1..3 or the new one is 10; 10 clears the
    // lined-up flag; entering 6 with the post unset takes the position as post; the state
    // frame counter restarts.
    void SetAIState(int32_t state);
    // Target (may be null), state 2, AI timer 250.
    void SetTargetWithTimer(KXObject *newTarget);
    // State 6, not lined up, no target.
    void ClearTarget();
    // The steering offset (world space, relative to the ship).
    void SetSteer(const render3d::Vec3 &v);
    void SetSteer(const render3d::Vec64 &v) { steer = v; }
    // Turns the ship toward the steering offset by one frame's pitch and roll; 1 when it is
    // not lined up (see IsLinedUp).
    int SteerTo();
    // The lined-up test on an offset already in the ship's frame.
    bool IsLinedUp(const render3d::Vec3 &local) const;

    // --- weapons ----------------------------------------------------------------------------
    // A missile from the running mission's template name, launched at target from the next
    // side; false (nothing launched, nothing counted) when no template makes an object.
    bool LaunchRocket(KXScene *scene, KXObject *rocketTarget, std::string_view name, int homing);
    // One frame of the missile lock; 1 when locked and in the cone (and without a target).
    virtual int UpdateLock();
    // The target when it is in the cone, else null.
    virtual KXObject *GetLockableTarget();
    // The lined-up flag.
    virtual int IsTargetInCone(KXObject *candidate);
    // "t:%s,s:%s h:%d" into the scene's ticker line for 10 frames.
    virtual void GetDebugText(KXScene *scene);

    // --- hyperspace (also the capital ship's) -----------------------------------------------
    // One frame of leaving (state 8); 0 once the ship has left the scene.
    int HyperspaceExitStep(KXScene *scene);
    // One frame of arriving (state 9); always 1.
    int HyperspaceEntryStep(KXScene *scene);

    // --- the operations ---------------------------------------------------------------------
    void Render(KXScene *scene, render3d::Y3DCamera *camera) override;
    int Update(KXScene *scene, render3d::Y3DCamera *camera) override;
    int OnEvent(KXScene *scene, const ObjectEvent &event) override;
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;
    void GetPropertyValue(engine::DefKey &out, PropertyId id) override;
    void OnAttackedBy(KXScene *scene, KXObject *attacker) override;
    void OnCollide(KXObject *other) override;
    void SetAvoidDirection(const render3d::Vec3 *direction) override;
    KXObject *CurrentTarget() const override { return target.Get(); }

    // --- fields -----------------------------------------------------------------------------
    render3d::Vec64 steer;
    ObjectHandle<KXObject> target;
    ObjectHandle<KXObject> attacker;
    int32_t freeSteering = 1;
    int32_t shieldFlashTrigger = 0;
    int32_t lockState = LOCK_NONE;
    int32_t lockCounter = 0;
    int32_t unlockCounter = 0;
    int32_t shieldFlashPhase = 0;
    int32_t flashShield = 0;
    int32_t NextAIState = -1;
    int32_t launchSide = 1;
    render3d::Fixed AttackDist = 0;
    std::string LaserSound;
    std::string MissileName;
    int32_t MissileNum = 0;
    int32_t UseMissile = 0;
    int32_t TimerDamage = 0;
    int32_t aiTimer = 0;
    int32_t aiState = AI_INTERCEPT;
    int32_t aiFlags = 0;
    int32_t stateFrames = 0;
    int32_t missileCooldown = 0;
    int32_t evadeCounter = 0;
    render3d::Vec3 avoidVector;
    render3d::Vec64 post{POST_UNSET, POST_UNSET, POST_UNSET};
    render3d::Vec3 JumpDir{0, 0, render3d::FIXED_ONE};
    std::unique_ptr<SpriteEffect> shieldHit;
    render3d::Fixed aimDistance = 0;
    int32_t aimValid = 0;

protected:
    bool PostUnset() const { return post == render3d::Vec64{POST_UNSET, POST_UNSET, POST_UNSET}; }
    // The enemy-group target choice of the scene (near in 16.16 units).
    KXObject *FindEnemy(KXScene *scene, int64_t nearDistance);
    // Steers at the waypoint object; within 3.0 it arrives (state 2 without target, event).
    void WaypointSteer(KXScene *scene, KXObject *waypoint);

private:
    // The avoidance step; true when steering is free this frame.
    bool AvoidanceStep();
    void RunStates(KXScene *scene);
    void AttackStep(KXObject *t);
    void BreakAwayStep(KXScene *scene, KXObject *t);
    void WaypointStep(KXScene *scene, KXObject *t);
    // The missile try of the firing step; true when a missile left.
    bool TryMissile(KXScene *scene);
};

}  // namespace world
