/*
 * Checks how ParseModel walks the tagged chunks of a model file and builds a mesh from them, and
 * which files it refuses. The tests assemble files in memory with chained Y3DBytes calls, parse
 * them against a real material cache and compare the mesh's vertices, faces, box and radius.
 * Loading a model also loads the materials it names, so the fixture first writes the bitmaps,
 * fills the math tables and starts the material cache. A refused file gives a null mesh; read from
 * disk it gives -1 and one debug line with the reason.
 */
#include "render3d/assets/modelfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render3d/assets/materialfile.h"
#include "support/debuglines.h"
#include "support/filefixture.h"
#include "render3d/math/mathtables.h"
#include "support/render3d_fixtures.h"

using namespace render3d;
using namespace render3d_fixtures;
using testing_files::ProgramFolderScope;

namespace {

constexpr int32_t ONE = 65536;
constexpr int32_t STORED_ONE = 10 * ONE;  // 1.0 as the file stores it
// The box starts inside out, with its minimum at +30000 and its maximum at -30000, so that the
// first vertex replaces both.
constexpr Fixed BOX_START = 30000 * ONE;

using Face = Y3DBytes::Face;

// A unit right triangle in the z = 0 plane with one normal and one untextured material.
Y3DBytes Triangle() {
    Y3DBytes b;
    // Coordinates are written ten times too large because the reader divides them; normals are
    // written as they are, since they are not divided.
    b.Head()
        .Coor({{0, 0, 0}, {STORED_ONE, 0, 0}, {0, STORED_ONE, 0}})
        .Norm({{0, 0, -ONE}})
        .Tmap({{0x12FF8040, ""}})
        .Y3pf({Face{}});
    return b;
}

// Gives each test two real bitmaps of different widths and a material cache of its own. The bitmap
// bytes are kept as members so that a test can write them again under another name.
class ModelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        folder.Write("materials/grid64x32.bmp", std::string(grid64.begin(), grid64.end()));
        folder.Write("materials/grid32.bmp", std::string(grid32.begin(), grid32.end()));
        materials.Init();
    }
    // Materials named by the model end up in the fixture's cache, where a test can look up the
    // expected index with Find.
    std::unique_ptr<Y3DMesh> Parse(const Y3DBytes &b, std::string_view name = "model") {
        return ParseModel({b.bytes.data(), b.bytes.size()}, name, materials);
    }

    const Bytes grid64 = ReadFixture("grid64x32.bmp");
    const Bytes grid32 = ReadFixture("grid32.bmp");
    ProgramFolderScope folder;
    MaterialCache materials;
};

}  // namespace

TEST_F(ModelFileTest, ReadsEveryChunkOfAModel) {
    const auto mesh = Parse(Triangle(), "triangle");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "triangle");
    ASSERT_EQ(mesh->VertexCount(), 3);
    EXPECT_EQ(mesh->vertices[1], (Vec3{ONE, 0, 0}));
    ASSERT_EQ(mesh->NormalCount(), 1);
    EXPECT_EQ(mesh->normals[0], (Vec3{0, 0, -ONE}));
    ASSERT_EQ(mesh->FaceCount(), 1);
    const Y3DFace &f = mesh->faces[0];
    EXPECT_EQ(f.vertex[2], 2);
    EXPECT_EQ(f.flags, 0);
    EXPECT_EQ(f.material, -1);   // an empty name loads no material
    // The top byte 0x12 plays no part. The rest is cut to 5, 6 and 5 bits: 31 << 11 | 32 << 5 | 8
    // = 0xFC08.
    EXPECT_EQ(f.color, 0xFC08);  // 0x__FF8040: red 0xFF, green 0x80, blue 0x40
    EXPECT_EQ(mesh->boxMin, (Vec3{0, 0, 0}));
    EXPECT_EQ(mesh->boxMax, (Vec3{ONE, ONE, 0}));
    // Half the diagonal of a 1 x 1 x 0 box, from the table root.
    EXPECT_NEAR(mesh->radius, ONE * std::sqrt(2.0) / 2, 64);
    EXPECT_TRUE(mesh->collisionPlanes.empty());
}

TEST_F(ModelFileTest, CoordinatesAreDividedByTenTowardZero) {
    Y3DBytes b;
    // A COOR chunk alone makes a valid model; not even HEAD is required.
    b.Coor({{100, -25, 7}});
    const auto mesh = Parse(b);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices[0], (Vec3{10, -2, 0}));
}

TEST_F(ModelFileTest, ChunkOrderAndUnknownWords) {
    const auto reference = Parse(Triangle());
    ASSERT_TRUE(reference);

    Y3DBytes normalsFirst;
    // Here the normals come even before HEAD. The one order that matters is checked further down:
    // faces need the material table before them.
    normalsFirst.Norm({{0, 0, -ONE}}).Head().Coor({{0, 0, 0}, {STORED_ONE, 0, 0}, {0, STORED_ONE, 0}});
    normalsFirst.Tmap({{0x12FF8040, ""}}).Y3pf({Face{}});
    const auto a = Parse(normalsFirst);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->vertices, reference->vertices);
    EXPECT_EQ(a->normals, reference->normals);
    EXPECT_EQ(a->radius, reference->radius);

    // An unknown chunk between known ones is passed over word by word.
    Y3DBytes unknown;
    // The 8 after the tag is not used to jump ahead. The unknown bytes make up whole words, so the
    // walk still meets COOR at the start of a word.
    unknown.Head().Raw("XTRA").Word(8).Word(1).Word(2).Coor({{0, 0, 0}, {STORED_ONE, 0, 0}, {0, STORED_ONE, 0}});
    // JUNK has no length word at all, and the two bytes at the end are too few for another tag.
    unknown.Raw("JUNK").Norm({{0, 0, -ONE}}).Tmap({{0x12FF8040, ""}}).Y3pf({Face{}}).Raw("ab");
    const auto b = Parse(unknown);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->vertices, reference->vertices);
    EXPECT_EQ(b->FaceCount(), 1);

    // A word inside it that equals a known tag is taken as that chunk.
    Y3DBytes hidden;
    // Read as a HEAD chunk with one skipped word and version 6, which is refused because the
    // version must be 7.
    hidden.Head().Raw("XTRA").Word(12).Raw("HEAD").Word(0).Word(6);
    EXPECT_FALSE(Parse(hidden));
}

TEST_F(ModelFileTest, TextureCoordinatesFollowTheMaterialWidth) {
    Y3DBytes b;
    // In order: flags, material index, three vertices, three normals, then a u and v pair for each
    // corner. Flag 2 asks for a texture.
    Face wide{2, 0, {0, 1, 2}, {0, 0, 0}, {0x4000, 0x0100, 0xFFFF, 0, 0x40, 0x3F}};
    Face narrow = wide;
    narrow.material = 1;
    Face missing = wide;
    missing.material = 2;
    // Flags 1 and 4 are smooth and two-sided. Without flag 2 the face is drawn in its table
    // colour, although material 0 has a bitmap.
    Face smooth{1 | 4, 0, {2, 1, 0}, {0, 1, 1}, {}};
    b.Head().Coor({{0, 0, 0}, {STORED_ONE, 0, 0}, {0, STORED_ONE, 0}}).Norm({{0, 0, -ONE}, {0, 0, ONE}});
    // The third bitmap is never written to the folder, so its load fails while the model itself
    // still loads.
    b.Tmap({{0xFF0000FF, "grid64x32.bmp"}, {0xFF00FF00, "grid32.bmp"}, {0xFFFF0000, "nowhere.bmp"}});
    b.Y3pf({wide, narrow, missing, smooth});
    const auto mesh = Parse(b);
    ASSERT_TRUE(mesh);
    const Y3DFace &w = mesh->faces[0];
    EXPECT_EQ(w.material, materials.Find("grid64x32.bmp"));
    EXPECT_EQ(w.flags, FACE_TEXTURED);
    // 64 texels wide: value >> 2. 0x4000 becomes 0x1000.
    EXPECT_EQ(w.uv[0].u, 0x1000u);
    // 0x0100 >> 2 = 0x40; the shift is 8 less the log2 of the width, so 6 gives 2 and the 32-wide
    // texture, with 5, gives 3.
    EXPECT_EQ(w.uv[0].v, 0x40u);
    EXPECT_EQ(w.uv[1].u, 0x3FFFu);
    EXPECT_EQ(w.uv[2].v, 0x0Fu);
    const Y3DFace &n = mesh->faces[1];
    EXPECT_EQ(n.material, materials.Find("grid32.bmp"));
    EXPECT_EQ(n.uv[0].u, 0x0800u);  // 32 wide: value >> 3
    // The material did not load: drawn untextured in the table colour.
    const Y3DFace &m = mesh->faces[2];
    EXPECT_EQ(m.material, -1);
    // The textured flag is dropped along with the material, so that nothing later tries to use
    // index -1.
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.color, 0xF800);
    EXPECT_EQ(m.uv[0].u, 0u);
    const Y3DFace &s = mesh->faces[3];
    EXPECT_EQ(s.flags, FACE_SMOOTH | FACE_TWO_SIDED);
    // A smooth face keeps the normals of all three corners.
    EXPECT_EQ(s.normal[1], 1);
    EXPECT_EQ(s.vertex[0], 2);
    EXPECT_EQ(s.color, 0x001F);
}

TEST_F(ModelFileTest, ModelWithoutCoordinatesKeepsTheStartingBox) {
    Y3DBytes b;
    b.Head().Norm({{ONE, 0, 0}});
    const auto mesh = Parse(b);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 0);
    EXPECT_EQ(mesh->boxMin, (Vec3{BOX_START, BOX_START, BOX_START}));
    EXPECT_EQ(mesh->boxMax, (Vec3{-BOX_START, -BOX_START, -BOX_START}));
    // Half the diagonal of that (inverted) box is 51961.5, beyond any Fixed: the largest one.
    EXPECT_EQ(mesh->radius, INT32_MAX);
}

TEST_F(ModelFileTest, RadiusOfLargeModelsDoesNotOverflow) {
    // The largest case still fits the file: 3000 * 655360 is 1966080000, just below the 32-bit
    // limit. Its edge of 6000 squared is 36000000, far beyond the 32767 a 16.16 number can hold.
    for (int32_t half : {1, 10, 200, 1000, 3000}) {
        Y3DBytes b;
        b.Coor({{-half * STORED_ONE, -half * STORED_ONE, -half * STORED_ONE / 2},
                {half * STORED_ONE, half * STORED_ONE, half * STORED_ONE / 2}});
        const auto mesh = Parse(b);
        ASSERT_TRUE(mesh);
        const double expected = half * std::sqrt(1.0 + 1.0 + 0.25);
        // The tolerance is 0.2 percent of the radius, for example 9 at the expected 4500.
        EXPECT_NEAR(mesh->radius / 65536.0, expected, expected / 500) << half;
    }
}

TEST_F(ModelFileTest, NamesAndTrailingBytes) {
    Y3DBytes b = Triangle();
    b.Raw("xyz");  // fewer than 4 bytes left: the walk ends
    const auto mesh = Parse(b, "a_model_name_longer_than_23_characters");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "a_model_name_longer_tha");
    EXPECT_EQ(mesh->name.size(), MODEL_NAME_LENGTH);
    // A twenty-character material name fills its field without a terminator.
    Y3DBytes full;
    full.Coor({{0, 0, 0}, {STORED_ONE, 0, 0}, {0, STORED_ONE, 0}}).Norm({{0, 0, ONE}});
    full.Tmap({{0xFFFFFFFF, "abcdefghijklmnop.bmp"}}).Y3pf({Face{2, 0}});
    // The bitmap only has to be there before Parse, which is when the material gets loaded.
    folder.Write("materials/abcdefghijklmnop.bmp", std::string(grid32.begin(), grid32.end()));
    const auto textured = Parse(full);
    ASSERT_TRUE(textured);
    EXPECT_EQ(textured->faces[0].material, materials.Find("abcdefghijklmnop.bmp"));
    EXPECT_EQ(textured->faces[0].flags, FACE_TEXTURED);
}

TEST_F(ModelFileTest, RefusesDamagedFiles) {
    const std::vector<std::array<int32_t, 3>> three = {{0, 0, 0}, {STORED_ONE, 0, 0}, {0, STORED_ONE, 0}};
    const std::vector<std::array<int32_t, 3>> many(1501, {0, 0, 0});
    // Builds a model with three vertices, two normals and two materials, so valid indices end at
    // 2, 1 and 1. Each bad face below goes one past one of these limits and is otherwise valid.
    auto model = [&](const std::vector<Face> &faces) {
        Y3DBytes b;
        b.Head().Coor(three).Norm({{0, 0, ONE}, {0, ONE, 0}}).Tmap({{0, ""}, {0, ""}}).Y3pf(faces);
        return b;
    };
    Face badVertex;
    badVertex.vertex[1] = 3;
    Face badNormal;
    badNormal.normal[0] = 2;
    // Only the third normal is out of range; it counts because flag 1 makes the face smooth, so
    // all three are read.
    Face badSmoothNormal{1, 0, {0, 1, 2}, {0, 1, 2}, {}};
    Face badMaterial;
    badMaterial.material = 2;

    struct Case { const char *what; Bytes file; };
    std::vector<Case> cases;
    // Copies the bytes, because the builders passed in are mostly temporaries that end with the
    // statement.
    auto add = [&](const char *what, const Y3DBytes &b) { cases.push_back({what, b.bytes}); };
    cases.push_back({"empty", {}});
    cases.push_back({"short magic", {'Y', '3', 'D'}});
    Bytes magic = Triangle().bytes;
    magic[3] = 'X';
    cases.push_back({"wrong magic", magic});
    add("version 6", Y3DBytes().Head(6));
    add("1501 vertices", Y3DBytes().Coor(many));
    add("1501 normals", Y3DBytes().Norm(many));
    add("101 materials", Y3DBytes().Tmap(std::vector<std::pair<uint32_t, std::string>>(101)));
    add("face vertex out of range", model({badVertex}));
    add("face normal out of range", model({badNormal}));
    add("smooth face normal out of range", model({badSmoothNormal}));
    add("face material index out of range", model({badMaterial}));
    // Material index 0 is valid only once the table has been read; here the table comes too late.
    add("faces before the material table", Y3DBytes().Coor(three).Norm({{0, 0, ONE}}).Y3pf({Face{}}).Tmap({{0, ""}}));
    // Two bytes follow the tag, where the skipped word needs four.
    add("tag without its skipped word", Y3DBytes().Raw("HEAD").Half(0));
    add("HEAD without its version", Y3DBytes().Chunk("HEAD"));
    // Counts that run past the end of the file.
    add("vertex count past the end", Y3DBytes().Chunk("COOR").Word(2).Word(0).Word(1).Word(2).Word(3));
    // One normal takes three words and only two follow.
    add("normal count past the end", Y3DBytes().Chunk("NORM").Word(1).Word(1).Word(2));
    add("material count past the end", Y3DBytes().Chunk("TMAP").Word(1).Word(0));
    // As a signed number this count is -1, which a plain check of count times size against the
    // bytes left would let through.
    add("face count past the end", Y3DBytes().Tmap({{0, ""}}).Chunk("Y3PF").Word(0xFFFFFFFF).Word(0).Word(0));
    Y3DBytes cut = model({Face{3, 0, {0, 1, 2}, {0, 1, 1}, {1, 2, 3, 4, 5, 6}}});
    // The face's indices are all in range, so the missing last byte is the only damage.
    cut.bytes.resize(cut.bytes.size() - 1);
    cases.push_back({"last face cut short", cut.bytes});

    for (const Case &c : cases)
        EXPECT_FALSE(ParseModel({c.file.data(), c.file.size()}, "bad", materials)) << c.what;

    // The normals of B and C of a flat face are not read, so not checked.
    Face flat;
    // With the smooth flag clear only normal 0 is used, so 99 does no harm.
    flat.normal[1] = 99;
    EXPECT_TRUE(Parse(model({flat})));
}

// A refused model or material names the file and the reason in one debug line; the load
// gives -1 and leaves the slot as it was.
TEST_F(ModelFileTest, RefusedFilesSayWhy) {
    Bytes magic = Triangle().bytes;
    magic[3] = 'X';
    const Bytes version = Y3DBytes().Head(6).bytes;
    Face badVertex;
    badVertex.vertex[1] = 3;
    Y3DBytes faces;
    faces.Head().Coor({{0, 0, 0}, {STORED_ONE, 0, 0}, {0, STORED_ONE, 0}}).Norm({{0, 0, ONE}}).Tmap({{0, ""}}).Y3pf(
        {badVertex});
    folder.Write("models/magic.y3d", std::string(magic.begin(), magic.end()));
    folder.Write("models/version.y3d", std::string(version.begin(), version.end()));
    folder.Write("models/faces.y3d", std::string(faces.bytes.begin(), faces.bytes.end()));
    folder.Write("materials/tiny.bmp", "BM");

    // Starts collecting before the first read, since the expected list must match every line in
    // order.
    testsupport::DebugLines debug;
    std::unique_ptr<Y3DMesh> mesh;
    // The same pointer goes through all three calls and must still be null afterwards.
    for (const char *name : {"magic.y3d", "version.y3d", "faces.y3d"}) EXPECT_EQ(ReadModelFile(name, mesh, materials), -1);
    EXPECT_EQ(mesh, nullptr);
    std::unique_ptr<PalettedTexture> texture;
    EXPECT_EQ(ReadMaterialFile("tiny.bmp", texture), -1);
    EXPECT_EQ(debug.lines, (std::vector<std::string>{
                               "Refused models\\magic.y3d: no \"Y3DM\" signature\n",
                               "Refused models\\version.y3d: a HEAD chunk of another version than 7\n",
                               "Refused models\\faces.y3d: a face names a vertex or normal the model lacks\n",
                               "Refused materials\\tiny.bmp: too short for the BMP headers and a 256-colour palette\n",
                           }));
}
