#pragma once
// Game objects for collision and laser-shot tests: spheres of a given radius, and boxes whose
// collision model (with its planes) sits in the program's model cache, at whole-unit places.

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "objects/kxobject.h"
#include "render3d/assets/materialcache.h"
#include "render3d/assets/modelcache.h"
#include "render3d/collision/collisionplanes.h"
#include "render3d/math/vec3.h"
#include "support/filefixture.h"
#include "support/render3d_fixtures.h"

namespace testsupport {

constexpr render3d::Fixed Fx(double v) { return static_cast<render3d::Fixed>(v * 65536.0); }

inline render3d::Vec64 At(double x, double y, double z) {
    return {static_cast<int64_t>(x * 65536.0), static_cast<int64_t>(y * 65536.0), static_cast<int64_t>(z * 65536.0)};
}

// Alive for a while (a Hull of 100 when it has none), so the scene's update keeps it.
inline void KeepAlive(world::KXObject &o) {
    if (o.Hull <= 0) o.Hull = o.MaxHull = 100;
}

// An object tested as a sphere of the given radius (render mode 1), colliding.
inline void MakeSphere(world::KXObject &o, double radius, const render3d::Vec64 &at) {
    KeepAlive(o);
    o.renderMode = 1;
    o.radius = Fx(radius);
    o.position = at;
    o.IsCollide = 1;
}

// A box of half sizes hx, hy, hz around the origin, as the cache's model of a slot: loads a
// one-face model file written into the program folder under name, then replaces its
// contents. Returns the slot (-1 when the file did not load).
inline int InstallBoxModel(const testing_files::ProgramFolderScope &folder, const std::string &name, double hx,
                           double hy, double hz) {
    render3d::InitMaterialCache();
    render3d_fixtures::Y3DBytes file;
    file.Head().Coor({{0, 0, 0}, {40, 0, 0}, {0, 40, 0}}).Norm({{0, 0, 65536}});
    file.Tmap({{0xFF00FF00, "none.bmp"}}).Y3pf({render3d_fixtures::Y3DBytes::Face{}});
    folder.Write("models/" + name, std::string(file.bytes.begin(), file.bytes.end()));
    const int slot = render3d::LoadModel(name);
    render3d::Y3DMesh *m = render3d::GetModel(slot);
    if (!m) return -1;
    m->vertices.clear();
    m->faces.clear();
    m->collisionPlanes.clear();
    for (int i = 0; i < 8; ++i)
        m->vertices.push_back({Fx(i & 1 ? hx : -hx), Fx(i & 2 ? hy : -hy), Fx(i & 4 ? hz : -hz)});
    const uint16_t quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto &q : quads) {
        const std::array<std::array<uint16_t, 3>, 2> tris = {{{q[0], q[1], q[2]}, {q[0], q[2], q[3]}}};
        for (const auto &tri : tris) {
            render3d::Y3DFace f;
            f.vertex[0] = tri[0];
            f.vertex[1] = tri[1];
            f.vertex[2] = tri[2];
            m->faces.push_back(f);
        }
    }
    m->boxMin = {Fx(-hx), Fx(-hy), Fx(-hz)};
    m->boxMax = {Fx(hx), Fx(hy), Fx(hz)};
    m->radius = render3d::VecLength(render3d::Vec3{Fx(2 * hx), Fx(2 * hy), Fx(2 * hz)}) / 2;
    render3d::BuildCollisionPlanes(*m);
    return slot;
}

// An object drawn from faces (render mode 0) with the slot as its near and collision model.
inline void MakeModelObject(world::KXObject &o, int slot, const render3d::Vec64 &at) {
    KeepAlive(o);
    o.renderMode = 0;
    o.modelSlot[0] = slot;
    o.collisionLod = 0;
    const render3d::Y3DMesh *m = render3d::GetModel(slot);
    o.radius = m ? m->radius : 0;
    o.MaxFaceSize = INT32_MAX;
    o.position = at;
    o.IsCollide = 1;
}

}  // namespace testsupport
