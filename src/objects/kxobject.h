#pragma once
// The base of every game object of a mission: asteroids, fighters, capital ships, the player,
// rockets, mines, triggers, pick-ups and the backgrounds. A KXObject is a model object (up to
// three cached models) and a script resource (its handle is what scripts and other objects
// hold); it adds identity, damage state, motion, guns, explosion and hit sprites, lights and
// exhaust trails, an attached camera and the virtual operations through which the scene, the
// collision pass, the mission loader and the script machine reach it.
//
// Operations live in one file per family: kxobject.cpp (life cycle, motion, camera, render),
// properties.cpp (the property setter and getter, the script bridge), damage.cpp (hits, death
// and explosions), lasers.cpp (guns, aim assist, marker box), effects.cpp (lights and trails).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/defvalue.h"
#include "objects/objecthandle.h"
#include "objects/properties.h"
#include "render3d/scene/y3dmodelobject.h"
#include "script/scriptresource.h"

namespace engine {
class SpriteAnimation;
}
namespace render3d {
class Y3DCamera;
}

namespace world {

class KXScene;
class SpriteEffect;
class SpriteSet3;

// Message codes of KXObject::OnEvent, KXScene::Broadcast and the effects' HandleMessage.
enum ObjectMessage : int32_t {
    MSG_LASER_HIT = 1,         // a damage, b damage kind, point, shooter
    MSG_DESTROYED = 2,         // other: the destroyed object
    MSG_KEY = 3,               // the player's keys: a control bits, b 1 down / 2 up, c the changed bit
    MSG_IMPACT = 4,            // collision or missile: a damage, b damage kind, other: the other object
    MSG_VIEWPORT_CHANGED = 5,  // the camera's viewport changed
    MSG_CLEAR_TARGET = 6,      // the player forgets its target
    MSG_EFFECT_FINISHED = 7,   // other: the effect that ended
};

// Damage kinds (argument b of MSG_LASER_HIT and MSG_IMPACT): 1 hull, any other value system.
constexpr int32_t DAMAGE_HULL = 1;
constexpr int32_t DAMAGE_EMP = 2;

// LastAttackWeapon values.
constexpr int32_t ATTACK_LASER = 1;
constexpr int32_t ATTACK_COLLISION = 2;

// The one message record of OnEvent: which fields mean something depends on the code.
struct ObjectEvent {
    ObjectMessage message = MSG_LASER_HIT;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;                          // c when it is a number (MSG_KEY)
    render3d::Y3DObject *other = nullptr;   // c when it is an object
    render3d::Vec3 point;                   // c of MSG_LASER_HIT, object space, relative to the object
    KXObject *shooter = nullptr;            // d of MSG_LASER_HIT, or null
};

// The player ship's name by the missions' convention; shots and kills are credited by it.
constexpr std::string_view PLAYER_NAME = "ThePlayer";

// Text field limits (characters kept).
constexpr size_t OBJECT_NAME_MAX = 63;
constexpr size_t GROUP_NAME_MAX = 15;
constexpr size_t CARGO_TEXT_MAX = 31;

constexpr int MAX_BURSTS = 4;
constexpr int MAX_BLINKS = 4;
constexpr int32_t BLINK_COUNTER_START = 32;

// Laser hit-test modes of the shots (laserHitTestMode).
constexpr int32_t LASER_TEST_NONE = 0;
constexpr int32_t LASER_TEST_SPHERE = 1;
constexpr int32_t LASER_TEST_FACES = 2;

class KXObject : public render3d::Y3DModelObject, public script::ScriptResource {
public:
    // At the origin, no models, every field at its default.
    KXObject();
    // Frees the owned sprites, sets and trail effects; never touches scene-owned effects.
    ~KXObject() override;

    // --- identity -------------------------------------------------------------------------
    // Name = the first 63 characters of text.
    void SetName(std::string_view text);
    // True when the object is named "ThePlayer" (the damage rules' test).
    bool IsNamedPlayer() const { return Name == PLAYER_NAME; }

    // --- camera ---------------------------------------------------------------------------
    // Stores mode and camera (not owned; the scene owns it); with a camera, SyncCamera now.
    void AttachCamera(int mode, render3d::Y3DCamera *newCamera);
    void DetachCamera();
    // Camera view = transpose(orientation), camera position = object position.
    void SyncCamera();
    // With flag set the view as SyncCamera; camera position = position + orientation x offset.
    void SyncCameraOffset(int flag, const render3d::Vec3 &offset);
    // View = transpose(orientation x RotZ(integer part of angle)); position = object position.
    void SyncCameraRolled(int ignored, render3d::Fixed angle);
    // orientation = orientation x R about the object's own z (RotateZ) or x (RotateX) axis.
    void RotateZ(render3d::Angle angle);
    void RotateX(render3d::Angle angle);

    // --- motion ---------------------------------------------------------------------------
    // Spin (when rotating), velocity smoothed 11/12 toward orientation x (0, 0, Speed) and
    // applied (nothing with Speed 0), blink counters.
    void MoveStep(KXScene *scene);
    // velocity = orientation x (0, 0, Speed), applied when Speed is not 0; blink counters.
    void MoveStraight(KXScene *scene);
    // One step of the four blink counters (lights below BlinkNum).
    void AdvanceBlinkCounters();

    // Loads the three models for the scene's detail level (a null scene: level 0), resets the
    // position, builds the collision planes of slot collisionLod (-1 none), takes the radius
    // of slot 0 (0 when it failed to load) and derives the explosion volume when it is 0.
    void SetModelLods(std::string_view name0, render3d::Fixed depth0, std::string_view name1,
                      render3d::Fixed depth1, std::string_view name2, render3d::Fixed depth2, int mode,
                      int collisionLodSlot, KXScene *scene);

    // --- the operations (virtual) ---------------------------------------------------------
    // The base scene's entries: a game object lives only in a KXScene; these pass the scene
    // on as one (null for any other scene).
    void Render(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) final;
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) final;
    // Draws the marker box (unless this is the player's target) and the model, when Valid
    // and RenderObject are set.
    virtual void Render(KXScene *scene, render3d::Y3DCamera *camera);
    // One scene frame: motion unless exploding, UpdateLife, camera sync. 0: the object has
    // taken itself out of the scene's list and asks to be deleted.
    virtual int Update(KXScene *scene, render3d::Y3DCamera *camera);
    virtual int Slot3() { return 1; }
    // The view centre and RadarColor when RadarColor is set, the object was in range at its
    // last render and is not exploding (returns RadarColor << 16); else null, 0, returns 0.
    int GetRadarMarker(const render3d::Vec3 **position, uint16_t *colour) override;
    // The scene's viewport notice (MSG_VIEWPORT_CHANGED) goes on to the trail effects;
    // returns 1.
    int HandleMessage(render3d::Y3DScene *scene, int code, int32_t a, int32_t b, render3d::Y3DObject *sender) override;
    virtual void Slot5() {}
    // Non-zero when the explosion is over (damage.cpp).
    virtual int UpdateDeath(KXScene *scene, render3d::Y3DCamera *camera);
    // Messages (damage.cpp): handled only for the player or while RenderObject is set;
    // returns 1.
    virtual int OnEvent(KXScene *scene, const ObjectEvent &event);
    // Nothing in the base; the player draws its target markers.
    virtual void DrawHud(KXScene * /*scene*/, render3d::Y3DCamera * /*camera*/) {}
    // Applies one property (properties.cpp). The scene supplies the difficulty and detail
    // level and may be null. Keys with missing values or values of another kind are ignored.
    virtual void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene);
    // Appends the property's value (index 0) to out when the class has a getter for it.
    virtual void GetPropertyValue(engine::DefKey &out, PropertyId id);
    // Starts the long or the short explosion (damage.cpp).
    virtual void Explode(KXScene *scene);
    // Contact damage; sets *flag to 1. MaxHull >> 1 while exploding, else CollisionDamage
    // unless it is -1, else Hull >> 1.
    virtual int GetCollisionDamage(int *flag);
    virtual void OnPickup(KXObject * /*pickup*/) {}
    virtual void OnHyperspaceArrived() {}
    virtual void OnHyperspaceLeave() {}
    // Runs the ship-attacked callback when one is registered.
    virtual void OnAttackedBy(KXScene *scene, KXObject *attacker);
    virtual void OnCollide(KXObject * /*other*/) {}
    // direction null: no avoidance.
    virtual void SetAvoidDirection(const render3d::Vec3 * /*direction*/) {}
    virtual void OnRemove(KXScene * /*scene*/) {}
    // The object's current target (the player's main target); null in the base.
    virtual KXObject *CurrentTarget() const { return nullptr; }

    // Script bridge: keyed write and read by property name or id (properties.cpp).
    int SetProperty(script::ScriptStack &stack, script::ScriptValue *key, script::ScriptValue *value) override;
    int GetProperty(script::ScriptStack &stack, script::ScriptValue *out, script::ScriptValue *key) override;

    // --- damage and death (damage.cpp) ----------------------------------------------------
    // The death check, shield recharge, cooldown and death progress of a frame; 0 when the
    // explosion is over and the object has left the scene's list.
    int UpdateLife(KXScene *scene, render3d::Y3DCamera *camera);
    void StartExplosion(KXScene *scene);
    void StartLongExplosion(KXScene *scene);
    int LongExplosion(KXScene *scene, render3d::Y3DCamera *camera);
    // 1 when there is no death effect any more or its animation has finished.
    int IsExplosionOver() const;
    // The name of a random animation of the sprite's definition, or empty when it has none.
    static std::string PickRandomAnimation(const engine::SpriteAnimation *sprite);

    // --- lasers (lasers.cpp) --------------------------------------------------------------
    // One trigger pull: plays the sound (when given) and fires a volley by GunNum and
    // FireMode when the cooldown is 0.
    void FireLasers(KXScene *scene, std::string_view sound, KXObject *target);
    // One shot per flagged gun through the scene's shot factory.
    void FireGuns(KXScene *scene, const bool guns[4], KXObject *target);
    // The aim assist: the forward axis, or the direction that meets the target.
    render3d::Vec3 ComputeAimDirection(KXScene *scene, const render3d::Vec64 &gunPosition,
                                       const render3d::Vec3 &forward, render3d::Fixed shotSpeed,
                                       KXObject *target);
    void UpdateTargetInSights(KXObject *target);
    // The bracket square around the object, into the rasterizer's render target and z-buffer.
    void DrawMarkerBox(render3d::Y3DCamera *camera);
    // The world position of gun 0 to 3.
    render3d::Vec64 GunPosition(int gun) const;

    // --- lights and trails (effects.cpp) --------------------------------------------------
    void DrawLightsAndExhausts(KXScene *scene, render3d::Y3DCamera *camera);

    // --- fields ---------------------------------------------------------------------------
    int32_t resourceKind = 0;
    std::string Name;
    render3d::Y3DCamera *camera = nullptr;  // not owned
    int32_t cameraMode = 0;
    int32_t Shield = 0;
    int32_t Hull = 0;
    int32_t System = 0;
    int32_t deathTimer = 0;
    int32_t explosionFrame = 0;
    render3d::Fixed Speed = 0;
    render3d::Vec3 velocity;
    std::string shipAttackedCallback;  // empty: none registered
    std::unique_ptr<SpriteEffect> exhaustEffect;
    std::unique_ptr<SpriteEffect> blinkEffect;
    std::shared_ptr<SpriteSet3> BurstAnim;  // shared with the exhaust effect while it draws it
    std::shared_ptr<SpriteSet3> BlinkAnim;
    std::unique_ptr<engine::SpriteAnimation> ExplosionAnim;
    std::unique_ptr<engine::SpriteAnimation> HitAnim;
    int32_t collideWhileExploding = 0;
    int32_t isPickup = 0;
    int32_t solid = 1;
    int32_t exploding = 0;
    int32_t RenderObject = 1;
    int32_t avoids = 0;
    int32_t HasSecondaryWeaponBay = 0;
    std::string Description1, Description2, Description3, Description4, DescName;
    int32_t IsLongExplosion = 0;
    render3d::Fixed EvasionCloseDistance = 0;
    render3d::Fixed EvasionFarDistance = 0;
    int32_t IsActive = 0;
    int32_t laserHitTestMode = LASER_TEST_NONE;
    int32_t LaserColor = 0;
    int32_t MissileCapacity = 0;
    int32_t LockTime = 0;
    int32_t UnlockTime = 0;
    int32_t ExplosionTime = 0;
    std::string Group;
    std::string Cargo;
    int32_t MaxHull = 0;
    int32_t MaxShield = 0;
    int32_t MaxSystem = 0;
    int32_t ShieldCharge = 0;
    int32_t MaxDx = 0;
    int32_t MaxDz = 0;
    render3d::Fixed MaxSpeed = 0;
    render3d::Fixed Accel = 0;
    int32_t FireRate = 0;
    int32_t LaserPower = 0;
    int32_t IsLaserHit = 1;
    int32_t GunNum = 0;
    int32_t HUDIcon = 0;
    int32_t FireMode = 0;
    int32_t LTTL = 0;
    int32_t Valid = 1;
    int32_t IsCollide = 1;
    int32_t laserHittable = 1;
    int32_t scanned = 0;
    render3d::Fixed HitRadius = 0;
    render3d::Fixed ExplosionRadius = 0;
    render3d::Fixed MaxFaceSize = 0;
    render3d::Fixed ScanRadius = 0;
    int32_t gunIndex = 0;
    int32_t fireCooldown = 0;
    std::string EnemyGroup;
    int32_t CanUseWeapons = 1;
    render3d::Fixed sinMaxDx = 0;
    render3d::Fixed sinMaxDz = 0;
    int32_t RadarColor = 0xFFFF;
    int32_t collisionLod = 0;
    render3d::Fixed radius = 0;
    int32_t explosionChannel = 0;
    render3d::Fixed BurstRadius = 0;
    render3d::Fixed BlinkRadius = 0;
    int32_t BurstNum = 0;  // 0 to 4
    int32_t BlinkNum = 0;  // 0 to 4
    std::array<int32_t, MAX_BLINKS> BlinkDelay = {};
    std::array<int32_t, MAX_BLINKS> BlinkPause = {};
    std::array<int32_t, MAX_BLINKS> blinkCounter = {BLINK_COUNTER_START, BLINK_COUNTER_START,
                                                    BLINK_COUNTER_START, BLINK_COUNTER_START};
    int32_t BlinkDelta = 0;
    int32_t explosionVolume = 0;
    std::array<render3d::Vec3, MAX_BURSTS> BurstPos = {};
    std::array<render3d::Vec3, MAX_BLINKS> BlinkPos = {};
    // The short explosion's effect, owned by the scene's effect list; null once it ended.
    const SpriteEffect *DeathEffect() const;
    void SetDeathEffect(SpriteEffect *effect);
    ObjectHandle<KXObject> owner;
    int32_t PlayerCanShootMe = 1;
    int32_t TargetType = 0;
    int32_t CollisionDamage = -1;
    int32_t isPlayer = 0;
    int32_t LastAttackWeapon = 0;
    int32_t disabledEventFired = 0;
    int32_t noKillCredit = 0;
    int32_t PlayerKillMe = 0;
    int32_t isCapitalShip = 0;
    int32_t difficultyScaled = 0;
    int32_t NotCollide = 0;
    int32_t isMissile = 0;
    int32_t targetInSights = 0;
    int32_t Invulnerable = 0;
    std::array<render3d::Fixed, 3> Rotation = {};
    int32_t rotating = 0;
    int32_t playerFlag = 0;
    int32_t GoodGuy = 0;  // stored only

    // Set by the scene when it has condemned the object (deleted after the current walk);
    // handles no longer find it.
    bool condemned = false;

protected:
    // The scene's difficulty (0 without a scene or battle host).
    static int DifficultyOf(const KXScene *scene);

private:
    std::weak_ptr<SpriteEffect *> deathEffect_;
};

// An object that draws nothing; nothing in the game makes one.
class KXInvisibleObject : public KXObject {
public:
    void Render(KXScene *, render3d::Y3DCamera *) override {}
};

}  // namespace world
