#pragma once
// The asteroid: a rock that turns at a constant rate through its model angles (so no rounding
// error builds up in its orientation), drifts at its Speed, takes damage and explodes like any
// game object, and earns the player no kill. Made for the class keyword "KXAsteroid".

#include "objects/kxobject.h"

namespace world {

class KXAsteroid : public KXObject {
public:
    // Laser hit-test against its faces, no kill credit, angles 0, short explosion.
    KXAsteroid();

    // The angles grow by Rotation and rebuild the orientation; then the base update.
    int Update(KXScene *scene, render3d::Y3DCamera *camera) override;
    // Rotation sets the turn rates without making the base spin them; the rest as the base.
    void SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) override;
};

}  // namespace world
