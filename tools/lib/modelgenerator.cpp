/*
 * Builds the sample models as triangle meshes and writes them below the staging directory.
 * GenerateModels asks GenerateModel for each kind and level, which calls one function per model
 * shape; that function fills a Builder through Lathe for turned bodies, Box for blocks and Plate
 * for wings and fins. The shapes work in doubles, and the Builder rounds to 16.16 as vertices and
 * normals enter its lists. Faces refer to materials, vertices and normals by index, so these must
 * be added first. Builder::Face settles the winding, so a shape need only supply an outward
 * direction.
 */
#include "lib/modelgenerator.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "lib/datasetgenerators.h"
#include "lib/materialgenerator.h"
#include "render3d/scene/y3dmesh.h"

namespace tools {

namespace {

using render3d::Fixed;
using render3d::Vec3;

struct P3 {
    double x = 0, y = 0, z = 0;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector no longer than 1e-12 has no usable direction and becomes +z, so a zero sum of normals
// does not lead to a division by zero.
P3 Normalized(P3 a) {
    const double length = std::sqrt(Dot(a, a));
    return length > 1e-12 ? a * (1.0 / length) : P3{0, 0, 1};
}

// 16.16 fixed point, rounded to the nearest step: -1.2 becomes -78643. Halves round away from
// zero, so mirrored points stay exact mirror images.
Fixed ToFixed(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }
P3 FromFixed(const Vec3 &v) { return {v.x / 65536.0, v.y / 65536.0, v.z / 65536.0}; }

// Where a part sits: its origin and its three axes in model space.
struct Placement {
    P3 origin;
    P3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    P3 Point(P3 p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
    // Leaves the origin out: a normal must turn with the part but not move with it.
    P3 Direction(P3 d) const { return ax * d.x + ay * d.y + az * d.z; }
};

Placement At(P3 origin) { return Placement{origin}; }

// A placement whose local z runs along 'axis'.
Placement Along(P3 origin, P3 axis) {
    const P3 z = Normalized(axis);
    // The helper must not be parallel to z, or the cross product below would vanish. An axis
    // within about 26 degrees of y takes x instead: (0, -1, 0) gives the placement x = (0, 0, -1)
    // and y = (1, 0, 0).
    const P3 helper = std::abs(z.y) < 0.9 ? P3{0, 1, 0} : P3{1, 0, 0};
    const P3 x = Normalized(Cross(helper, z));
    // z and x are perpendicular unit vectors, so their cross product already has unit length; the
    // order z, x keeps the frame right-handed.
    return Placement{origin, x, Cross(z, x), z};
}

// How a shape's faces are drawn. The repeats multiply the 0 to 1 texture coordinates the shapes
// supply; Face applies them.
struct Style {
    uint16_t material = 0;
    uint8_t flags = 0;
    double uRepeat = 1.0, vRepeat = 1.0;
    bool Smooth() const { return flags & render3d::FACE_SMOOTH; }
};

// Texture coordinates belong to the corner and not to the vertex, so faces can share a vertex and
// still differ in u, as they do at the seam of a lathe.
struct Corner {
    uint16_t vertex = 0;
    uint16_t normal = 0;  // used for smooth faces
    double u = 0, v = 0;  // texture repeats (1.0 = the material's width)
};

// Collects one model. Indices are 16 bits wide and would wrap after 65536 entries in a list; the
// near capital ship, the largest model here, has 1456 vertices.
class Builder {
public:
    // Every entry names a material file, so that loading the model finds each one; untextured
    // faces draw in the entry's colour and leave the texture unused.
    uint16_t Material(uint32_t color, const std::string &name = MaterialName(MaterialKind::Panel, 16)) {
        // Colour and name must both match, since several colours can share one texture name, as
        // the mine's shell and spikes do.
        for (size_t i = 0; i < data_.materials.size(); ++i)
            if (data_.materials[i].color == color && data_.materials[i].name == name) return static_cast<uint16_t>(i);
        data_.materials.push_back({color, name});
        return static_cast<uint16_t>(data_.materials.size() - 1);
    }

    uint16_t Vertex(P3 p) {
        // Vertices are not merged as normals are: shapes share one only by reusing the index
        // returned here.
        data_.vertices.push_back({ToFixed(p.x), ToFixed(p.y), ToFixed(p.z)});
        return static_cast<uint16_t>(data_.vertices.size() - 1);
    }

    // Unit normals are shared: equal ones are stored once.
    uint16_t Normal(P3 n) {
        n = Normalized(n);
        const Vec3 f{ToFixed(n.x), ToFixed(n.y), ToFixed(n.z)};
        // The key is taken after rounding, so directions that round to the same 16.16 values share
        // an entry.
        const auto key = std::make_tuple(f.x, f.y, f.z);
        const auto found = normals_.find(key);
        if (found != normals_.end()) return found->second;
        data_.normals.push_back(f);
        const uint16_t index = static_cast<uint16_t>(data_.normals.size() - 1);
        normals_[key] = index;
        return index;
    }

    // Reads the rounded position back, so that Face tests the triangle as it is stored.
    P3 Position(uint16_t vertex) const { return FromFixed(data_.vertices[vertex]); }

    // One triangle whose front, (B - A) x (C - A), faces 'outward': B and C swap when it does not.
    void Face(const Style &style, Corner a, Corner b, Corner c, P3 outward) {
        const P3 pa = Position(a.vertex);
        P3 n = Cross(Position(b.vertex) - pa, Position(c.vertex) - pa);
        if (Dot(n, n) < 1e-14) return;  // degenerate after rounding: nothing to draw
        // Only the sign counts, so 'outward' may have any length. The swap moves whole corners,
        // which keeps each vertex with its own normal and texture coordinates; n is reversed too
        // because a flat face stores it.
        if (Dot(n, outward) < 0) {
            std::swap(b, c);
            n = n * -1.0;
        }
        Y3DFaceEntry face;
        face.flags = style.flags;
        face.material = style.material;
        const Corner corners[3] = {a, b, c};
        const uint16_t flat = style.Smooth() ? 0 : Normal(n);
        for (int k = 0; k < 3; ++k) {
            face.vertex[k] = corners[k].vertex;
            face.normal[k] = style.Smooth() ? corners[k].normal : flat;
            // Stored with 8 fraction bits: the capital hull's v of 1.0 times 16 repeats gives
            // 4096. The 16-bit field holds values from 0 to just under 256 repeats.
            face.uv[k][0] = static_cast<uint16_t>(std::lround(corners[k].u * style.uRepeat * 256.0));
            face.uv[k][1] = static_cast<uint16_t>(std::lround(corners[k].v * style.vRepeat * 256.0));
        }
        data_.faces.push_back(face);
    }

    // Moves the lists out, so the Builder is finished after this call.
    Y3DModelData Take() { return std::move(data_); }

private:
    Y3DModelData data_;
    std::map<std::tuple<Fixed, Fixed, Fixed>, uint16_t> normals_;
};

// A point of a lathe profile: position along the axis and radius.
struct ProfilePoint {
    double z, r;
};

using Deform = std::function<double(P3 direction)>;

// A surface of revolution about the placement's z axis; the cross-section is an ellipse
// scaled by (sx, sy). Points of radius 0 become single pole vertices. 'deform' scales the
// radius by direction (asteroids).
void Lathe(Builder &b, const Style &style, const Placement &at, const std::vector<ProfilePoint> &profile,
           int segments, double sx = 1.0, double sy = 1.0, const Deform &deform = nullptr) {
    // The profile needs at least two points, and neighbours must differ, because each normal is
    // divided by its segment's length. Points must run from low z to high z for the normals to
    // face outwards; two points at the same z make a flat disc.
    const size_t n = profile.size();
    // The outward normal of each profile segment in the (r, z) plane.
    std::vector<ProfilePoint> segmentNormal(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double dz = profile[i + 1].z - profile[i].z, dr = profile[i + 1].r - profile[i].r;
        const double length = std::hypot(dz, dr);
        // The segment's direction after a quarter turn. From {3, 1.0} to {5, 0.5} on the player's
        // hull, dz is 2 and dr is -0.5, which gives about 0.24 along z and 0.97 outwards: the
        // narrowing nose faces slightly forwards.
        segmentNormal[i] = {-dr / length, dz / length};  // {z part, r part}
    }
    auto localNormal = [&](const ProfilePoint &pn, double angle) {
        // Points are multiplied by sx and sy, so the normal of the ellipse is divided by them. At
        // 45 degrees with 1.2 and 0.8 it is about (0.59, 0.88), leaning towards the flatter side.
        // The length is not 1: Normal rescales it and Face needs only the sign.
        return P3{pn.r * std::cos(angle) / sx, pn.r * std::sin(angle) / sy, pn.z};
    };

    std::vector<std::vector<Corner>> rings(n);
    for (size_t i = 0; i < n; ++i) {
        // The vertex normal averages the normals of the segments meeting at the point.
        ProfilePoint pn = i == 0 ? segmentNormal[0] : i + 1 == n ? segmentNormal[n - 2]
                                                                 : ProfilePoint{segmentNormal[i - 1].z + segmentNormal[i].z,
                                                                                segmentNormal[i - 1].r + segmentNormal[i].r};
        // A ring of radius 0 would be a heap of equal points, so it becomes one vertex. The test
        // is exact, so a profile has to hold a true 0 at its ends.
        const bool pole = profile[i].r <= 0.0;
        const int count = pole ? 1 : segments;
        for (int j = 0; j < count; ++j) {
            const double angle = 2.0 * std::numbers::pi * j / segments;
            P3 local{profile[i].r * sx * std::cos(angle), profile[i].r * sy * std::sin(angle), profile[i].z};
            if (deform) {
                // Scales the whole vector from the part's origin, poles included, while the
                // normals stay those of the undeformed profile. The factor must stay positive, or
                // the surface would turn through the origin.
                const double scale = deform(Normalized(local));
                local = local * scale;
            }
            Corner c;
            c.vertex = b.Vertex(at.Point(local));
            if (style.Smooth())
                c.normal = b.Normal(at.Direction(pole ? P3{0, 0, pn.z < 0 ? -1.0 : 1.0} : localNormal(pn, angle)));
            rings[i].push_back(c);
        }
    }

    for (size_t i = 0; i + 1 < n; ++i) {
        // v advances evenly per profile point and not by distance, so closely set points get as
        // much texture as widely spaced ones.
        const double v0 = double(i) / (n - 1), v1 = double(i + 1) / (n - 1);
        for (int j = 0; j < segments; ++j) {
            const double u0 = double(j) / segments, u1 = double(j + 1) / segments;
            // Taken at the middle of the facet, so that one direction serves both of its
            // triangles.
            const P3 outward = at.Direction(localNormal(segmentNormal[i], 2.0 * std::numbers::pi * (j + 0.5) / segments));
            auto corner = [&](size_t ring, int k, double u, double v) {
                // After the last segment k wraps to the first vertex while u goes on to 1.0. With
                // u kept per vertex, the last facet would run the texture backwards to 0.
                Corner c = rings[ring][rings[ring].size() == 1 ? 0 : size_t(k % segments)];
                c.u = u;
                c.v = v;
                return c;
            };
            const Corner a = corner(i, j, u0, v0), bb = corner(i, j + 1, u1, v0);
            const Corner c = corner(i + 1, j + 1, u1, v1), d = corner(i + 1, j, u0, v1);
            // Each facet is cut along a to c. At a pole two of its corners are the same vertex, so
            // only the other triangle is made. A profile of n points between two poles gives 2 *
            // segments * (n - 2) triangles: 32 for the near rocket body, with 4 points and 8
            // segments.
            if (rings[i].size() > 1) b.Face(style, a, bb, c, outward);
            if (rings[i + 1].size() > 1) b.Face(style, a, c, d, outward);
        }
    }
}

// A box of half sizes h, flat faces.
void Box(Builder &b, const Style &style, const Placement &at, P3 h) {
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 is (+x, -y, +z).
    // Neighbours in a side's list differ in one bit, so the list goes round the side; the
    // direction does not matter because Face corrects it.
    uint16_t v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = b.Vertex(at.Point({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}));
    // Each side: its four corners in order around it, and its outward direction.
    const int sides[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    const P3 out[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const double u[4] = {0, 1, 1, 0}, w[4] = {0, 0, 1, 1};
    for (int s = 0; s < 6; ++s) {
        Corner c[4];
        // The normal index is left at 0 here and in Plate, so both need a style without SMOOTH;
        // Face then works out the flat normal itself.
        for (int k = 0; k < 4; ++k) c[k] = {v[sides[s][k]], 0, u[k], w[k]};
        const P3 outward = at.Direction(out[s]);
        b.Face(style, c[0], c[1], c[2], outward);
        b.Face(style, c[0], c[2], c[3], outward);
    }
}

// A flat polygon (a fan from its first point), usually two-sided: wings and fins.
void Plate(Builder &b, const Style &style, const std::vector<P3> &points) {
    // The points are in model space and must form a convex outline, with the first three not on
    // one line, since they give the normal for the whole fan. Their order decides which side is
    // the front.
    std::vector<Corner> corners;
    for (size_t i = 0; i < points.size(); ++i)
        corners.push_back({b.Vertex(points[i]), 0, 0.5 + 0.5 * std::cos(i * 2.0), 0.5 + 0.5 * std::sin(i * 2.0)});
    const P3 normal = Cross(points[1] - points[0], points[2] - points[0]);
    for (size_t i = 1; i + 1 < points.size(); ++i) b.Face(style, corners[0], corners[i], corners[i + 1], normal);
}

// Mirroring also reverses the sense in which the points go round, so a mirrored wing has its front
// on the other side; the wing styles carry TWO_SIDED.
P3 MirrorX(P3 p) { return {-p.x, p.y, p.z}; }

std::vector<P3> Mirrored(const std::vector<P3> &points) {
    std::vector<P3> out;
    for (const P3 &p : points) out.push_back(MirrorX(p));
    return out;
}

// Segment counts of the three levels of detail.
int Detail(int level, int near, int middle, int far) { return level == 0 ? near : level == 1 ? middle : far; }

std::string Texture(MaterialKind kind, int width) { return MaterialName(kind, width); }

constexpr uint8_t SMOOTH = render3d::FACE_SMOOTH;
constexpr uint8_t TEXTURED = render3d::FACE_TEXTURED;
constexpr uint8_t TWO_SIDED = render3d::FACE_TWO_SIDED;

Y3DModelData Player(int level) {
    Builder b;
    const Style hull{b.Material(0xFF8890A0, Texture(MaterialKind::Hull, 64)), SMOOTH | TEXTURED, 2.0, 2.0};
    Lathe(b, hull, At({}), {{-6, 0}, {-5.8, 0.9}, {-3, 1.3}, {0, 1.4}, {3, 1.0}, {5, 0.5}, {6.5, 0}},
          Detail(level, 16, 10, 6), 1.2, 0.8);
    // The far model drops the canopy and the engines. With y pointing down, the canopy's y of
    // -0.95 puts it on top of the hull.
    if (level < 2) {
        const Style glass{b.Material(0xFF3060A0), SMOOTH};
        Lathe(b, glass, At({0, -0.95, 1.0}), {{0, 0}, {0.3, 0.5}, {1.5, 0.6}, {2.8, 0}}, Detail(level, 10, 6, 6), 1.0, 0.8);
    }
    const Style wing{b.Material(0xFF606C78, Texture(MaterialKind::Panel, 64)), TEXTURED | TWO_SIDED};
    const std::vector<P3> left = {{-1.2, 0, -3}, {-6, 0.2, -4.5}, {-6, 0.2, -2.5}, {-1.2, 0, 1}};
    Plate(b, wing, left);
    Plate(b, wing, Mirrored(left));
    if (level < 2) {
        const Style engine{b.Material(0xFF404850, Texture(MaterialKind::Panel, 32)), TEXTURED};
        Box(b, engine, At({-1.0, 0.3, -5.5}), {0.4, 0.4, 0.8});
        Box(b, engine, At({1.0, 0.3, -5.5}), {0.4, 0.4, 0.8});
    }
    return b.Take();
}

Y3DModelData FighterA(int level) {
    Builder b;
    const Style body{b.Material(0xFF909090, Texture(MaterialKind::Hull, 32)), TEXTURED, 1.0, 2.0};
    Lathe(b, body, At({}), {{-5, 0}, {-4.8, 1.0}, {-1, 1.2}, {2, 0.8}, {5, 0}}, Detail(level, 8, 6, 4));
    const Style wing{b.Material(0xFFA02020), TWO_SIDED};
    const std::vector<P3> left = {{-0.8, 0, -4.5}, {-5, 0.3, -4.5}, {-0.8, 0, 1.5}};
    Plate(b, wing, left);
    Plate(b, wing, Mirrored(left));
    // The tail fin stands upright in the plane x = 0, rising from y -0.8 to -2.6; the far model
    // goes without it.
    if (level < 2) Plate(b, wing, {{0, -0.8, -4.6}, {0, -2.6, -4.8}, {0, -0.8, -1.5}});
    return b.Take();
}

Y3DModelData FighterB(int level) {
    Builder b;
    const Style pod{b.Material(0xFFB0A070, Texture(MaterialKind::Hull, 64)), SMOOTH | TEXTURED};
    std::vector<ProfilePoint> sphere;
    const int rings = Detail(level, 9, 6, 4);
    for (int i = 0; i <= rings; ++i) {
        const double a = std::numbers::pi * i / rings;
        sphere.push_back({-2.0 * std::cos(a), 2.0 * std::sin(a)});
    }
    // In doubles sin(pi) is about 1.2e-16 and not 0, so the ends are set by hand; otherwise Lathe
    // would miss the pole. The asteroid and the mine do the same.
    sphere.front().r = sphere.back().r = 0;
    Lathe(b, pod, At({}), sphere, Detail(level, 12, 8, 5));
    const Style side{b.Material(0xFF606870), 0};
    for (double x : {-4.0, 4.0})
        Lathe(b, side, At({x, 0, 0}), {{-3, 0}, {-2.8, 0.6}, {2, 0.6}, {3, 0}}, Detail(level, 8, 6, 4));
    const Style spar{b.Material(0xFF707880, Texture(MaterialKind::Panel, 32)), TEXTURED, 4.0, 1.0};
    // The half width of 4 carries the spar to the centre lines of the side pods, which hide its
    // ends.
    Box(b, spar, At({0, 0, 0}), {4, 0.2, 0.6});
    return b.Take();
}

Y3DModelData Capital(int level) {
    Builder b;
    const Style hull{b.Material(0xFF8088A0, Texture(MaterialKind::Hull, 256)), SMOOTH | TEXTURED, 8.0, 16.0};
    std::vector<ProfilePoint> profile;
    const int points = Detail(level, 24, 12, 6);
    for (int i = 0; i < points; ++i) {
        const double t = double(i) / (points - 1);  // rear to nose
        const double z = -100.0 + 200.0 * t;
        // A blunt spindle that tapers towards the nose. At t = 0.5 the formula gives 18 * 1 * 0.85
        // = 15.3 and the rib adds its full 2, so the radius is 17.3; the x scale of 1.6 widens
        // that to about 27.7.
        double r = 18.0 * std::pow(std::sin(std::numbers::pi * t), 0.6) * (1.0 - 0.3 * t);
        r += 2.0 * std::sin(t * 9.0 * std::numbers::pi) * (t > 0.1 && t < 0.85 ? 1.0 : 0.0);  // hull ribs
        profile.push_back({z, std::max(0.0, r)});
    }
    profile.front().r = 0;
    profile.back().r = 0;
    Lathe(b, hull, At({}), profile, Detail(level, 60, 20, 10), 1.6, 1.0);

    const Style deck{b.Material(0xFF707880, Texture(MaterialKind::Panel, 128)), TEXTURED, 2.0, 2.0};
    // The two upper boxes overlap by one unit: this one spans y -32 to -16 and the next -37 to
    // -31.
    Box(b, deck, At({0, -24, -40}), {8, 8, 14});
    Box(b, deck, At({0, -34, -44}), {5, 3, 6});
    if (level < 2) {
        Box(b, deck, At({0, 14, 30}), {10, 4, 20});  // hangar
        Box(b, deck, At({0, -21, 20}), {4, 3, 8});   // turret mount
    }
    const Style nozzle{b.Material(0xFF303438), SMOOTH};
    // The nozzles run from z -112 to -96, so they start inside the hull, whose rear tip is at
    // -100, and stick out behind it.
    for (double x : {-14.0, 0.0, 14.0})
        Lathe(b, nozzle, At({x, 0, 0}), {{-112, 0}, {-110, 5}, {-100, 6}, {-96, 0}}, Detail(level, 16, 8, 5));
    return b.Take();
}

Y3DModelData Turret(int level) {
    Builder b;
    const Style base{b.Material(0xFF687080, Texture(MaterialKind::Hull, 32)), TEXTURED};
    // Local z points up, towards negative y, so the profile's 1.8 lies at y = -1.8. The barrels
    // below start inside this base and leave it towards +z.
    Lathe(b, base, Along({0, 0, 0}, {0, -1, 0}), {{-0.5, 0}, {-0.5, 2.2}, {1.2, 2.0}, {1.8, 1.2}, {1.8, 0}},
          Detail(level, 10, 7, 5));
    const Style barrel{b.Material(0xFF404448), SMOOTH};
    for (double x : {-0.6, 0.6})
        Lathe(b, barrel, At({x, -1.2, 0.5}), {{0, 0}, {0, 0.25}, {5, 0.2}, {5, 0}}, Detail(level, 8, 6, 3));
    return b.Take();
}

// A lumpy sphere: the radius varies smoothly with direction.
Y3DModelData Asteroid(int level, double radius, uint32_t seed) {
    Builder b;
    const Style rock{b.Material(0xFF706050, Texture(MaterialKind::Rock, 128)), SMOOTH | TEXTURED, 3.0, 2.0};
    double phase[6];
    for (double &p : phase) {
        // A small generator of its own, wrapping at 32 bits, makes the same seed give the same
        // rock. Bits 16 to 30 become an angle from 0 to just under 2 pi: seed 11 steps to 4885154,
        // whose upper part is 74, or about 0.014.
        seed = seed * 214013u + 2531011u;
        p = ((seed >> 16) & 0x7FFF) / 32768.0 * 2.0 * std::numbers::pi;
    }
    const Deform lumps = [phase](P3 d) {
        // The amplitudes add up to 0.33, so the factor stays between 0.67 and 1.33 and is never
        // zero or negative. With a radius of 8 the surface lies between 5.36 and 10.64.
        return 1.0 + 0.12 * std::sin(3 * d.x + phase[0]) * std::cos(2 * d.y + phase[1]) +
               0.10 * std::sin(4 * d.z + phase[2]) + 0.06 * std::cos(5 * d.x + 3 * d.y + phase[3]) +
               0.05 * std::sin(6 * d.y + 2 * d.z + phase[4]);
    };
    std::vector<ProfilePoint> sphere;
    const int rings = Detail(level, 12, 7, 5);
    for (int i = 0; i <= rings; ++i) {
        const double a = std::numbers::pi * i / rings;
        sphere.push_back({-radius * std::cos(a), radius * std::sin(a)});
    }
    sphere.front().r = sphere.back().r = 0;
    Lathe(b, rock, At({}), sphere, Detail(level, 16, 10, 6), 1.0, 1.0, lumps);
    return b.Take();
}

// The levels have 180, 96 and 16 triangles; the spikes make up 60 of the first and 48 of the
// second.
Y3DModelData Mine(int level) {
    Builder b;
    const Style shell{b.Material(0xFF802020), 0};
    std::vector<ProfilePoint> sphere;
    const int rings = Detail(level, 7, 5, 3);
    for (int i = 0; i <= rings; ++i) {
        const double a = std::numbers::pi * i / rings;
        sphere.push_back({-1.2 * std::cos(a), 1.2 * std::sin(a)});
    }
    sphere.front().r = sphere.back().r = 0;
    Lathe(b, shell, At({}), sphere, Detail(level, 10, 6, 4));
    if (level < 2) {
        const Style spike{b.Material(0xFFC0C0C8), 0};
        const P3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // Each spike starts at 1.0, inside the shell's radius of 1.2, and ends in a point at 2.2.
        for (const P3 &axis : axes)
            Lathe(b, spike, Along({}, axis), {{1.0, 0}, {1.0, 0.3}, {2.2, 0}}, Detail(level, 5, 4, 3));
    }
    return b.Take();
}

Y3DModelData Rocket(int level) {
    Builder b;
    const Style body{b.Material(0xFFE0E0E0), SMOOTH};
    // Two points at z -1.5 close the tail with a flat disc, whose pole normal faces backwards.
    Lathe(b, body, At({}), {{-1.5, 0}, {-1.5, 0.18}, {1.0, 0.18}, {1.5, 0}}, Detail(level, 8, 6, 4));
    if (level < 2) {
        const Style fin{b.Material(0xFFC03010), TWO_SIDED};
        Plate(b, fin, {{0.18, 0, -1.5}, {0.6, 0, -1.6}, {0.18, 0, -0.8}});
        Plate(b, fin, {{-0.18, 0, -1.5}, {-0.6, 0, -1.6}, {-0.18, 0, -0.8}});
        Plate(b, fin, {{0, 0.18, -1.5}, {0, 0.6, -1.6}, {0, 0.18, -0.8}});
        Plate(b, fin, {{0, -0.18, -1.5}, {0, -0.6, -1.6}, {0, -0.18, -0.8}});
    }
    return b.Take();
}

Y3DModelData Pickup(int level) {
    Builder b;
    // Both branches get the same material, because Panel at 16 is also Material's default name;
    // only the near level sets the textured flag.
    const Style crystal = level == 0 ? Style{b.Material(0xFF20E060, Texture(MaterialKind::Panel, 16)), TEXTURED}
                                     : Style{b.Material(0xFF20E060), 0};
    Lathe(b, crystal, Along({}, {0, -1, 0}), {{-1.2, 0}, {0, 0.8}, {1.2, 0}}, Detail(level, 8, 6, 4));
    return b.Take();
}

}  // namespace

// GenerateModels writes just the kinds in this list, so a new one has to be added here as well as
// to the switches in ModelBaseName and GenerateModel.
const std::vector<ModelKind> &ModelKinds() {
    static const std::vector<ModelKind> kinds = {ModelKind::Player,    ModelKind::FighterA,  ModelKind::FighterB,
                                                 ModelKind::Capital,   ModelKind::Turret,    ModelKind::Asteroid1,
                                                 ModelKind::Asteroid2, ModelKind::Mine,      ModelKind::Rocket,
                                                 ModelKind::Pickup};
    return kinds;
}

std::string ModelBaseName(ModelKind kind) {
    switch (kind) {
        case ModelKind::Player: return "player";
        case ModelKind::FighterA: return "fighter_a";
        case ModelKind::FighterB: return "fighter_b";
        case ModelKind::Capital: return "capital";
        case ModelKind::Turret: return "turret";
        case ModelKind::Asteroid1: return "asteroid1";
        case ModelKind::Asteroid2: return "asteroid2";
        case ModelKind::Mine: return "mine";
        case ModelKind::Rocket: return "rocket";
        case ModelKind::Pickup: return "pickup";
    }
    return "model";
}

std::string ModelFileName(ModelKind kind, int level) {
    static const char *const suffix[3] = {"_near.y3d", "_mid.y3d", "_far.y3d"};
    // A level outside 0 to 2 is clamped to the nearest name, so the suffix table is not read out
    // of range.
    return ModelBaseName(kind) + suffix[level < 0 ? 0 : level > 2 ? 2 : level];
}

// The level should be 0, 1 or 2: Detail takes any other value as far, while the tests for extra
// parts ask only whether it is below 2.
Y3DModelData GenerateModel(ModelKind kind, int level) {
    switch (kind) {
        case ModelKind::Player: return Player(level);
        case ModelKind::FighterA: return FighterA(level);
        case ModelKind::FighterB: return FighterB(level);
        case ModelKind::Capital: return Capital(level);
        case ModelKind::Turret: return Turret(level);
        case ModelKind::Asteroid1: return Asteroid(level, 8.0, 11u);
        case ModelKind::Asteroid2: return Asteroid(level, 14.0, 29u);
        case ModelKind::Mine: return Mine(level);
        case ModelKind::Rocket: return Rocket(level);
        case ModelKind::Pickup: return Pickup(level);
    }
    return {};
}

bool GenerateModels(const std::filesystem::path &staging) {
    for (ModelKind kind : ModelKinds())
        for (int level = 0; level < 3; ++level) {
            const std::vector<uint8_t> file = WriteY3D(GenerateModel(kind, level));
            // An empty result counts as a failure. The first failure ends the run, and files
            // written before it are not removed here.
            if (file.empty()) return false;
            if (!WriteStagedFile(staging, "models/" + ModelFileName(kind, level), std::string(file.begin(), file.end())))
                return false;
        }
    return true;
}

}  // namespace tools
