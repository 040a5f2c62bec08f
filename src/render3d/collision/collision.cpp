/*
 * Answers sphere and segment queries against one object, going from cheap rejection to exact
 * tests. World positions are 64-bit; each query subtracts the object's position, narrows the
 * offset to 32-bit fixed point and, for model tests, rotates it into object space. The model tests
 * then walk vertices or faces, using the planes that BuildCollisionPlanes must have made
 * beforehand, and FaceCoordinates decides whether a point on a plane lies in the triangle.
 * Sphere-model tests share one static flag buffer, so they must not run at the same time.
 */
#include "render3d/collision/collision.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "render3d/assets/modelcache.h"

namespace render3d {

namespace {

constexpr size_t VERTEX_FLAG_COUNT = 1500;  // the most vertices a model file may hold
constexpr int64_t MIN_CROSSING = 2048;     // 1/32: a segment more parallel to a face never hits it
constexpr int64_t LOW_TOLERANCE = -6553;   // -0.1: barycentric coordinates just outside a face
constexpr int64_t HIGH_TOLERANCE = 72089;  // 1.1

Vec3 Sub(const Vec3 &a, const Vec3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3 &a, const Vec3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// (num << 16) / den toward zero, held to 64 bits; den is not 0.
int64_t FixedQuotient(__int128 num, int64_t den) {
    // The product can pass 64 bits, hence the 128-bit type; the clamp keeps the sign of an extreme
    // quotient, where a plain cast could wrap.
    const __int128 q = num * 65536 / den;
    return static_cast<int64_t>(std::clamp<__int128>(q, INT64_MIN, INT64_MAX));
}

// Barycentric coordinates (s along e0, u along e1) of a point w relative to A, from its dot
// products with the edges. The determinant is not 0.
void FaceCoordinates(const CollisionPlane &plane, const PlaneProducts &p, const Vec3 &w, int64_t &s, int64_t &u) {
    // Solves w = s e0 + u e1 by Cramer's rule. With e0 = (1, 0, 0), e1 = (0, 1, 0) and w = (0.25,
    // 0.5, 0), d0 is 0.25, d1 is 0.5 and the determinant is -1, giving s = 0.25 and u = 0.5.
    const __int128 d0 = FixedDot(w, plane.e0), d1 = FixedDot(w, plane.e1);
    s = FixedQuotient(((d1 * p.e0e1) >> 16) - ((p.e1e1 * d0) >> 16), p.d);
    u = FixedQuotient(((d0 * p.e0e1) >> 16) - ((p.e0e0 * d1) >> 16), p.d);
}

// Planes are built for every face or for none.
bool HasPlanes(const Y3DMesh *m) { return m && m->collisionPlanes.size() == m->faces.size(); }

// p must be in object space like the box. The 64-bit grow also widens the sums, so a box near the
// 32-bit limits does not overflow; points on the border count as inside.
bool InBox(const Vec3 &p, const Y3DMesh &m, int64_t grow) {
    return p.x >= m.boxMin.x - grow && p.x <= m.boxMax.x + grow && p.y >= m.boxMin.y - grow &&
           p.y <= m.boxMax.y + grow && p.z >= m.boxMin.z - grow && p.z <= m.boxMax.z + grow;
}

// The Fixed square root of a Fixed squared length, beyond the 31 bits SqrtFixed takes too.
Fixed RootOf(int64_t squared) {
    return squared <= INT32_MAX ? static_cast<Fixed>(SqrtFixed(static_cast<uint32_t>(squared)))
                                : static_cast<Fixed>(Sqrt64(static_cast<uint64_t>(squared)));
}

}  // namespace

const Y3DMesh *CollisionModelOf(const std::array<int, 3> &modelSlots, int collisionLod) {
    if (collisionLod < 0 || collisionLod > 2) return nullptr;
    const Y3DMesh *model = GetModel(modelSlots[collisionLod]);
    return HasPlanes(model) ? model : nullptr;
}

std::span<uint8_t> CollisionVertexFlags(size_t count) {
    // The buffer grows but is never cleared: a caller must write every entry it will read. A later
    // call with a larger count may move it, which invalidates spans handed out before.
    static std::vector<uint8_t> flags(VERTEX_FLAG_COUNT);
    if (flags.size() < count) flags.resize(count);
    return flags;
}

bool SphereHitsModel(const CollisionBody &object, const Vec64 &centre, Fixed r, Fixed margin, bool nearest,
                     int &hitFlag, Vec3 &contact, Fixed &distance) {
    const Vec64 d = SubVec64(centre, object.position);
    if (!InRange64(d, static_cast<int64_t>(object.radius) + margin)) {
        hitFlag = 0;
        return false;
    }
    if (!HasPlanes(object.model)) return false;
    const Y3DMesh &model = *object.model;
    // The range test above comes first so that narrowing to 32 bits loses nothing, provided radius
    // plus margin fits as well.
    Vec3 p = TruncateVec64(d);
    MulTransposeMatrixVector(p, object.orientation);
    // Skipped with nearest, because the nearest vertex is wanted even when the centre is far
    // outside the box.
    if (!nearest && !InBox(p, model, r)) {
        hitFlag = 0;
        return false;
    }

    // Vertices: one inside the sphere is a contact; those within MaxFaceSize bring their faces in.
    const std::span<uint8_t> flags = CollisionVertexFlags(model.vertices.size());
    // Brought to the same scale as SquaredLength: r = 2.0 is 131072, shifted 512, squared 262144,
    // which is 4.0 in 16.16.
    const int64_t rr = static_cast<int64_t>(r >> 8) * (r >> 8);
    size_t flagged = 0;
    int64_t nearestSquared = INT64_MAX;
    Vec3 nearestOffset;
    for (size_t i = 0; i < model.vertices.size(); ++i) {
        const Vec3 e = Sub(model.vertices[i], p);
        const int64_t s = SquaredLength(e);
        // The first vertex inside wins, not the closest, and its contact stays in object space
        // even with nearest. The comparison is strict, so a radius of 0 never touches a vertex.
        if (s < rr) {
            hitFlag = 1;
            contact = e;
            distance = RootOf(s);
            return true;
        }
        flags[i] = s < object.maxFaceSize;
        flagged += flags[i];
        if (s < nearestSquared) {
            nearestSquared = s;
            nearestOffset = e;
        }
    }
    // Reports the nearest vertex without returning, so the result can still be false with hitFlag
    // 1. If a face is hit below, contact becomes that face's object-space offset while distance
    // stays the vertex's. A model without vertices skips this.
    if (nearest && nearestSquared != INT64_MAX) {
        hitFlag = 1;
        distance = RootOf(nearestSquared);
        contact = nearestOffset;
        MulMatrixVector(contact, object.orientation);
    }
    if (flagged == 0) return false;

    // Faces near the sphere: the centre's foot on the plane must lie within the triangle.
    for (size_t i = 0; i < model.faces.size(); ++i) {
        const uint16_t *corners = model.faces[i].vertex;
        // One marked corner is enough to test the face.
        if (!(flags[corners[0]] | flags[corners[1]] | flags[corners[2]])) continue;
        const CollisionPlane &plane = model.collisionPlanes[i];
        const PlaneProducts products = ProductsOf(plane);
        // The edges are parallel or zero, so the face has no area and the division by the
        // determinant is impossible.
        if (products.d == 0) continue;
        const Vec3 &a = model.vertices[corners[0]];
        // Signed distance from the centre to the plane along the normal. With normal (0, 0, 1) and
        // the centre 0.5 above the face, t is -0.5 and q is (0, 0, -0.5), which leads from the
        // centre to its foot. Both signs are accepted, so a face is hit from either side.
        const int64_t t = -FixedDot(plane.normal, Sub(p, a));
        if (t > r || t < -static_cast<int64_t>(r)) continue;
        const Vec3 q = VecScale(plane.normal, static_cast<Fixed>(t));
        int64_t s, u;
        FaceCoordinates(plane, products, Sub(Add(p, q), a), s, u);
        if (s >= 0 && s <= FIXED_ONE && u >= 0 && s + u <= FIXED_ONE) {
            contact = q;
            return true;
        }
    }
    return false;
}

bool SphereHitsSphere(const CollisionBody &object, const Vec64 &centre, Fixed r, int64_t range, bool information,
                      int &nearFlag, Vec3 &delta, Fixed &distance) {
    const Vec64 d = SubVec64(centre, object.position);
    if (!InRange64(d, range)) {
        nearFlag = 0;
        return false;
    }
    delta = TruncateVec64(d);
    // Half the sum of the radii: for 3.0 and 1.0 the reach is 2.0, so centres 1.5 apart hit (2.25
    // < 4) and centres 2.5 apart do not (6.25).
    const int64_t reach = (static_cast<int64_t>(object.radius) + r) >> 1;
    const bool hit = SquaredLength(delta) < ((reach * reach) >> 16);
    // Filled in for any object in range, whether or not the spheres overlap.
    if (information) {
        nearFlag = 1;
        distance = VecLength(delta);
    }
    return hit;
}

bool SegmentHitsSphere(const CollisionBody &object, const Vec64 &start, const Vec3 &direction, Fixed length,
                       Vec3 &point) {
    const Vec64 offset = SubVec64(object.position, start);
    if (!InRange64(offset, length)) return false;
    const Vec3 rel = TruncateVec64(offset);
    const int64_t t = FixedDot(rel, direction);
    // The centre's projection must fall on the segment, so a sphere whose centre lies behind the
    // start or past the end is not reported, even if it reaches over that end.
    if (t < 0 || t > length) return false;
    // Radius squared minus the squared distance from centre to line, which is half the chord
    // squared. With radius 5, t = 5 and the centre 3 off the line, h is 25 - 9 = 16 and the entry
    // lies at 5 - 4 = 1. For a start inside the sphere the entry comes out negative, behind the
    // start.
    const int64_t h = ((static_cast<int64_t>(object.radius) * object.radius) >> 16) -
                      (FixedDot(rel, rel) - ((t * t) >> 16));
    if (h < 0) return false;
    const Fixed along = static_cast<Fixed>(t - Sqrt64(static_cast<uint64_t>(h)));
    Vec64 entry = start;
    AddVec64(entry, VecScale(direction, along));
    point = TruncateVec64(SubVec64(entry, object.position));
    return true;
}

bool SegmentHitsModel(const CollisionBody &object, const Vec64 &start, const Vec64 &end, Fixed length, Vec3 &point) {
    if (!HasPlanes(object.model)) return false;
    const Y3DMesh &model = *object.model;
    // The only use of length: a segment 6.0 long grows the box by 1.0 for the three sample points
    // below.
    const Fixed margin = length / 6;
    // Both ends must be near enough to the object for their offsets to fit in 32 bits.
    Vec3 a = TruncateVec64(SubVec64(start, object.position));
    Vec3 b = TruncateVec64(SubVec64(end, object.position));
    // Added in 64 bits, since the sum of two 32-bit coordinates can overflow before it is halved.
    Vec3 mid = {static_cast<Fixed>((static_cast<int64_t>(a.x) + b.x) >> 1),
                static_cast<Fixed>((static_cast<int64_t>(a.y) + b.y) >> 1),
                static_cast<Fixed>((static_cast<int64_t>(a.z) + b.z) >> 1)};
    MulTransposeMatrixVector(b, object.orientation);
    MulTransposeMatrixVector(a, object.orientation);
    MulTransposeMatrixVector(mid, object.orientation);
    if (!InBox(b, model, margin) && !InBox(mid, model, margin) && !InBox(a, model, margin)) return false;

    const Vec3 dir = Sub(b, a);
    Vec3 crossing = dir;  // what is reported without a hit: the last crossing computed
    Vec3 best;
    int64_t bestT = INT64_MAX;
    for (size_t i = 0; i < model.faces.size(); ++i) {
        const CollisionPlane &plane = model.collisionPlanes[i];
        const Vec3 &corner = model.vertices[model.faces[i].vertex[0]];
        const int64_t k = FixedDot(plane.normal, Sub(corner, a));
        // dir is not normalized, so g is how far the whole segment travels along the normal; the
        // limit below also keeps g from being 0 in the division.
        const int64_t g = FixedDot(plane.normal, dir);
        if (g < MIN_CROSSING && g > -MIN_CROSSING) continue;
        // Checks 0 <= k / g <= 1 without dividing: the signs must agree and k may not exceed g in
        // size. For k = 0.5 and g = 2.0 the plane is crossed at t = 0.25. A start lying on the
        // plane (k = 0) counts as t = 0.
        const bool within = k == 0 || ((k > 0) == (g > 0) && (k < 0 ? -k : k) <= (g < 0 ? -g : g));
        if (!within) continue;
        const PlaneProducts products = ProductsOf(plane);
        if (products.d == 0) continue;
        const int64_t t = (k * 65536) / g;
        crossing = Add(a, VecScale(dir, static_cast<Fixed>(t)));
        int64_t s, u;
        FaceCoordinates(plane, products, Sub(crossing, corner), s, u);
        // Of two crossings at the same t the earlier face is kept.
        if (s >= LOW_TOLERANCE && s < HIGH_TOLERANCE && u >= LOW_TOLERANCE && s + u <= HIGH_TOLERANCE && t < bestT) {
            bestT = t;
            best = crossing;
        }
    }
    // point is written even when the result is false; only the early returns above leave it
    // untouched.
    point = bestT != INT64_MAX ? best : crossing;
    return bestT != INT64_MAX;
}

}  // namespace render3d
