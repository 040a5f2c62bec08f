#pragma once
// The object-against-object pass of a battle, run on odd scene frames: ships ramming each
// other, missiles and mines striking ships, the player flying through pick-ups and triggers,
// and ships that avoid steering away from what lies ahead of them. The geometric tests are the
// collision geometry's; this decides which pairs are tested, with which test, and what the
// objects are told. Laser shots are not part of it.

#include <cstddef>

#include "render3d/collision/collision.h"
#include "render3d/math/vec3.h"
#include "render3d/math/vec64.h"

namespace world {

class KXObject;
class KXScene;

// Entries of one pass. The pass keeps them on the stack and rebuilds them after every hit, so
// the room is bounded; a battle holds far fewer colliding objects, and any beyond the room
// are left out of that frame's pass.
constexpr size_t COLLISION_ROOM = 200;

// What the geometry tests read of an object: position, orientation, its collision model
// (null without one), radius and MaxFaceSize.
render3d::CollisionBody CollisionBodyOf(const KXObject &object);

// The sphere an object will fill in 15 frames: centre ahead along its movement vector,
// radius grown with its Speed (by its turn rate for objects tested as spheres).
struct LookAhead {
    render3d::Vec64 centre;
    render3d::Fixed radius = 0;
};
LookAhead CollisionLookAhead(const KXObject &object);

// The push that steers a away from b when their look-ahead spheres overlap by a 16.16 step or
// more: from b towards a, growing with the square of the overlap (64-bit, saturated to 32
// bits). False and push untouched when there is no overlap.
bool ComputePush(const KXObject &a, const KXObject &b, render3d::Vec3 &push);

// The pass over the scene's colliding objects (IsCollide), in list order: each active object
// sweeps over the others; hits exchange damage, trigger pick-ups touched by the player and
// make the entries be taken again; avoiding objects get their avoid direction (null when
// nothing is ahead). Callbacks may remove objects: an object that has left the list stops
// taking part at once.
void CheckCollisions(KXScene &scene);

}  // namespace world
