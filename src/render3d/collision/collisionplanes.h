#pragma once
// The per-face plane records of a collision model (CollisionPlane, kept in the model) and the
// vector helpers the collision tests share.
//
// The record's Fixed products wrap in 32 bits for large faces: the determinant once the edges
// pass about 13 units, the dot products past 181. The tests therefore form them again in 64
// bits from the edges (PlaneProducts), equal to the record wherever 32 bits suffice.

#include <cstdint>

#include "render3d/math/vec3.h"
#include "render3d/scene/y3dmesh.h"

namespace render3d {

// Builds the planes of the model in a slot when it has none yet (one per face, in face order);
// a model with planes, or an empty slot, is left alone. Returns 1.
int BuildCollisionPlanes(int slot);
// The same for a model in hand; its faces index its vertices.
void BuildCollisionPlanes(Y3DMesh &model);

// The edge products of a plane in 64 bits (Fixed scale).
struct PlaneProducts {
    int64_t e0e0 = 0, e0e1 = 0, e1e1 = 0;
    int64_t d = 0;  // (e0.e1)^2 - (e0.e0)(e1.e1); 0 for a degenerate face
};
PlaneProducts ProductsOf(const CollisionPlane &plane);

// Squared length as the sum of (c >> 8)^2: a Fixed of the squared length.
int64_t SquaredLength(const Vec3 &v);
// Dot product with each product shifted right by 16 on its own: a Fixed.
int64_t FixedDot(const Vec3 &a, const Vec3 &b);
// The vector in units (times 2^-16).
Vec3d ToDouble(const Vec3 &v);
// Length through SqrtFast of the squared length times 65536, times 2^-16.
double DoubleLength(const Vec3d &v);
// v over its length; a length below 1e-10 counts as 1.0.
Vec3d DoubleNormalize(const Vec3d &v);

}  // namespace render3d
