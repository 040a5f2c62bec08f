/*
 * Generates the materials and models into a program folder, loads them through the renderer's own
 * caches and checks the loaded meshes. The fixture writes the files and sets up the caches, and
 * Load then fetches one model at one of three levels of detail. The tests walk over all kinds and
 * levels to check size limits, falling face counts, the variety of faces and the winding against
 * the stored normals. A last test needs no files and checks names and repeatability.
 */
#include "lib/modelgenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "support/filefixture.h"
#include "lib/materialgenerator.h"
#include "render3d/math/mathtables.h"
#include "render3d/assets/modelcache.h"

using namespace tools;
using render3d::Vec3;
using testing_files::ProgramFolderScope;

namespace {

struct D3 {
    double x, y, z;
};
// Vec3 holds fixed-point numbers in which 65536 is 1.0, so 98304 becomes 1.5. With doubles the
// products below cannot overflow.
D3 ToD3(const Vec3 &v) { return {v.x / 65536.0, v.y / 65536.0, v.z / 65536.0}; }
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The generated data set, loaded through the game's caches.
class GeneratedModels : public ::testing::Test {
protected:
    // The order counts: the math tables and both sets of files are ready before the material cache
    // is initialised, and models are loaded only later, through Load.
    void SetUp() override {
        render3d::InitMathTables();
        ASSERT_TRUE(GenerateMaterials(folder.Root()));
        ASSERT_TRUE(GenerateModels(folder.Root()));
        materials.Init();
    }
    // A model that does not load gives a negative slot. That is recorded as a failure, and the
    // caller gets an empty mesh, so its loops over faces do nothing instead of using a bad
    // pointer.
    const render3d::Y3DMesh &Load(ModelKind kind, int level) {
        const int slot = models.Load(ModelFileName(kind, level));
        EXPECT_GE(slot, 0) << ModelFileName(kind, level);
        static const render3d::Y3DMesh empty;
        return slot >= 0 ? *models.Get(slot) : empty;
    }
    ProgramFolderScope folder;
    render3d::MaterialCache materials;
    // Built from the material cache, so it has to be declared after it: members are constructed in
    // the order of their declaration.
    render3d::ModelCache models{materials};
};

}  // namespace

TEST_F(GeneratedModels, EveryModelLoadsWithFallingDetail) {
    for (ModelKind kind : ModelKinds()) {
        int faces[3];
        for (int level = 0; level < 3; ++level) {
            const render3d::Y3DMesh &mesh = Load(kind, level);
            faces[level] = mesh.FaceCount();
            EXPECT_GT(mesh.radius, 0);
            EXPECT_LE(mesh.VertexCount(), render3d::MAX_MODEL_VERTICES);
            EXPECT_LE(mesh.NormalCount(), render3d::MAX_MODEL_NORMALS);
            for (const render3d::Y3DFace &f : mesh.faces)
                // Every material entry names a real file: no face lost its material.
                ASSERT_NE(materials.Get(f.material), nullptr) << ModelFileName(kind, level);
        }
        // Strictly falling: two levels with equal face counts fail as well.
        EXPECT_GT(faces[0], faces[1]) << ModelBaseName(kind);
        EXPECT_GT(faces[1], faces[2]) << ModelBaseName(kind);
    }
    // A lower bound, so that the set keeps a model that puts the vertex limit to the test.
    EXPECT_GE(Load(ModelKind::Capital, 0).VertexCount(), 1400);  // near the renderer's limit
}

TEST_F(GeneratedModels, TheSetUsesEveryKindOfFace) {
    // The conditional below selects the counter to raise, so each face counts once as smooth or
    // flat and once as textured or untextured.
    int smooth = 0, flat = 0, textured = 0, untextured = 0, twoSided = 0;
    std::set<int> widths;
    for (ModelKind kind : ModelKinds())
        for (int level = 0; level < 3; ++level)
            for (const render3d::Y3DFace &f : Load(kind, level).faces) {
                (f.flags & render3d::FACE_SMOOTH ? smooth : flat)++;
                (f.flags & render3d::FACE_TEXTURED ? textured : untextured)++;
                if (f.flags & render3d::FACE_TWO_SIDED) ++twoSided;
                if (f.flags & render3d::FACE_TEXTURED) widths.insert(materials.Get(f.material)->width);
            }
    EXPECT_GT(smooth, 0);
    EXPECT_GT(flat, 0);
    EXPECT_GT(textured, 0);
    EXPECT_GT(untextured, 0);
    EXPECT_GT(twoSided, 0);
    // The sets have to be equal, so an additional width fails just like a missing one.
    EXPECT_EQ(widths, (std::set<int>{16, 32, 64, 128, 256}));
}

// For A (0,0,0), B (1,0,0), C (0,1,0) the cross product is (0,0,1), which agrees with a normal of
// positive z. With B and C exchanged it is (0,0,-1), and the check fails. A face without area
// gives 0 and fails too.
TEST_F(GeneratedModels, FrontFacesWindCounterClockwiseFromOutside) {
    for (ModelKind kind : ModelKinds())
        for (int level = 0; level < 3; ++level) {
            const render3d::Y3DMesh &mesh = Load(kind, level);
            for (const render3d::Y3DFace &f : mesh.faces) {
                // Seen from both sides, such a face has no single front to compare.
                if (f.flags & render3d::FACE_TWO_SIDED) continue;
                const D3 a = ToD3(mesh.vertices[f.vertex[0]]), b = ToD3(mesh.vertices[f.vertex[1]]),
                         c = ToD3(mesh.vertices[f.vertex[2]]);
                // (B - A) x (C - A) is the front: it must agree with the stored normals.
                const D3 front = Cross(Sub(b, a), Sub(c, a));
                // A smooth face has a normal for each corner, a flat one uses only the first.
                const int used = (f.flags & render3d::FACE_SMOOTH) ? 3 : 1;
                for (int k = 0; k < used; ++k)
                    ASSERT_GT(Dot(front, ToD3(mesh.normals[f.normal[k]])), 0.0) << ModelFileName(kind, level);
            }
        }
    // The rocks and the mine's shell surround their origin: every front looks away from it.
    for (ModelKind kind : {ModelKind::Asteroid1, ModelKind::Asteroid2})
        for (int level = 0; level < 3; ++level) {
            const render3d::Y3DMesh &mesh = Load(kind, level);
            for (const render3d::Y3DFace &f : mesh.faces) {
                const D3 a = ToD3(mesh.vertices[f.vertex[0]]), b = ToD3(mesh.vertices[f.vertex[1]]),
                         c = ToD3(mesh.vertices[f.vertex[2]]);
                // With the origin inside the body, the face's centre also serves as the direction
                // outwards, so this check does not rely on the stored normals.
                const D3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
                ASSERT_GT(Dot(Cross(Sub(b, a), Sub(c, a)), centre), 0.0) << ModelFileName(kind, level);
            }
        }
}

TEST(ModelGenerator, NamesAndRepeatability) {
    EXPECT_EQ(ModelFileName(ModelKind::FighterA, 0), "fighter_a_near.y3d");
    EXPECT_EQ(ModelFileName(ModelKind::Capital, 1), "capital_mid.y3d");
    EXPECT_EQ(ModelFileName(ModelKind::Pickup, 2), "pickup_far.y3d");
    // Compares the written bytes, so the second call must not depend on anything the first one
    // left behind.
    EXPECT_EQ(WriteY3D(GenerateModel(ModelKind::Asteroid2, 0)), WriteY3D(GenerateModel(ModelKind::Asteroid2, 0)));
}
