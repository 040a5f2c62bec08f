#pragma once
// Invisible triggers and pick-ups: a KXNULL reports, through its picked-up events, when the
// player flies into it, and then disappears with its destroyed events; a KXHeal also restores
// the player's shield. Only the player triggers them (the collision pass decides).

#include <cstdint>

#include "objects/kxobject.h"

namespace world {

class KXNULL : public KXObject {
public:
    // Not solid, hit-tested by its sphere, a pick-up.
    KXNULL();

    // Marks the trigger used and fires its picked-up events (by: the player).
    virtual void Trigger(KXScene *scene, KXObject *by);
    // A laser hit on a used trigger makes it die (Shield 0, Hull -1); the rest as the base.
    int OnEvent(KXScene *scene, const ObjectEvent &event) override;
    // A used trigger that died sends its destroyed message, leaves the scene's list and
    // returns 0; otherwise the base update.
    int Update(KXScene *scene, render3d::Y3DCamera *camera) override;
    // RocketSpr is ignored; the rest as the base.
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;

    int32_t used = 0;
};

class KXHeal : public KXNULL {
public:
    // The trigger, then by's Shield += HealShield, at most up to its MaxShield.
    void Trigger(KXScene *scene, KXObject *by) override;
    // HealShield; the rest as KXNULL.
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;

    int32_t HealShield = 0;
};

}  // namespace world
