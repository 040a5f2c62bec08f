/*
 * Checks that the model cache gives each model name one slot, grows in blocks of sixteen, survives
 * failed loads and reads files again after being freed. The fixture writes a small model and its
 * bitmap into a program folder, and the tests then ask for the model by name and look at the slot.
 * A cached face holds an index into the material cache, so models must not outlive the materials
 * they were loaded with. The last two tests check this link through the global functions, where
 * the material cache or the rasterizer has to be started before the first load.
 */
#include "render3d/assets/modelcache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/filefixture.h"
#include "render3d/math/mathtables.h"
#include "render3d/raster/rasterizer.h"
#include "support/render3d_fixtures.h"

using namespace render3d;
using namespace render3d_fixtures;
using testing_files::ProgramFolderScope;

namespace {

// The reader divides stored coordinates by ten, so this value arrives as 65536, which is 1.0 in
// 16.16 fixed point.
constexpr int32_t STORED_ONE = 10 * 65536;

std::string AsString(const Bytes &b) { return std::string(b.begin(), b.end()); }

// A textured triangle whose material is "grid32.bmp".
std::string TriangleFile(int32_t size = 1) {
    Y3DBytes b;
    // The size sets the length of both legs, so a test can tell from the radius or from vertex 1
    // which file a mesh came from.
    b.Head().Coor({{0, 0, 0}, {size * STORED_ONE, 0, 0}, {0, size * STORED_ONE, 0}}).Norm({{0, 0, 65536}});
    b.Tmap({{0xFF00FF00, "grid32.bmp"}}).Y3pf({Y3DBytes::Face{2, 0}});
    return AsString(b.bytes);
}

// The model cache is built with a reference to the material cache, so materials must stay declared
// before it: members are constructed in this order and destroyed in reverse.
class ModelCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        folder.Write("materials/grid32.bmp", AsString(ReadFixture("grid32.bmp")));
        // Written with a capital F, while the tests ask for "fighter" with either slash: the
        // lookup has to bridge both differences.
        folder.Write("models/ships/Fighter.y3d", TriangleFile());
        materials.Init();
    }
    ProgramFolderScope folder;
    MaterialCache materials;
    ModelCache cache{materials};
};

}  // namespace

TEST_F(ModelCacheTest, SameNameGivesTheSameSlotWithoutReadingAgain) {
    EXPECT_EQ(cache.Capacity(), 0);  // grows from empty
    const int slot = cache.Load("ships\\fighter.y3d");
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(cache.Capacity(), 16);
    EXPECT_EQ(cache.EmptyCount(), 15);
    // With the file gone, the second Load can succeed only from the cache.
    std::filesystem::remove(folder.Root() / "models/ships/Fighter.y3d");
    EXPECT_EQ(cache.Load("ships\\fighter.y3d"), slot);
    EXPECT_EQ(cache.Find("ships\\fighter.y3d"), slot);
    const Y3DMesh *mesh = cache.Get(slot);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->FaceCount(), 1);
    EXPECT_EQ(mesh->faces[0].material, materials.Find("grid32.bmp"));
    // Slot 1 exists but is empty and -1 is no slot at all; both give null.
    EXPECT_EQ(cache.Get(1), nullptr);
    EXPECT_EQ(cache.Get(-1), nullptr);
}

TEST_F(ModelCacheTest, NamesDifferingAfterTwentyCharactersShareASlot) {
    folder.Write("models/abcdefghijklmnopqrst_near", TriangleFile());
    const int slot = cache.Load("abcdefghijklmnopqrst_near");
    ASSERT_GE(slot, 0);
    // No file of this name was written; the load succeeds because its first twenty characters
    // match the cached model.
    EXPECT_EQ(cache.Load("abcdefghijklmnopqrst_far"), slot);
    EXPECT_EQ(cache.Get(slot)->name, "abcdefghijklmnopqrst_ne");  // 23 characters kept
}

TEST_F(ModelCacheTest, AFailedLoadLeavesTheSlotEmptyAndIsTriedAgain) {
    // The length 16 is given because the text contains zero bytes; without it the string would end
    // after "Y3DMHEAD".
    folder.Write("models/broken.y3d", std::string("Y3DMHEAD\0\0\0\0\6\0\0\0", 16));  // version 6
    EXPECT_EQ(cache.Load("broken.y3d"), -1);
    EXPECT_EQ(cache.Load("absent.y3d"), -1);
    EXPECT_EQ(cache.Load("..\\materials\\grid32.bmp"), -1);
    // The first block of slots was made although no load succeeded, and the failures used up none
    // of it.
    EXPECT_EQ(cache.EmptyCount(), 16);
    folder.Write("models/absent.y3d", TriangleFile());
    EXPECT_EQ(cache.Load("absent.y3d  "), 0);  // trailing blanks are not part of the path
    EXPECT_EQ(cache.EmptyCount(), 15);
}

TEST_F(ModelCacheTest, GrowsBySixteen) {
    // Seventeen models are one more than the first block holds, so the last one forces the second
    // block.
    for (int i = 0; i < 17; ++i) {
        folder.Write("models/m" + std::to_string(i), TriangleFile(i + 1));
        ASSERT_EQ(cache.Load("m" + std::to_string(i)), i);
    }
    EXPECT_EQ(cache.Capacity(), 32);
    EXPECT_EQ(cache.EmptyCount(), 15);
    // Model 0 has legs of 1 and model 16 legs of 17, which shows that growing kept the earlier
    // mesh in its slot.
    EXPECT_GT(cache.Get(16)->radius, cache.Get(0)->radius);
}

TEST_F(ModelCacheTest, FreeAllThenReload) {
    ASSERT_EQ(cache.Load("ships/fighter.y3d"), 0);
    // Marks the cached mesh with something the file does not contain; after the reload the mark
    // must be gone.
    cache.Get(0)->collisionPlanes.resize(1);
    cache.FreeAll();
    EXPECT_EQ(cache.Capacity(), 16);
    EXPECT_EQ(cache.EmptyCount(), 16);
    EXPECT_EQ(cache.Get(0), nullptr);
    EXPECT_EQ(cache.Find("ships/fighter.y3d"), -1);
    folder.Write("models/ships/Fighter.y3d", TriangleFile(5));
    ASSERT_EQ(cache.Load("ships/fighter.y3d"), 0);
    EXPECT_TRUE(cache.Get(0)->collisionPlanes.empty());
    EXPECT_EQ(cache.Get(0)->vertices[1].x, 5 * 65536);  // read from the file again
}

TEST(ModelCacheGlobal, TheGameCallsReachOneCache) {
    ProgramFolderScope folder;
    InitMathTables();
    InitMaterialCache();
    folder.Write("materials/grid32.bmp", AsString(ReadFixture("grid32.bmp")));
    folder.Write("models/one.y3d", TriangleFile());
    const int slot = LoadModel("one.y3d");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(FindModel("one.y3d"), slot);
    EXPECT_EQ(GetModel(slot), Models().Get(slot));
    // The face's index was assigned while loading the model, so it resolves here only if both
    // global caches work on the same materials.
    EXPECT_NE(GetMaterial(GetModel(slot)->faces[0].material), nullptr);  // through the program's materials
    FreeAllModels();
    FreeAllMaterials();
    EXPECT_EQ(GetModel(slot), nullptr);
}

// A restarted rasterizer starts its materials afresh: a model cached before must not come back
// with material slots that now hold other textures.
TEST(ModelCacheGlobal, ARasterizerRestartTakesTheModelsWithTheMaterials) {
    ProgramFolderScope folder;
    InitMathTables();
    InitRasterizer();
    const std::string grid = AsString(ReadFixture("grid32.bmp"));
    folder.Write("materials/grid32.bmp", grid);
    // Both bitmaps have the same bytes, so only the texture's name can tell them apart at the end.
    folder.Write("materials/other.bmp", grid);
    folder.Write("models/one.y3d", TriangleFile());
    const int slot = LoadModel("one.y3d");
    ASSERT_GE(slot, 0);
    ASSERT_EQ(GetModel(slot)->faces[0].material, FindMaterial("grid32.bmp"));

    // Started again without a shutdown in between: the start alone has to empty both caches.
    InitRasterizer();
    EXPECT_EQ(GetModel(slot), nullptr);
    EXPECT_EQ(FindModel("one.y3d"), -1);
    // Another material takes the first slot of the fresh cache; the model is read again and
    // finds its own.
    ASSERT_EQ(LoadMaterial("other.bmp"), 0);
    const int again = LoadModel("one.y3d");
    ASSERT_GE(again, 0);
    const PalettedTexture *texture = GetMaterial(GetModel(again)->faces[0].material);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, "grid32.bmp");

    ShutdownRasterizer();
    EXPECT_EQ(GetModel(again), nullptr);
    EXPECT_EQ(GetMaterial(0), nullptr);
}
