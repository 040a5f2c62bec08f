#pragma once
// The large ship that does not dogfight: it spins at a constant rate, flies straight, flies to
// a waypoint or through hyperspace on script orders (the fighter's steps), and defends itself
// with laser turrets on vertices of its own model. Made for the class keyword "KXCapitalShip".

#include <cstdint>

#include "objects/fighter.h"

namespace world {

constexpr render3d::Fixed TURRET_SHOT_SPEED = 78643;  // 1.2
constexpr int32_t TURRET_RETARGET_FRAMES = 5;

class KXCapitalShip : public KXFighter {
public:
    // The fighter without its AI (state 11), no spin, no turret target, the capital-ship and
    // collidable-wreck flags.
    KXCapitalShip();

    // Spin, then (unless disabled) hyperspace or waypoint, turrets and straight flight; 0
    // once it has left through hyperspace.
    int Update(KXScene *scene, render3d::Y3DCamera *camera) override;
    // One turret's shot when this frame is a turret frame and a target is in range.
    void FireTurrets(KXScene *scene);
    // The vertex index turret k sits on (GunSeed's sequence), or -1 without vertices.
    int TurretVertex(int k) const;
    // Destroyed: forgets turret target and attacker; a laser hit the shield holds flashes.
    int OnEvent(KXScene *scene, const ObjectEvent &event) override;
    // Rotation (turn rates) and GunSeed; the rest as the fighter.
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;
    // Ramming a capital ship destroys anything: 0x7fffffff, *flag 1.
    int GetCollisionDamage(int *flag) override;

    ObjectHandle<KXObject> turretTarget;
    int32_t GunSeed = 0;
};

}  // namespace world
