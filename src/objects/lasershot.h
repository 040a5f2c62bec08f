#pragma once
// A laser bolt: a short beam that flies straight from a gun for a number of frames and hits
// the first hittable object it meets. Shots are the scene's world items: moved and hit-tested
// while the scene updates its world items (against that frame's laser-target array), drawn
// before everything else. A shot that hit is drawn once more in its hit frame and removed at
// its next update.

#include <cstdint>

#include "game/scene.h"
#include "objects/objecthandle.h"
#include "render3d/scene/laserbeam.h"

namespace world {

class KXObject;

class LaserShot : public render3d::LaserBeam {
public:
    // The beam runs 1.0 unit back and forward along the unit direction around position;
    // packedColour as LaserBeam's. owner may be null; the shot keeps only a handle to it.
    LaserShot(KXObject *owner, const render3d::Vec64 &position, const render3d::Vec3 &direction,
              uint32_t packedColour, render3d::Fixed speed, int32_t lifetime, int32_t power, int32_t hitKind);

    // Draws the beam; a shot that has hit is marked drawn.
    void Render(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;
    // A drawn hit shot, or one whose age reached its lifetime, unlinks itself from the
    // scene's world items and returns 0; a hit shot not yet drawn waits; otherwise the shot
    // moves one step and hit-tests.
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;
    // Tests the shot against the scene's laser targets near its depth and strikes the first
    // it hits (not its owner): the attacked callback (hull shots, unless the player's shot
    // meets an object the player may not shoot) and the laser-hit message. The object hit,
    // or null.
    KXObject *HitTest(KXScene &scene);

    render3d::Fixed speed = 0;
    ObjectHandle<KXObject> owner;
    render3d::Vec3 direction;
    render3d::Vec3 velocity;
    int32_t age = 0;
    int32_t lifetime = 0;
    int32_t power = 0;
    int32_t hit = 0;
    int32_t done = 0;
    int32_t hitKind = 1;  // the shooter's IsLaserHit: 1 hull shots, 0 system (EMP) shots
};

// The shot factory that makes LaserShots (one for the program; it keeps no state).
class LaserShotFactory : public ShotFactory {
public:
    // A LaserShot from the request, added to the scene's world items.
    render3d::Y3DObject *CreateShot(KXScene &scene, const ShotRequest &shot) override;
};

}  // namespace world
