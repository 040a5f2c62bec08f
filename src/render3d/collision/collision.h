#pragma once
// The geometric questions the game asks of model objects: does a sphere touch an object's
// collision model, do two bounding spheres overlap, where does a segment enter a bounding sphere
// or cross the model's faces. Each test works in the object's own space (a world offset rotated
// by the transpose of the orientation); all of them are integer.

#include <array>
#include <span>

#include "render3d/collision/collisionplanes.h"
#include "render3d/math/mat3.h"
#include "render3d/math/vec64.h"
#include "render3d/scene/y3dmesh.h"

namespace render3d {

// What the tests read of a model object. Without a collision model (null, or one whose planes
// were never built) only the sphere tests stand: the model tests report no contact.
struct CollisionBody {
    Vec64 position;
    Mat3 orientation;                // object to world
    const Y3DMesh *model = nullptr;  // the collision model, or null
    Fixed radius = 0;                // bounding radius
    Fixed maxFaceSize = 0;           // squared vertex distance that brings a vertex's faces into the test
};

// The model in the slot that the collision level names (0 to 2); null for level -1 (or any
// other), an empty slot, or a model without collision planes.
const Y3DMesh *CollisionModelOf(const std::array<int, 3> &modelSlots, int collisionLod);

// A sphere (centre, r) against the object's collision model, after a range test with the object's
// radius plus margin. hitFlag is set to 0 when the range test fails or (without `nearest`) the
// centre lies outside the model's box grown by r, and to 1 for a vertex inside the sphere or,
// with `nearest`, for the nearest vertex (contact then in world orientation); distance is written
// only with hitFlag 1. Otherwise (the face pass, no collision model) hitFlag is left as the caller
// had it, so a caller may carry one flag across several tests.
// True on a contact: a vertex inside the sphere (contact = vertex - centre) or a face the sphere
// crosses within its edges (contact = the centre's offset to the face plane, object space).
bool SphereHitsModel(const CollisionBody &object, const Vec64 &centre, Fixed r, Fixed margin, bool nearest,
                     int &hitFlag, Vec3 &contact, Fixed &distance);

// Bounding spheres: true when the centres lie within range on every axis and the squared
// distance is below ((object radius + r) / 2)^2. delta is the centre's offset when in range;
// with `information`, nearFlag = 1 and distance = the length of delta then. Out of range,
// nearFlag = 0; in range without `information`, nearFlag and distance are left as they were.
bool SphereHitsSphere(const CollisionBody &object, const Vec64 &centre, Fixed r, int64_t range, bool information,
                      int &nearFlag, Vec3 &delta, Fixed &distance);

// The segment from start along the unit direction for length L against the bounding sphere:
// true with point = where it enters the sphere, relative to the object's position (world axes).
bool SegmentHitsSphere(const CollisionBody &object, const Vec64 &start, const Vec3 &direction, Fixed length,
                       Vec3 &point);

// The segment start-end of length L against the collision model's faces, with a tenth of a face
// of tolerance at the edges: true with point = the crossing nearest to start (object space).
bool SegmentHitsModel(const CollisionBody &object, const Vec64 &start, const Vec64 &end, Fixed length, Vec3 &point);

// One byte per vertex, shared by every sphere-model test; at least `count` long.
std::span<uint8_t> CollisionVertexFlags(size_t count);

}  // namespace render3d
