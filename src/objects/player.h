#pragma once
// The ship the player flies. It is a fighter whose AI is replaced by the pilot's controls: the
// direction keys or the stylus steer it, two keys set the speed, four weapon bays hold the
// laser gun, missiles and the smart bomb, fire comes from the fire key, the cockpit's fire
// button or automatic fire; it runs the three phases of the hyperjump, shows the death view
// when it is destroyed, chooses and locks its targets and marks them on the cockpit.
//
// player.cpp: life cycle, properties, messages, keys, controls, weapons and the frame;
// playerjump.cpp: the hyperjump phases and the death view; playertargeting.cpp: the target
// choice, the lock, and the target markers.

#include <array>
#include <cstdint>
#include <string>

#include "game/scene.h"
#include "objects/fighter.h"
#include "objects/rocket.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace world {

// ControlBits: the keys the battle screen reports.
constexpr int32_t CONTROL_LEFT = 1;
constexpr int32_t CONTROL_RIGHT = 2;
constexpr int32_t CONTROL_UP = 4;
constexpr int32_t CONTROL_DOWN = 8;
constexpr int32_t CONTROL_LOCK_TARGET = 64;
constexpr int32_t CONTROL_HYPERJUMP = 128;
constexpr int32_t CONTROL_FIRE = 256;
constexpr int32_t CONTROL_CHANGE_WEAPON = 512;
constexpr int32_t CONTROL_ACCELERATE = 1024;
constexpr int32_t CONTROL_BRAKE = 2048;
constexpr int32_t CONTROL_DIRECTIONS = CONTROL_LEFT | CONTROL_RIGHT | CONTROL_UP | CONTROL_DOWN;

// The key actions of MSG_KEY (argument b).
constexpr int32_t KEY_ACTION_DOWN = 1;
constexpr int32_t KEY_ACTION_UP = 2;

// Jump phases.
constexpr int32_t JUMP_NONE = 0;
constexpr int32_t JUMP_CHARGE_UP = 1;
constexpr int32_t JUMP_TUNNEL = 2;
constexpr int32_t JUMP_CHARGE_DOWN = 3;

constexpr int SECONDARY_TARGETS = 3;
constexpr int TARGET_MARKERS = 4;  // 0 the main target, 1 to 3 the secondary ones
constexpr const char *TARGET_MARKER_SPRITE = "gfx/hud/target.spr";

// One secondary target: the object and its 16.16 distance.
struct SecondaryTarget {
    ObjectHandle<KXObject> object;
    int64_t distance = 0;
};

// The cockpit window through which targets are seen: the polyline that bounds it below.
struct WindowPoint {
    int x, y;
};
constexpr WindowPoint COCKPIT_WINDOW[] = {{0, 470},   {50, 460},  {90, 410},  {150, 400}, {190, 370},
                                          {290, 370}, {330, 400}, {390, 410}, {430, 460}, {480, 470}};
constexpr int COCKPIT_WINDOW_TOP = 60;

class KXPlayer : public KXFighter, public PlayerShip, public MissileLauncher {
public:
    // A fighter flown by the pilot: the model not drawn, no avoidance, the is-player flag, no
    // difficulty scaling, empty bays, jump flag -1. Inside a battle (a scene whose battle host
    // has a HUD sprite layer) the four target markers join that layer, hidden.
    explicit KXPlayer(KXScene *scene = nullptr);
    // Frees the bays; takes the markers out of the HUD layer when that layer is still the
    // battle's (the layer must outlive the player otherwise).
    ~KXPlayer() override;

    // --- the frame --------------------------------------------------------------------------
    // One frame: the jump phase or the fire decision, lock and targeting, the death view's
    // layers, UpdateLife, the controls and the timer damage, the sights. Always 1.
    int Update(KXScene *scene, render3d::Y3DCamera *camera) override;
    // Speed, steering by keys or stylus, turning, movement and the camera.
    void ApplyControls(KXScene *scene);

    // --- keys and weapons -------------------------------------------------------------------
    // A key change (MSG_KEY): the new control bits, KEY_ACTION_DOWN or _UP, the changed bit.
    void OnKey(KXScene *scene, int32_t bits, int32_t action, int32_t changed);
    // The next bay that holds a laser or missiles left (bay 0 when none); nothing when bay 0
    // is empty as well.
    void NextWeapon();
    // One shot of the selected bay (lasers, a missile or the smart bomb).
    void FireWeapon(KXScene *scene);
    // After the last missile: another bay with the same missile, else the laser gun.
    void SelectFallbackWeapon();
    // The selected bay's record, or null.
    WeaponRecord *SelectedWeapon() const;
    // True when the selected bay can fire: it holds a weapon that is ready, and the ship may
    // use weapons.
    bool SelectedBayReady() const;

    // --- hyperjump and death (playerjump.cpp) -----------------------------------------------
    void HyperChargeUp(KXScene *scene);
    void HyperTunnel(KXScene *scene);
    void HyperChargeDown(KXScene *scene);
    // The death view: explosion, camera behind and above, full-screen view, cockpit hidden.
    void Explode(KXScene *scene) override;
    // The death roll and drift; the mission ends 150 (250 for a long explosion) frames in.
    // Never asks to be removed (0).
    int UpdateDeath(KXScene *scene, render3d::Y3DCamera *camera) override;

    // --- targeting (playertargeting.cpp) ----------------------------------------------------
    // manualStep 1: the next markable target in view (the lock-target key, the HUD's tap).
    // Every frame: the secondary targets and the automatic choice.
    void UpdateTargeting(KXScene *scene, int manualStep);
    // The next object after the target (round the list) that is in view and markable; filter
    // 0 any of TargetType 1 to 3, else that type only. Null when none.
    KXObject *NextTargetInView(KXScene *scene, int32_t filter);
    // 1 when the object lies within about 33 degrees of the nose.
    int IsInView(const KXObject *object) const;
    // 1 when the object is within 31.25 units and in the difficulty's firing cone; the
    // distance goes to *distance (may be null) when it could be formed.
    int IsInFiringCone(const KXObject *object, render3d::Fixed *distance) const;
    // The target becomes scanned when near; with a homing missile bay, one frame of the lock.
    // 1 when a homing missile is locked.
    int UpdateLock() override;
    int IsTargetInCone(KXObject *candidate) override;
    // The target markers (after the scene is drawn).
    void DrawHud(KXScene *scene, render3d::Y3DCamera *camera) override;
    // One marker: a box into the render target when the object is seen through the cockpit
    // window (main target only), else the sprite as an arrow at the window's edge.
    void DrawTargetMarker(KXObject *object, render3d::Y3DCamera *camera, render3d::Fixed *distance, int32_t lock,
                          bool isMain, engine::SpriteAnimation *sprite);
    void SetTargetResetLock(KXObject *newTarget);
    void TargetNearestInCone(KXScene *scene);

    // --- the rest of the operations ---------------------------------------------------------
    int OnEvent(KXScene *scene, const ObjectEvent &event) override;
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;
    void GetPropertyValue(engine::DefKey &out, PropertyId id) override;
    int GetRadarMarker(const render3d::Vec3 **position, uint16_t *colour) override;
    void DropTarget(bool withWait) override;
    void OnMissileGone() override { playerFlag = 0; }

    // --- fields -----------------------------------------------------------------------------
    int32_t ControlBits = 0;
    render3d::Fixed yawRate = 0;
    render3d::Fixed pitchRate = 0;
    std::string Cockpit;
    render3d::Fixed targetSpeed = 0;
    int32_t selectedBay = 0;
    int32_t missileFired = 0;      // set when a missile leaves; the HUD clears it
    int32_t targetSetByScript = 0;
    int32_t fireHeld = 0;          // the cockpit's fire button
    int32_t autoFire = 0;          // the cockpit's auto-fire button
    int32_t jumpCounter = 0;       // frames of the current jump phase
    std::array<SecondaryTarget, SECONDARY_TARGETS> secondary;
    // Owned by the HUD sprite layer; null outside a battle or without the sprite file.
    std::array<engine::SpriteAnimation *, TARGET_MARKERS> markers = {};
    KXScene *battleScene = nullptr;  // the scene it was made for; not owned
    int32_t survivalGame = 0;      // set by the battle: the hyperjump refills no bays
    int32_t hitFlag = 0;
    int32_t playerFrames = 0;      // frames since the last missile; also times the timer damage
    render3d::Vec3 deathCameraOffset;  // the death view's camera, in the ship's frame

private:
    // The laser values of a bay record into the ship.
    void TakeLaser(const WeaponRecord &record);
    // Damage of a laser hit on the player; 1.
    int TakeLaserHit(KXScene *scene, const ObjectEvent &event);
    // The nearest listed object of a TargetType from lowest to highest (not the player, not
    // exploding; the first in list order on a tie), or null.
    KXObject *NearestOfType(KXScene *scene, int32_t lowest, int32_t highest) const;
    void UpdateSecondaryTargets(KXScene *scene);
    void HideMarkers();

    engine::SpriteLayer *markerLayer_ = nullptr;  // the layer the markers were added to
};

}  // namespace world
