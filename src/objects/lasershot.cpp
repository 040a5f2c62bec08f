/*
 * Flies laser bolts and applies what they strike. LaserShotFactory turns a ShotRequest into a
 * LaserShot in the scene; Update then moves it, calls HitTest and counts its age. HitTest narrows
 * the laser targets by depth, then by x and y, and leaves the exact test to ShotMeets. The hit and
 * done flags link Update and Render: a hit stops the flight, the next Render sets done, and the
 * Update after that removes the shot, unless its lifetime ended first.
 */
#include "objects/lasershot.h"

#include <algorithm>
#include <cstdlib>

#include "game/collisions.h"
#include "objects/kxobject.h"
#include "render3d/collision/collision.h"
#include "render3d/math/mat3.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;

namespace {

constexpr Fixed SHOT_TEST_LENGTH = 3 * render3d::FIXED_ONE;
// Whole units of depth (and of x and y) within which a target is looked at.
constexpr int64_t SHOT_REACH = 5;

Vec3 Negated(const Vec3 &v) { return {-v.x, -v.y, -v.z}; }

// Where the segment of this frame meets the object, in the object's frame; false for a miss
// or an object lasers cannot hit. Face tests run only on odd ages.
bool ShotMeets(const LaserShot &shot, const KXObject &object, Vec3 &offset) {
    const render3d::CollisionBody body = CollisionBodyOf(object);
    Vec64 start = shot.position;
    render3d::AddVec64(start, Negated(shot.direction));
    int32_t mode = object.laserHitTestMode;
    // An object drawn from faces that has no collision model is tested by its sphere.
    if (mode == LASER_TEST_FACES && !body.model) mode = LASER_TEST_SPHERE;
    if (mode == LASER_TEST_SPHERE) {
        Vec3 point;
        if (!render3d::SegmentHitsSphere(body, start, shot.direction, SHOT_TEST_LENGTH, point)) return false;
        render3d::VecNormalize(point, SHOT_TEST_LENGTH);
        // Turns the world-axis offset into the object's frame, which MSG_LASER_HIT expects in its
        // point.
        render3d::MulTransposeMatrixVector(point, object.orientation);
        offset = point;
        return true;
    }
    if (mode == LASER_TEST_FACES) {
        // Age starts at 0 and grows after the hit test, so faces are first tested on the second
        // update.
        if ((shot.age & 1) == 0) return false;
        Vec64 end = shot.position;
        render3d::AddVec64(end, shot.direction);
        return render3d::SegmentHitsModel(body, start, end, SHOT_TEST_LENGTH, offset);
    }
    return false;
}

}  // namespace

// The velocity is worked out once here; changing speed or direction later does not alter the
// flight.
LaserShot::LaserShot(KXObject *shooter, const Vec64 &at, const Vec3 &unit, uint32_t packedColour, Fixed shotSpeed,
                     int32_t frames, int32_t damage, int32_t kind)
    : LaserBeam(Negated(unit), unit, packedColour),
      speed(shotSpeed),
      owner(shooter),
      direction(unit),
      velocity(render3d::VecScale(unit, shotSpeed)),
      lifetime(frames),
      power(damage),
      hitKind(kind) {
    position = at;
}

void LaserShot::Render(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) {
    LaserBeam::Render(scene, camera);
    if (hit) done = 1;
}

int LaserShot::Update(render3d::Y3DScene *scene, render3d::Y3DCamera *) {
    // Tested before hit, which stays 1 after a strike: the other way round a drawn shot would wait
    // forever.
    if (done) {
        if (scene) scene->RemoveObject(this);
        return 0;
    }
    if (hit) return 1;
    render3d::AddVec64(position, velocity);
    if (auto *kx = dynamic_cast<KXScene *>(scene)) HitTest(*kx);
    ++age;
    if (age >= lifetime) {
        if (scene) scene->RemoveObject(this);
        return 0;
    }
    return 1;
}

KXObject *LaserShot::HitTest(KXScene &scene) {
    const std::span<const LaserTargetEntry> targets = scene.LaserTargets();
    const int64_t x = static_cast<int32_t>(position.x >> 16);
    const int64_t y = static_cast<int32_t>(position.y >> 16);
    const int64_t z = static_cast<int32_t>(position.z >> 16);
    // The first entry nearer than 5 units in depth, then on while within 5.
    auto it = std::lower_bound(targets.begin(), targets.end(), z - SHOT_REACH + 1,
                               [](const LaserTargetEntry &e, int64_t least) { return e.z < least; });
    // Relies on targets being sorted by rising z, so the first entry too deep ends the scan. A
    // shot at depth 100 looks at entries from 96 to 105.
    for (; it != targets.end() && it->z - z <= SHOT_REACH; ++it) {
        KXObject *object = it->object;
        if (!object || object->condemned || owner.Is(object)) continue;
        if (std::abs(it->x - x) > SHOT_REACH || std::abs(it->y - y) > SHOT_REACH) continue;
        Vec3 offset;
        if (!ShotMeets(*this, *object, offset)) continue;

        hit = 1;
        ++TheLaserCounters().hits;
        KXObject *shooter = owner.Get();
        const bool sparedByPlayer = shooter && shooter->isPlayer && object->PlayerCanShootMe == 0;
        // Sparing skips only this callback; the laser-hit message below is still sent. The shooter
        // is null when the handle no longer finds the owner.
        if (hitKind == 1 && !sparedByPlayer) object->OnAttackedBy(&scene, shooter);
        ObjectEvent event;
        event.message = MSG_LASER_HIT;
        event.a = power;
        event.b = hitKind;
        event.point = offset;
        event.shooter = shooter;
        object->OnEvent(&scene, event);
        return object;
    }
    return nullptr;
}

render3d::Y3DObject *LaserShotFactory::CreateShot(KXScene &scene, const ShotRequest &request) {
    auto *shot = new LaserShot(request.owner, request.position, request.direction,
                               static_cast<uint32_t>(request.colour), request.speed, request.lifetime, request.power,
                               request.attackedCallback);
    // The qualified call goes straight to the base scene's AddObject, past whatever KXScene
    // declares under that name.
    scene.Y3DScene::AddObject(shot);
    return shot;
}

ShotFactory &TheLaserShotFactory() {
    static LaserShotFactory factory;
    return factory;
}

}  // namespace world
