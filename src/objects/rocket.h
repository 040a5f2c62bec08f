#pragma once
// The missile that fighters and the player launch: it flies straight, or homes on its target
// by the aim direction that meets it, for its TTL frames; any collision or laser hit ends it,
// and what it strikes takes its explosion power. Lasers pass through rockets. Made for the
// class keyword "KXRocket", from the template the launching weapon names.

#include <cstdint>
#include <memory>
#include <string_view>

#include "objects/kxobject.h"

namespace world {

class Mission;
class SpriteEffect;
class SpriteSet3;

// What an object that launches missiles learns when its missile is gone (the player's
// automatic missile fire waits for it). The player's ship implements it.
class MissileLauncher {
public:
    virtual ~MissileLauncher() = default;
    // The missile the launcher fired is being deleted.
    virtual void OnMissileGone() = 0;
};

class KXRocket : public KXObject {
public:
    static constexpr int32_t DEFAULT_TTL = 130;

    // 130 frames, explosion volume 320, colliding, not laser-hittable, not solid, a missile.
    KXRocket();
    // Ends the rocket's sprite effect; a player's launcher learns the missile is gone.
    ~KXRocket() override;

    void SetTarget(KXObject *newTarget) { target = newTarget; }
    void SetAimDirection(const render3d::Vec3 &direction) { aimDirection = direction; }
    // Turns about the rocket's own y axis, then its x axis, toward the aim direction, by at
    // most MaxDz and MaxDx.
    void SteerToward();
    // One frame: the countdown (at 0 the rocket dies), homing on a target that still
    // exists, the straight move and the life update.
    int Update(KXScene *scene, render3d::Y3DCamera *camera) override;
    // A laser hit or a collision ends the rocket at once (returns 1); its target's destroyed
    // message clears the target; the rest as the base.
    int OnEvent(KXScene *scene, const ObjectEvent &event) override;
    // The explosion power, with *kind = IsLaserHit; the target is let go.
    int GetCollisionDamage(int *kind) override;
    // TTL, Model (then radius 1.0), ExplosionPower, RocketSpr (three sprite names: the model
    // is no longer drawn, a sprite effect of radius 4.0 draws the rocket); the rest as the base.
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;

    render3d::Vec3 aimDirection;
    ObjectHandle<KXObject> target;
    int32_t ExplosionPower = 0;
    int32_t framesLeft = DEFAULT_TTL;
    int32_t lifetime = 0;
    int32_t homing = 0;
    std::shared_ptr<SpriteSet3> rocketSprites;

    // With a rocket sprite set and no effect yet: the effect that draws the set, attached to
    // the rocket, in the scene's effect list.
    void AttachRocketEffect(KXScene &scene);
    // The effect drawing the rocket (in the scene's effect list), or null.
    SpriteEffect *RocketEffect() const;

private:
    std::weak_ptr<SpriteEffect *> rocketEffect_;
};

// A missile from the named template of the mission, launched by ship: the ship's orientation,
// at ship position + offset (ship's frame), the target and homing flag, owner the ship; added
// to the scene and updated once. Null, and nothing launched, when the template makes no
// object or an object of another class.
KXRocket *LaunchRocket(KXScene &scene, Mission &mission, std::string_view templateName, KXObject &ship,
                       KXObject *target, int32_t homing, const render3d::Vec3 &offset);

}  // namespace world
