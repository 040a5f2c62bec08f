#pragma once
// The scene's background objects: the dust cloud that streams past the camera in flight,
// and the place-holder the scene puts in its place while the player is in hyperspace. Both
// live in the scene's background slot, never in its object list.

#include <vector>

#include "objects/kxobject.h"
#include "render3d/math/vec3.h"

namespace world {

class SpaceDust : public KXObject {
public:
    static constexpr int POINT_COUNT = 300;

    // POINT_COUNT points in a cube of 8.0 units (engine::Rand, z, y, x in that order).
    SpaceDust();
    // Each point wrapped around twice the camera position, projected and drawn as a 2 x 2 grey
    // square into the render target where it is nearer than the stored depth; the brightness
    // falls with depth. Nothing without a camera, target or z-buffer.
    void Render(KXScene *scene, render3d::Y3DCamera *camera) override;
    int Update(KXScene *, render3d::Y3DCamera *) override { return 1; }
    int OnEvent(KXScene *, const ObjectEvent &) override { return 1; }

    std::vector<render3d::Vec3> points;
};

class HyperspaceStars : public KXObject {
public:
    static constexpr int POINT_COUNT = 1300;

    // POINT_COUNT points of x, y in +-64.0, z in 0 to 128.0 (engine::Rand, z, y, x).
    HyperspaceStars();
    // Draws nothing: the tunnel of the backdrop is the hyperspace view.
    void Render(KXScene *, render3d::Y3DCamera *) override {}
    int Update(KXScene *, render3d::Y3DCamera *) override { return 1; }

    std::vector<render3d::Vec3> points;
};

}  // namespace world
