/*
 * Carries a pick-up from contact to removal. Trigger marks it used and fires its picked-up events;
 * a laser hit after that puts Hull below zero, and the next Update announces the destruction and
 * takes it out of the scene. A heal runs the same course and also raises the shield of whoever
 * touched it.
 */
#include "objects/trigger.h"

#include <algorithm>

#include "game/scene.h"

namespace world {

KXNULL::KXNULL() {
    solid = 0;
    laserHitTestMode = LASER_TEST_SPHERE;
    isPickup = 1;
}

void KXNULL::Trigger(KXScene *scene, KXObject *) {
    used = 1;
    if (scene) scene->FirePickedUpEvents(this);
}

int KXNULL::OnEvent(KXScene *scene, const ObjectEvent &event) {
    if (event.message == MSG_LASER_HIT && used) {
        Shield = 0;
        Hull = -1;
        return 1;
    }
    return KXObject::OnEvent(scene, event);
}

int KXNULL::Update(KXScene *scene, render3d::Y3DCamera *cam) {
    if (used && Hull < 0) {
        if (scene) {
            // The broadcast comes first, while the object is still in the scene; nothing touches
            // it after the removal.
            scene->Broadcast(this, MSG_DESTROYED, 0, 0, this);
            scene->RemoveObject(this);
        }
        return 0;
    }
    return KXObject::Update(scene, cam);
}

void KXNULL::SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) {
    if (id == PropertyId::RocketSpr) return;
    KXObject::SetPropertyValue(value, id, scene);
}

void KXHeal::Trigger(KXScene *scene, KXObject *by) {
    KXNULL::Trigger(scene, by);
    // Without a receiver the events have still fired. With Shield 80, HealShield 50 and MaxShield
    // 100 the result is 100.
    if (!by) return;
    // In 64 bits: a large heal must not wrap the shield negative.
    by->Shield = static_cast<int32_t>(std::min<int64_t>(int64_t{by->Shield} + HealShield, by->MaxShield));
}

void KXHeal::SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) {
    if (id == PropertyId::HealShield) {
        propvalue::Int(value, 0, HealShield);
        return;
    }
    KXNULL::SetPropertyValue(value, id, scene);
}

}  // namespace world
