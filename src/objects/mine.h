#pragma once
// The mine: a stationary gun platform that keeps a target from its enemy group, turns to face
// it and fires its lasers when the target is lined up and near; its shield flashes when a
// laser hit is absorbed, and when destroyed it tumbles through a detonation of bursts and a
// last blast. Made for the class keyword "KXMine".

#include <cstdint>
#include <memory>
#include <string>

#include "objects/kxobject.h"

namespace world {

class SpriteEffect;

class KXMine : public KXObject {
public:
    static constexpr uint32_t FLAG_LINED_UP = 1;
    // The nearest laser range (33.0) and the lined-up limits (120.0 aim distance, 60.0 ahead).
    static constexpr render3d::Fixed FIRE_DISTANCE = 2162688;
    static constexpr render3d::Fixed AIM_LIMIT = 7864300;
    static constexpr render3d::Fixed AHEAD_LIMIT = 3932150;
    static constexpr int32_t RETARGET_FRAMES = 250;

    // Avoids, colliding, hit-tested by its sphere; the first retarget in its first update.
    KXMine();
    ~KXMine() override;

    // One frame: while exploding only the detonation sequence (0 at its end: the mine has
    // left the scene); else, while its System works, retarget, aim, turn and fire, then the
    // life update. The mine does not move by itself.
    int Update(KXScene *scene, render3d::Y3DCamera *camera) override;
    // The target's destroyed message clears the target; a laser hit the shield absorbs
    // flashes the shield; then the base.
    int OnEvent(KXScene *scene, const ObjectEvent &event) override;
    // The model, then the shield flash.
    void Render(KXScene *scene, render3d::Y3DCamera *camera) override;
    // ShieldHit, ExplosionRadius (also the flash's radius), TargetObj (an object's name),
    // LaserSound; the rest as the base.
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;
    // Starts the detonation sequence at once (with its sound).
    void Detonate(KXScene *scene);

    // Turns toward the steering vector (the unit aim direction) and sets the lined-up flag
    // from it; true when lined up.
    bool Steer();

    render3d::Vec64 steering;
    ObjectHandle<KXObject> target;
    std::string LaserSound;
    uint32_t flags = 0;
    int32_t flashShield = 0;
    int32_t flashPhase = 0;
    int32_t flashTrigger = 0;
    std::unique_ptr<SpriteEffect> shieldHit;
    render3d::Fixed aimDistance = 0;
    int32_t aimValid = 0;
    int32_t retargetTimer = 1;
    int32_t detonationCounter = 0;

private:
    void Retarget(KXScene *scene);
    void Aim(KXScene *scene);
    // One frame of the detonation; false when it is over.
    bool DetonationStep(KXScene *scene);
};

}  // namespace world
