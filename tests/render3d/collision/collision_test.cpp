#include "render3d/collision/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render3d/math/mathtables.h"
#include "support/filefixture.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/modelcache.h"
#include "support/render3d_fixtures.h"

using namespace render3d;

namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }
Vec3 V(double x, double y, double z) { return {F(x), F(y), F(z)}; }
double Units(int64_t raw) { return raw / 65536.0; }

void AddFace(Y3DMesh &m, uint16_t a, uint16_t b, uint16_t c) {
    Y3DFace f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    m.faces.push_back(f);
}

// Box, radius and collision planes of a procedural model, as a loaded one has them.
void Finish(Y3DMesh &m) {
    m.boxMin = {INT32_MAX, INT32_MAX, INT32_MAX};
    m.boxMax = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (const Vec3 &v : m.vertices) {
        m.boxMin = {std::min(m.boxMin.x, v.x), std::min(m.boxMin.y, v.y), std::min(m.boxMin.z, v.z)};
        m.boxMax = {std::max(m.boxMax.x, v.x), std::max(m.boxMax.y, v.y), std::max(m.boxMax.z, v.z)};
    }
    m.radius = VecLength(Vec3{m.boxMax.x - m.boxMin.x, m.boxMax.y - m.boxMin.y, m.boxMax.z - m.boxMin.z}) / 2;
    BuildCollisionPlanes(m);
}

// A box of half sizes hx, hy, hz around the origin: 8 vertices, 12 triangles with outward
// normals (B - A) x (C - A).
Y3DMesh Box(double hx, double hy, double hz) {
    Y3DMesh m;
    for (int i = 0; i < 8; ++i) m.vertices.push_back(V(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz));
    const uint16_t quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto &q : quads) {
        AddFace(m, q[0], q[1], q[2]);
        AddFace(m, q[0], q[2], q[3]);
    }
    Finish(m);
    return m;
}

// A latitude-longitude sphere of the given radius.
Y3DMesh Sphere(double radius, int rings, int segments) {
    Y3DMesh m;
    m.vertices.push_back(V(0, -radius, 0));
    for (int r = 1; r < rings; ++r) {
        const double lat = M_PI * r / rings - M_PI / 2;
        for (int s = 0; s < segments; ++s) {
            const double lon = 2 * M_PI * s / segments;
            m.vertices.push_back(V(radius * std::cos(lat) * std::cos(lon), radius * std::sin(lat),
                                   radius * std::cos(lat) * std::sin(lon)));
        }
    }
    m.vertices.push_back(V(0, radius, 0));
    const auto ring = [&](int r, int s) { return static_cast<uint16_t>(1 + (r - 1) * segments + s % segments); };
    const uint16_t top = static_cast<uint16_t>(m.vertices.size() - 1);
    for (int s = 0; s < segments; ++s) {
        AddFace(m, 0, ring(1, s + 1), ring(1, s));
        for (int r = 1; r + 1 < rings; ++r) {
            AddFace(m, ring(r, s), ring(r, s + 1), ring(r + 1, s + 1));
            AddFace(m, ring(r, s), ring(r + 1, s + 1), ring(r + 1, s));
        }
        AddFace(m, top, ring(rings - 1, s), ring(rings - 1, s + 1));
    }
    Finish(m);
    return m;
}

const Vec64 WHERE = {F(1200.0) * 16ll, F(-300.0), F(5000.0) * 3ll};  // beyond 32-bit positions

Vec64 At(double x, double y, double z) {
    Vec64 p = WHERE;
    return AddVec64(p, V(x, y, z));
}

CollisionBody BodyOf(const Y3DMesh &mesh, Fixed radius, Fixed maxFaceSize, const Mat3 &orientation = MatIdentity()) {
    CollisionBody body;
    body.position = WHERE;
    body.orientation = orientation;
    body.model = &mesh;
    body.radius = radius;
    body.maxFaceSize = maxFaceSize;
    return body;
}

class Collision : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

}  // namespace

TEST_F(Collision, PlanesOfACube) {
    const Y3DMesh cube = Box(4, 4, 4);
    ASSERT_EQ(cube.collisionPlanes.size(), 12u);
    const CollisionPlane &p = cube.collisionPlanes[0];  // the -x face: A (-4,-4,-4), B (-4,-4,4), C (-4,4,4)
    EXPECT_EQ(p.e0, V(0, 8, 8));
    EXPECT_EQ(p.e1, V(0, 0, 8));
    EXPECT_EQ(p.e0e0, F(128));
    EXPECT_EQ(p.e0e1, F(64));
    EXPECT_EQ(p.e1e1, F(64));
    EXPECT_EQ(p.d, F(64 * 64 - 128 * 64));
    // The normal is -(e0 x e1) over its table length: outward, unit to the table's precision.
    EXPECT_EQ(p.normal.y, 0);
    EXPECT_EQ(p.normal.z, 0);
    EXPECT_NEAR(Units(p.normal.x), -1.0, 0.002);
    for (const CollisionPlane &plane : cube.collisionPlanes)
        EXPECT_NEAR(Units(VecLength(plane.normal)), 1.0, 0.002);
}

TEST_F(Collision, PlanesOfLargeAndDegenerateFaces) {
    Y3DMesh m;
    m.vertices = {V(0, 0, 0), V(300, 0, 0), V(0, 300, 0), V(600, 0, 0)};
    AddFace(m, 0, 1, 2);
    AddFace(m, 0, 1, 3);
    Finish(m);
    // 300-unit edges: the determinant is -(300 x 300)^2 units, far beyond 32 bits. The record
    // keeps its low 32 bits; the tests use the 64-bit value.
    const PlaneProducts wide = ProductsOf(m.collisionPlanes[0]);
    EXPECT_EQ(wide.d, -static_cast<int64_t>(90000) * 90000 * 65536);
    EXPECT_EQ(wide.e0e0, static_cast<int64_t>(90000) << 16);
    EXPECT_EQ(m.collisionPlanes[0].d, static_cast<Fixed>(wide.d));
    EXPECT_NEAR(Units(m.collisionPlanes[0].normal.z), 1.0, 0.002);
    EXPECT_EQ(m.collisionPlanes[0].normal.x, 0);
    // Three vertices on a line: no normal and no determinant.
    EXPECT_EQ(ProductsOf(m.collisionPlanes[1]).d, 0);
    EXPECT_EQ(m.collisionPlanes[1].d, 0);
    EXPECT_EQ(m.collisionPlanes[1].normal, Vec3{});
    // Planes are built once: a second build leaves them as they are.
    m.collisionPlanes[0].e0 = V(1, 2, 3);
    BuildCollisionPlanes(m);
    EXPECT_EQ(m.collisionPlanes[0].e0, V(1, 2, 3));
}

TEST_F(Collision, LargeFacesAreHitWhereTheirProductsPass32Bits) {
    // A 200 by 200 unit floor at y = 0.
    Y3DMesh floor;
    floor.vertices = {V(-100, 0, -100), V(100, 0, -100), V(100, 0, 100), V(-100, 0, 100)};
    AddFace(floor, 0, 2, 1);
    AddFace(floor, 0, 3, 2);
    Finish(floor);
    const CollisionBody body = BodyOf(floor, floor.radius, F(30000));
    Vec3 point;
    EXPECT_TRUE(SegmentHitsModel(body, At(50, 2, 60), At(50, -1, 60), F(3), point));
    EXPECT_NEAR(Units(point.x), 50, 0.05);
    EXPECT_NEAR(Units(point.z), 60, 0.05);
    EXPECT_FALSE(SegmentHitsModel(body, At(50, 2, 130), At(50, -1, 130), F(3), point));
    int hit = -1;
    Vec3 contact;
    Fixed distance = 0;
    EXPECT_TRUE(SphereHitsModel(body, At(-20, 0.5, 30), F(1), 0, false, hit, contact, distance));
    EXPECT_NEAR(Units(contact.y), -0.5, 0.02);
    EXPECT_FALSE(SphereHitsModel(body, At(-20, 1.5, 30), F(1), 0, false, hit, contact, distance));
}

TEST_F(Collision, CollisionModelOfAnObject) {
    testing_files::ProgramFolderScope folder;
    InitMaterialCache();
    render3d_fixtures::Y3DBytes file;
    file.Head().Coor({{0, 0, 0}, {40, 0, 0}, {0, 40, 0}}).Norm({{0, 0, 65536}});
    file.Tmap({{0xFF00FF00, "none.bmp"}}).Y3pf({render3d_fixtures::Y3DBytes::Face{}});
    folder.Write("models/a.y3d", std::string(file.bytes.begin(), file.bytes.end()));
    folder.Write("models/b.y3d", std::string(file.bytes.begin(), file.bytes.end()));
    const int a = LoadModel("a.y3d"), b = LoadModel("b.y3d");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(BuildCollisionPlanes(a), 1);
    EXPECT_EQ(GetModel(a)->collisionPlanes.size(), 1u);
    EXPECT_EQ(BuildCollisionPlanes(-1), 1);  // an empty slot is left alone
    EXPECT_EQ(BuildCollisionPlanes(999), 1);

    EXPECT_EQ(CollisionModelOf({b, a, -1}, 1), GetModel(a));
    EXPECT_EQ(CollisionModelOf({b, a, -1}, -1), nullptr);  // no collision level
    EXPECT_EQ(CollisionModelOf({b, a, -1}, 2), nullptr);   // an empty slot
    EXPECT_EQ(CollisionModelOf({b, a, -1}, 0), nullptr);   // planes never built
    EXPECT_EQ(CollisionModelOf({b, a, -1}, 3), nullptr);
    FreeAllModels();
    FreeAllMaterials();
}

TEST_F(Collision, HelperArithmetic) {
    EXPECT_EQ(SquaredLength(V(3, 4, 0)), F(25));
    EXPECT_EQ(SquaredLength(Vec3{255, -255, 0}), 1);  // components lose their low 8 bits (-1 >> 8 is -1)
    EXPECT_EQ(FixedDot(V(1.5, -2, 0.25), V(2, 3, 4)), F(3 - 6 + 1));
    EXPECT_EQ(FixedDot(V(400, 0, 0), V(400, 0, 0)), static_cast<int64_t>(160000) << 16);  // no 32-bit wrap
    const Vec3d n = DoubleNormalize({3, 0, 4});
    EXPECT_NEAR(n.x, 0.6, 0.001);
    EXPECT_NEAR(n.z, 0.8, 0.001);
    EXPECT_NEAR(DoubleLength({30000, 40000, 0}), 50000, 50);  // beyond what SqrtFast takes in one step
    EXPECT_EQ(DoubleNormalize({0, 0, 0}).x, 0.0);
}

TEST_F(Collision, SphereAtAVertexIsAContactAtDistanceZero) {
    const Y3DMesh cube = Box(4, 4, 4);
    const CollisionBody body = BodyOf(cube, F(7), F(100));
    int hit = -1;
    Vec3 contact = V(9, 9, 9);
    Fixed distance = -1;
    EXPECT_TRUE(SphereHitsModel(body, At(4, -4, 4), F(0.5), 0, false, hit, contact, distance));
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(contact, Vec3{});
    // A vertex just inside the sphere: contact = vertex - centre.
    EXPECT_TRUE(SphereHitsModel(body, At(4.3, -4, 4), F(0.5), 0, false, hit, contact, distance));
    EXPECT_EQ(contact, V(-0.3, 0, 0));
    EXPECT_NEAR(Units(distance), 0.3, 0.01);
}

TEST_F(Collision, SphereAgainstFaces) {
    // A box of 8 by 4 by 2 units turned a quarter turn about y: world = (object z, y, -object x).
    // Its +y face lies at y = 2 in both frames.
    const Y3DMesh box = Box(4, 2, 1);
    struct Case {
        const char *what;
        Vec3 centre;  // world offset from the object
        Fixed maxFaceSize;
        bool contact;
    };
    const Case cases[] = {
        {"0.9 above the face's middle", V(0, 2.9, 0), F(100), true},
        {"0.9 above the face, off its middle", V(0.5, 2.9, 3), F(100), true},
        {"1.1 above the face", V(0, 3.1, 0), F(100), false},
        {"touching, but no vertex near enough to bring the face in", V(0, 2.9, 0), F(4), false},
        {"over the edge between two faces, beyond both", V(0, 2.5, -4.5), F(100), false},
    };
    for (const Case &c : cases) {
        const CollisionBody body = BodyOf(box, F(4.6), c.maxFaceSize, MatRotY(1024));
        int hit = -1;
        Vec3 contact;
        Fixed distance = 0;
        const bool result = SphereHitsModel(body, At(Units(c.centre.x), Units(c.centre.y), Units(c.centre.z)), F(1), 0,
                                            false, hit, contact, distance);
        EXPECT_EQ(result, c.contact) << c.what;
        if (result) {
            EXPECT_EQ(hit, -1) << c.what;  // the face pass leaves the hit flag alone
            // The contact is the centre's step onto the face plane, in object space.
            EXPECT_EQ(contact.x, 0) << c.what;
            // Normals come from the table square root, here 1.4 per cent short, and enter twice.
            EXPECT_NEAR(Units(contact.y), -0.9 * 0.986 * 0.986, 0.002) << c.what;
            EXPECT_EQ(contact.z, 0) << c.what;
        }
    }
}

TEST_F(Collision, NearestVertexIsReportedForAFarSphere) {
    const Y3DMesh box = Box(4, 2, 1);
    const Mat3 turn = MatRotY(1024);
    const CollisionBody body = BodyOf(box, F(9), F(1), turn);
    int hit = -1;
    Vec3 contact;
    Fixed distance = 0;
    // Object space (4, 2, 1) is world (1, 2, -4) after the turn; the sphere is 3 units above it
    // and outside the grown box, within the range test.
    EXPECT_FALSE(SphereHitsModel(body, At(1, 5, -4), F(1), F(1), true, hit, contact, distance));
    EXPECT_EQ(hit, 1);
    EXPECT_NEAR(Units(distance), 3.0, 0.01);
    // Vertex minus centre, turned back to world orientation.
    EXPECT_NEAR(Units(contact.x), 0, 0.001);
    EXPECT_NEAR(Units(contact.y), -3, 0.001);
    EXPECT_NEAR(Units(contact.z), 0, 0.001);
    // Without the nearest flag the grown box rejects the sphere: nothing is reported.
    EXPECT_FALSE(SphereHitsModel(body, At(1, 5, -4), F(1), F(1), false, hit, contact, distance));
    EXPECT_EQ(hit, 0);
    // Beyond object radius + margin on one axis even the nearest vertex is not looked for.
    EXPECT_FALSE(SphereHitsModel(body, At(0, 10.5, 0), F(1), F(1), true, hit, contact, distance));
    EXPECT_EQ(hit, 0);
}

TEST_F(Collision, SphereAroundASphereModel) {
    // Spheres of radius 1 outside the middle of every face of a sphere model, along the line
    // from the model's centre: touching at 0.5 from the face, apart at 1.6.
    const Y3DMesh ball = Sphere(5, 8, 12);
    const CollisionBody body = BodyOf(ball, ball.radius, F(16));
    for (size_t i = 0; i < ball.faces.size(); ++i) {
        const Vec3 &a = ball.vertices[ball.faces[i].vertex[0]], &b = ball.vertices[ball.faces[i].vertex[1]],
                   &c = ball.vertices[ball.faces[i].vertex[2]];
        const double x = Units(a.x + b.x + c.x) / 3, y = Units(a.y + b.y + c.y) / 3, z = Units(a.z + b.z + c.z) / 3;
        const double depth = std::sqrt(x * x + y * y + z * z);
        const auto at = [&](double out) { return At(x * out / depth, y * out / depth, z * out / depth); };
        int hit = 0;
        Vec3 contact;
        Fixed distance = 0;
        EXPECT_TRUE(SphereHitsModel(body, at(depth + 0.5), F(1), 0, false, hit, contact, distance)) << "face " << i;
        EXPECT_FALSE(SphereHitsModel(body, at(depth + 1.6), F(1), 0, false, hit, contact, distance)) << "face " << i;
        // A sphere round the model's inside that reaches out through its surface.
        EXPECT_TRUE(SphereHitsModel(body, at(2), F(4), 0, false, hit, contact, distance)) << "face " << i;
    }
}

TEST_F(Collision, ModelTestsWithoutAModelReportNothing) {
    CollisionBody body;
    body.position = WHERE;
    body.orientation = MatIdentity();
    body.radius = F(10);
    body.maxFaceSize = F(100);
    int hit = -1;
    Vec3 contact, point = V(7, 7, 7);
    Fixed distance = 0;
    EXPECT_FALSE(SphereHitsModel(body, At(0, 0, 0), F(5), 0, true, hit, contact, distance));
    EXPECT_EQ(hit, -1);  // left as the caller had it
    EXPECT_FALSE(SegmentHitsModel(body, At(-5, 0, 0), At(5, 0, 0), F(10), point));
    EXPECT_EQ(point, V(7, 7, 7));
    // The bounding-sphere tests stand.
    int nearFlag = 0;
    Vec3 delta;
    EXPECT_TRUE(SphereHitsSphere(body, At(1, 0, 0), F(10), F(10), true, nearFlag, delta, distance));
    EXPECT_TRUE(SegmentHitsSphere(body, At(-20, 0, 0), V(1, 0, 0), F(30), point));
}

TEST_F(Collision, HitFlagOfTheSphereModelTestOnEachPath) {
    // The flag is written 0 on the two early rejections and 1 by the vertex pass; every other
    // path leaves the caller's value, as does the distance unless the flag is set to 1.
    constexpr int KEEP = -1;
    const Y3DMesh box = Box(4, 2, 1);
    struct Case {
        const char *what;
        const Y3DMesh *model;
        Vec3 centre;  // offset from the object
        Fixed r, maxFaceSize;
        bool nearest, result;
        int hitFlag;
    };
    const Case cases[] = {
        {"beyond radius + margin", &box, V(0, 10.5, 0), F(1), F(100), true, false, 0},
        {"outside the grown box", &box, V(0, 5, 0), F(1), F(100), false, false, 0},
        {"a vertex inside the sphere", &box, V(4, 2, 1), F(0.5), F(100), false, true, 1},
        {"nearest vertex of a far sphere", &box, V(0, 5, 0), F(1), F(1), true, false, 1},
        {"nearest vertex, then a face contact", &box, V(0, 2.9, 0), F(1), F(100), true, true, 1},
        {"no vertex brings a face in", &box, V(0, 2.9, 0), F(1), F(4), false, false, KEEP},
        {"a face contact", &box, V(0, 2.9, 0), F(1), F(100), false, true, KEEP},
        {"faces tested, none touched", &box, V(0, 0, 0), F(0.5), F(100), false, false, KEEP},
        {"no collision model", nullptr, V(0, 0, 0), F(5), F(100), true, false, KEEP},
    };
    for (const Case &c : cases) {
        for (int before : {0, 1}) {
            CollisionBody body = BodyOf(box, F(9), c.maxFaceSize);
            body.model = c.model;
            int hit = before;
            Vec3 contact;
            Fixed distance = -7;
            EXPECT_EQ(SphereHitsModel(body, At(Units(c.centre.x), Units(c.centre.y), Units(c.centre.z)), c.r, F(1),
                                      c.nearest, hit, contact, distance),
                      c.result)
                << c.what << ", flag " << before;
            EXPECT_EQ(hit, c.hitFlag == KEEP ? before : c.hitFlag) << c.what << ", flag " << before;
            if (c.hitFlag != 1) {
                EXPECT_EQ(distance, -7) << c.what << ", flag " << before;
            }
        }
    }
}

TEST_F(Collision, BoundingSpheres) {
    // The near flag is written 0 out of range and 1 with the information flag; in range
    // without it the caller's value and distance stay.
    constexpr int KEEP = -1;
    const Y3DMesh cube = Box(1, 1, 1);
    const CollisionBody body = BodyOf(cube, F(10), 0);
    struct Case {
        double dx, dy;
        bool information;
        bool hit;
        int nearFlag;
    };
    const Case cases[] = {
        {9.9, 0, false, true, KEEP}, {10.0, 0, false, false, KEEP}, {7, 7.2, false, false, KEEP},
        {7, 7, false, true, KEEP},   {9.9, 0, true, true, 1},       {10.0, 0, true, false, 1},
        {10.5, 0, true, false, 0},   {10.5, 0, false, false, 0},  // beyond the range on one axis
    };
    for (const Case &c : cases) {
        for (int before : {0, 1}) {
            int nearFlag = before;
            Vec3 delta;
            Fixed distance = -1;
            EXPECT_EQ(
                SphereHitsSphere(body, At(c.dx, c.dy, 0), F(10), F(10.0), c.information, nearFlag, delta, distance),
                c.hit)
                << c.dx << ", " << c.dy << ", flag " << before;
            EXPECT_EQ(nearFlag, c.nearFlag == KEEP ? before : c.nearFlag) << c.dx << ", " << c.dy << ", flag " << before;
            if (c.nearFlag == 1) {
                EXPECT_EQ(delta, V(c.dx, c.dy, 0));
                EXPECT_NEAR(Units(distance), std::hypot(c.dx, c.dy), 0.01);
            } else {
                EXPECT_EQ(distance, -1) << c.dx << ", " << c.dy;
            }
        }
    }
}

TEST_F(Collision, SegmentsAgainstTheBoundingSphere) {
    const Y3DMesh cube = Box(1, 1, 1);
    const CollisionBody body = BodyOf(cube, F(2), 0);
    struct Case {
        const char *what;
        Vec3 start;  // relative to the object
        Vec3 direction;
        Fixed length;
        bool hit;
        double entryX, entryY;
    };
    const Case cases[] = {
        {"straight through the centre", V(-5, 0, 0), V(1, 0, 0), F(10), true, -2, 0},
        {"off the centre by 1.5", V(-5, 1.5, 0), V(1, 0, 0), F(10), true, -std::sqrt(4 - 2.25), 1.5},
        {"off the centre by 2.5", V(-5, 2.5, 0), V(1, 0, 0), F(10), false, 0, 0},
        {"pointing away", V(-5, 0, 0), V(-1, 0, 0), F(10), false, 0, 0},
        {"too short to reach the centre's axis range", V(-5, 0, 0), V(1, 0, 0), F(4), false, 0, 0},
        {"reaching the centre's foot exactly", V(-5, 0, 0), V(1, 0, 0), F(5), true, -2, 0},
        {"entering the sphere, ending before the centre's foot", V(-5, 0, 0), V(1, 0, 0), F(4.5), false, 0, 0},
    };
    for (const Case &c : cases) {
        Vec3 point = V(9, 9, 9);
        EXPECT_EQ(SegmentHitsSphere(body, At(Units(c.start.x), Units(c.start.y), Units(c.start.z)), c.direction,
                                    c.length, point),
                  c.hit)
            << c.what;
        if (c.hit) {
            EXPECT_NEAR(Units(point.x), c.entryX, 0.01) << c.what;
            EXPECT_NEAR(Units(point.y), c.entryY, 0.01) << c.what;
        }
    }
}

TEST_F(Collision, SegmentsAgainstFaces) {
    const Y3DMesh cube = Box(4, 4, 4);
    struct Case {
        const char *what;
        Vec3 a, b;  // relative to the object
        bool hit;
        Vec3 point;  // object space
    };
    const Case cases[] = {
        {"through the cube: the nearer face", V(-10, 1, 1), V(10, 1, 1), true, V(-4, 1, 1)},
        {"through the cube the other way", V(10, 1, 1), V(-10, 1, 1), true, V(4, 1, 1)},
        {"ending just inside the face plane", V(-6, 1, 1), V(-3.9, 1, 1), true, V(-4, 1, 1)},
        {"stopping short of the face", V(-6, 1, 1), V(-4.1, 1, 1), false, {}},
        {"past the edge within a tenth of the face", V(-10, 4.7, 0), V(-3.9, 4.7, 0), true, V(-4, 4.7, 0)},
        {"past the edge beyond a tenth of the face", V(-10, 4.9, 0), V(-3.9, 4.9, 0), false, {}},
        {"parallel to a face, inside the cube", V(-3.99, -2, 0), V(-3.99, 2, 0), false, {}},
        {"crossing a face at a shallow angle, below 1/32", V(-3.99, -2, 0), V(-4.01, 2, 0), false, {}},
        {"crossing a face at a steeper angle", V(-3.9, -2, 0), V(-4.1, 2, 0), true, V(-4, 0, 0)},
        {"far from the box", V(-30, 20, 0), V(-25, 20, 0), false, {}},
    };
    for (const Case &c : cases) {
        const CollisionBody body = BodyOf(cube, F(7), 0);
        const Vec3 d = {c.b.x - c.a.x, c.b.y - c.a.y, c.b.z - c.a.z};
        Vec3 point;
        const bool hit = SegmentHitsModel(body, At(Units(c.a.x), Units(c.a.y), Units(c.a.z)),
                                          At(Units(c.b.x), Units(c.b.y), Units(c.b.z)), VecLength(d), point);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit && c.hit) {
            EXPECT_NEAR(Units(point.x), Units(c.point.x), 0.02) << c.what;
            EXPECT_NEAR(Units(point.y), Units(c.point.y), 0.02) << c.what;
            EXPECT_NEAR(Units(point.z), Units(c.point.z), 0.02) << c.what;
        }
    }
}

TEST_F(Collision, SegmentsAgainstATurnedModel) {
    // A box of 8 by 2 by 2 units turned a quarter turn about y: its long axis lies along world z.
    const Y3DMesh box = Box(4, 1, 1);
    const CollisionBody body = BodyOf(box, F(5), 0, MatRotY(1024));
    struct Case {
        const char *what;
        Vec3 a, b;  // world offsets from the object
        bool hit;
        Vec3 point;  // object space
    };
    const Case cases[] = {
        {"along the long axis: its end face", V(0, 0, -10), V(0, 0, 10), true, V(4, 0, 0)},
        {"across the side", V(-10, 0, 3), V(10, 0, 3), true, V(-3, 0, -1)},
        {"across, 0.7 past the end (within a tenth)", V(-10, 0, 4.7), V(10, 0, 4.7), true, V(-4.7, 0, -1)},
        {"across, 0.9 past the end", V(-10, 0, 4.9), V(10, 0, 4.9), false, {}},
    };
    for (const Case &c : cases) {
        Vec3 point;
        const bool hit = SegmentHitsModel(body, At(Units(c.a.x), Units(c.a.y), Units(c.a.z)),
                                          At(Units(c.b.x), Units(c.b.y), Units(c.b.z)), F(20), point);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit && c.hit) {
            EXPECT_NEAR(Units(point.x), Units(c.point.x), 0.02) << c.what;
            EXPECT_NEAR(Units(point.y), Units(c.point.y), 0.02) << c.what;
            EXPECT_NEAR(Units(point.z), Units(c.point.z), 0.02) << c.what;
        }
    }
}

TEST_F(Collision, VertexFlagsAreSharedAndLargeEnough) {
    const std::span<uint8_t> flags = CollisionVertexFlags(10);
    EXPECT_GE(flags.size(), 1500u);
    EXPECT_EQ(CollisionVertexFlags(10).data(), flags.data());
    EXPECT_GE(CollisionVertexFlags(2000).size(), 2000u);
}
