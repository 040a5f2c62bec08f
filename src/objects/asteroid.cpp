/*
 * Turns a rock by adding Rotation to its model angles and rebuilding the orientation from them
 * each frame, before the base class updates it.
 */
#include "objects/asteroid.h"

namespace world {

KXAsteroid::KXAsteroid() {
    laserHitTestMode = LASER_TEST_FACES;
    noKillCredit = 1;
    angles[0] = angles[1] = angles[2] = 0;
    IsLongExplosion = 0;
}

int KXAsteroid::Update(KXScene *scene, render3d::Y3DCamera *camera) {
    for (int i = 0; i < 3; ++i) angles[i] += Rotation[static_cast<size_t>(i)];
    angleScale = render3d::FIXED_ONE;
    UpdateMatrixFromAngles();
    return KXObject::Update(scene, camera);
}

void KXAsteroid::SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) {
    if (id == PropertyId::Rotation) {
        render3d::Vec3 v;
        // A value that is not a vector leaves the old rates in place.
        if (propvalue::Vector(value, 0, v)) Rotation = {v.x, v.y, v.z};
        return;
    }
    KXObject::SetPropertyValue(value, id, scene);
}

}  // namespace world
