/*
 * Writes a five-vertex model and its material with the tools' writers, loads them through the
 * game's ModelCache and MaterialCache, and compares the mesh with the source. Sample supplies the
 * valid model for both tests. The second test changes one thing in a fresh copy each time and
 * expects WriteY3D to return nothing.
 */
#include "lib/y3dwriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lib/materialwriter.h"
#include "support/filefixture.h"
#include "render3d/math/mathtables.h"
#include "render3d/assets/modelcache.h"

using namespace tools;
using render3d::Vec3;
using testing_files::ProgramFolderScope;

namespace {

constexpr int32_t ONE = 65536;

std::string AsString(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

// Every texel is index 1, so palette entry 1 alone decides the colour: 0xFF8000 becomes 31, 32, 0
// in RGB565, the 0xFC00 expected at the end of the first test.
MaterialPicture Plain(int size) {
    MaterialPicture p;
    p.width = p.height = size;
    p.palette[1] = 0xFF8000;
    p.texels.assign(static_cast<size_t>(size) * size, 1);
    return p;
}

// A textured square (two smooth faces) beside a flat two-sided triangle.
Y3DModelData Sample() {
    Y3DModelData m;
    // The last z is 98311, not a round fraction, so lost low bits would show in the exact
    // comparison.
    m.vertices = {{-ONE, -ONE, 0}, {ONE, -ONE, 0}, {ONE, ONE, 0}, {-ONE, ONE, 0}, {0, 0, 3 * ONE / 2 + 7}};
    m.normals = {{0, 0, -ONE}, {0, -ONE, 0}, {ONE, 0, 0}};
    m.materials = {{0xFF123456, "hull\\plate64.bmp"}, {0xFFFF0000, "untextured"}};
    Y3DFaceEntry a{render3d::FACE_SMOOTH | render3d::FACE_TEXTURED, 0, {0, 1, 2}, {0, 0, 1},
                   {{0, 0}, {256, 0}, {256, 256}}};
    Y3DFaceEntry b{render3d::FACE_SMOOTH | render3d::FACE_TEXTURED, 0, {0, 2, 3}, {0, 1, 0},
                   {{0, 0}, {256, 256}, {0, 256}}};
    Y3DFaceEntry c{render3d::FACE_TWO_SIDED, 1, {0, 1, 4}, {2, 0, 0}, {}};
    m.faces = {a, b, c};
    return m;
}

}  // namespace

TEST(Y3DWriter, ModelsReadBackThroughTheGamesCache) {
    ProgramFolderScope folder;
    render3d::InitMathTables();
    folder.Write("materials/hull/plate64.bmp", AsString(WriteMaterial(Plain(64))));
    folder.Write("models/sample.y3d", AsString(WriteY3D(Sample())));
    render3d::MaterialCache materials;
    materials.Init();
    render3d::ModelCache models(materials);
    const int slot = models.Load("sample.y3d");
    ASSERT_GE(slot, 0);
    const render3d::Y3DMesh &mesh = *models.Get(slot);
    const Y3DModelData source = Sample();
    EXPECT_EQ(mesh.vertices, source.vertices);  // stored times ten, read back exactly
    EXPECT_EQ(mesh.normals, source.normals);
    ASSERT_EQ(mesh.FaceCount(), 3);
    EXPECT_EQ(mesh.boxMin, (Vec3{-ONE, -ONE, 0}));
    EXPECT_EQ(mesh.boxMax, (Vec3{ONE, ONE, 3 * ONE / 2 + 7}));
    // Half the diagonal of the 2 by 2 by 1.5 box, about 1.6 units; 64 allows a thousandth of a
    // unit of rounding.
    EXPECT_NEAR(mesh.radius, ONE * std::sqrt(4.0 + 4.0 + 2.25) / 2, 64);

    const int plate = materials.Find("hull\\plate64.bmp");
    ASSERT_GE(plate, 0);
    const render3d::Y3DFace &a = mesh.faces[0];
    EXPECT_EQ(a.material, plate);
    EXPECT_EQ(a.flags, render3d::FACE_SMOOTH | render3d::FACE_TEXTURED);
    EXPECT_EQ(a.normal[2], 1);
    // 0x12, 0x34 and 0x56 shrink to 2, 13 and 10, and 2 << 11 | 13 << 5 | 10 is 0x11AA.
    EXPECT_EQ(a.color, 0x11AA);  // 0x123456 in RGB565
    EXPECT_EQ(a.uv[1].u, 64u);   // 256ths of the width: 256 is the 64th texel
    EXPECT_EQ(a.uv[2].v, 64u);
    const render3d::Y3DFace &c = mesh.faces[2];
    EXPECT_EQ(c.flags, render3d::FACE_TWO_SIDED);
    EXPECT_EQ(c.material, -1);  // "untextured" names no file
    EXPECT_EQ(c.color, 0xF800);
    EXPECT_EQ(c.normal[0], 2);
    EXPECT_EQ(materials.Get(plate)->rgb565Palette[1], 0xFC00);
}

TEST(Y3DWriter, RefusesModelsTheReaderWouldRefuse) {
    // The untouched sample must pass, or the refusals below would prove nothing.
    EXPECT_FALSE(WriteY3D(Sample()).empty());
    Y3DModelData m = Sample();
    // Five vertices make 4 the last valid index; the normal and material cases below are likewise
    // one past the end.
    m.faces[0].vertex[1] = 5;
    EXPECT_TRUE(WriteY3D(m).empty());
    m = Sample();
    m.faces[0].normal[2] = 3;
    EXPECT_TRUE(WriteY3D(m).empty());
    m = Sample();
    m.faces[2].material = 2;
    EXPECT_TRUE(WriteY3D(m).empty());
    m = Sample();
    m.materials[0].name = std::string(21, 'a');
    EXPECT_TRUE(WriteY3D(m).empty());
    m = Sample();
    // 214748365 times ten is 2147483650, three above INT32_MAX.
    m.vertices[0].x = INT32_MAX / 10 + 1;
    EXPECT_TRUE(WriteY3D(m).empty());
    m = Sample();
    // Growing the list leaves every face index valid, so only the count can cause the refusal.
    m.vertices.resize(1501);
    EXPECT_TRUE(WriteY3D(m).empty());
}
