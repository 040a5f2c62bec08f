/*
 * Prepares a mesh for collision queries and supplies their fixed-point vector products.
 * BuildCollisionPlanes stores two edges and a unit normal per face, computed in double and
 * narrowed to 16.16, while ProductsOf derives the edge products and the determinant that both the
 * builder and the queries use. Planes are appended in face order, and the queries depend on that
 * shared index.
 */
#include "render3d/collision/collisionplanes.h"

#include "render3d/assets/modelcache.h"

namespace render3d {

int64_t SquaredLength(const Vec3 &v) {
    // Dropping 8 bits from each factor makes the product 16.16 again: 1.5 becomes 384, and 384 x
    // 384 = 147456 is 2.25.
    const int64_t x = v.x >> 8, y = v.y >> 8, z = v.z >> 8;
    return x * x + y * y + z * z;
}

int64_t FixedDot(const Vec3 &a, const Vec3 &b) {
    return ((static_cast<int64_t>(a.x) * b.x) >> 16) + ((static_cast<int64_t>(a.y) * b.y) >> 16) +
           ((static_cast<int64_t>(a.z) * b.z) >> 16);
}

Vec3d ToDouble(const Vec3 &v) { return {v.x / 65536.0, v.y / 65536.0, v.z / 65536.0}; }

double DoubleLength(const Vec3d &v) {
    // SqrtFast takes a 32-bit argument: a larger squared length is quartered until it fits and
    // the root doubled as often, so the table precision holds for faces of any size.
    double squared = (v.x * v.x + v.y * v.y + v.z * v.z) * 65536.0;
    double scale = 1.0 / 65536.0;
    while (squared >= 2147483648.0) {
        squared *= 0.25;
        scale *= 2.0;
    }
    // For a length of 300 the square, 90000, is quartered once to 22500; its root 150 is doubled
    // back to 300.
    return SqrtFast(static_cast<int32_t>(squared)) * scale;
}

Vec3d DoubleNormalize(const Vec3d &v) {
    double length = DoubleLength(v);
    // Keeps a zero vector zero instead of dividing by it.
    if (length < 1e-10) length = 1.0;
    return {v.x / length, v.y / length, v.z / length};
}

PlaneProducts ProductsOf(const CollisionPlane &plane) {
    PlaneProducts p;
    p.e0e0 = FixedDot(plane.e0, plane.e0);
    p.e0e1 = FixedDot(plane.e0, plane.e1);
    p.e1e1 = FixedDot(plane.e1, plane.e1);
    // Minus the squared area of the edges' parallelogram: edges (2, 0, 0) and (0, 3, 0) give 0 - 4
    // x 9 = -36, and parallel edges give 0.
    p.d = static_cast<int64_t>((static_cast<__int128>(p.e0e1) * p.e0e1) >> 16) -
          static_cast<int64_t>((static_cast<__int128>(p.e0e0) * p.e1e1) >> 16);
    return p;
}

void BuildCollisionPlanes(Y3DMesh &model) {
    // Planes already built are kept, even if the vertices have changed since.
    if (!model.collisionPlanes.empty()) return;
    model.collisionPlanes.reserve(model.faces.size());
    for (const Y3DFace &face : model.faces) {
        const Vec3 &a = model.vertices[face.vertex[0]], &b = model.vertices[face.vertex[1]],
                   &c = model.vertices[face.vertex[2]];
        CollisionPlane plane;
        // e0 runs to the third vertex and e1 to the second, so the cross product is negated below
        // to match the order of the vertices.
        plane.e0 = {c.x - a.x, c.y - a.y, c.z - a.z};
        plane.e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
        const Vec3d n = DoubleNormalize(VecCrossDouble(ToDouble(plane.e0), ToDouble(plane.e1)));
        plane.normal = {static_cast<Fixed>(-n.x * 65536.0), static_cast<Fixed>(-n.y * 65536.0),
                        static_cast<Fixed>(-n.z * 65536.0)};
        const PlaneProducts products = ProductsOf(plane);
        // Narrowed to 32 bits, which holds squares of edges up to about 181 units; the queries
        // take the 64-bit values from ProductsOf instead.
        plane.e0e0 = static_cast<Fixed>(products.e0e0);
        plane.e0e1 = static_cast<Fixed>(products.e0e1);
        plane.e1e1 = static_cast<Fixed>(products.e1e1);
        plane.d = static_cast<Fixed>(products.d);
        model.collisionPlanes.push_back(plane);
    }
}

int BuildCollisionPlanes(int slot) {
    if (Y3DMesh *model = GetModel(slot)) BuildCollisionPlanes(*model);
    // The result is 1 for an empty slot too, so it does not tell whether planes exist.
    return 1;
}

}  // namespace render3d
