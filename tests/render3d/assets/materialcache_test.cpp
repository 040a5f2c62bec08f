/*
 * Loads bitmaps from a temporary program folder into a material cache and checks the slot numbers,
 * names and palettes it hands out. Load returns the slot already holding a name or reads the file
 * into an empty one, and gives -1 on failure; Find only looks up what is cached. Most of the tests
 * use the fixture's own cache, while the last goes through the free functions that share a global
 * one.
 */
#include "render3d/assets/materialcache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/filefixture.h"
#include "support/render3d_fixtures.h"

using namespace render3d;
using namespace render3d_fixtures;
using testing_files::ProgramFolderScope;

namespace {

// Copying the whole range keeps the zero bytes of a bitmap, where a C string would end.
std::string AsString(const Bytes &b) { return std::string(b.begin(), b.end()); }

// A program folder with the ImageMagick grids under "materials/".
class MaterialCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("materials/grid32.bmp", AsString(ReadFixture("grid32.bmp")));
        folder.Write("materials/Hull/Plate.BMP", AsString(ReadFixture("grid64x32.bmp")));
        folder.Write("materials/bad.bmp", AsString(ReadFixture("grid48.bmp")));
        cache.Init();
    }
    ProgramFolderScope folder;
    MaterialCache cache;
};

}  // namespace

TEST_F(MaterialCacheTest, SameNameGivesTheSameSlot) {
    EXPECT_EQ(cache.Capacity(), 16);
    EXPECT_EQ(cache.EmptyCount(), 16);
    const int grid = cache.Load("grid32.bmp");
    ASSERT_EQ(grid, 0);
    EXPECT_EQ(cache.EmptyCount(), 15);
    const int plate = cache.Load("hull\\plate.bmp");  // any case, '\' separators
    EXPECT_EQ(plate, 1);
    // A repeated load takes no new slot, so two names leave 16 - 2 = 14 empty below.
    EXPECT_EQ(cache.Load("grid32.bmp"), grid);
    EXPECT_EQ(cache.Find("hull\\plate.bmp"), plate);
    EXPECT_EQ(cache.Find("HULL\\PLATE.BMP"), -1);  // the cache compares names exactly
    EXPECT_EQ(cache.EmptyCount(), 14);
    ASSERT_NE(cache.Get(plate), nullptr);
    // The width is stored as a power of two: 1 << 6 = 64.
    EXPECT_EQ(cache.Get(plate)->log2Width, 6);
    // Slot 2 exists but is empty, -1 and 99 are out of range; all three give null.
    EXPECT_EQ(cache.Get(2), nullptr);
    EXPECT_EQ(cache.Get(-1), nullptr);
    EXPECT_EQ(cache.Get(99), nullptr);
}

TEST_F(MaterialCacheTest, NamesAgreeingInTwentyCharactersShareASlot) {
    folder.Write("materials/abcdefghijklmnopqrst-one", AsString(ReadFixture("grid32.bmp")));
    const int first = cache.Load("abcdefghijklmnopqrst-one");
    ASSERT_GE(first, 0);
    EXPECT_EQ(cache.Load("abcdefghijklmnopqrst-two"), first);  // no file needed: found by prefix
    // The stored name is cut to its first 20 characters, so files that differ only after that
    // cannot be cached side by side.
    EXPECT_EQ(cache.Get(first)->name, "abcdefghijklmnopqrst");
}

TEST_F(MaterialCacheTest, FailuresLeaveTheSlotEmpty) {
    EXPECT_EQ(cache.Load("missing.bmp"), -1);
    EXPECT_EQ(cache.Load("bad.bmp"), -1);
    EXPECT_EQ(cache.Load(""), -1);  // an empty name loads nothing
    EXPECT_EQ(cache.Load("..\\outside.bmp"), -1);
    EXPECT_EQ(cache.EmptyCount(), 16);
    // Slot 0 is still free because the failed loads took none.
    EXPECT_EQ(cache.Load("grid32.bmp"), 0);
    // A later load of a failed name tries the file again.
    folder.Write("materials/missing.bmp", AsString(ReadFixture("grid32.bmp")));
    EXPECT_EQ(cache.Load("missing.bmp"), 1);
}

TEST_F(MaterialCacheTest, TrailingBlanksAreDroppedFromThePathOnly) {
    const int slot = cache.Load("grid32.bmp   ");
    ASSERT_EQ(slot, 0);
    // The slot keeps the name as it was passed, three blanks included.
    EXPECT_EQ(cache.Get(slot)->name, "grid32.bmp   ");
}

TEST_F(MaterialCacheTest, GrowsBySixteenWhenFull) {
    for (int i = 0; i < 17; ++i) {
        const std::string name = "m" + std::to_string(i);
        folder.Write("materials/" + name, AsString(ReadFixture("grid32.bmp")));
        // Slots fill in order. The 17th load, i = 16, finds all 16 taken and makes the cache grow
        // to 32, leaving 32 - 17 = 15 empty.
        ASSERT_EQ(cache.Load(name), i);
    }
    EXPECT_EQ(cache.Capacity(), 32);
    EXPECT_EQ(cache.EmptyCount(), 15);
}

TEST_F(MaterialCacheTest, FreeAllThenReloadReadsTheFileAgain) {
    ASSERT_EQ(cache.Load("grid32.bmp"), 0);
    ASSERT_EQ(cache.Load("hull/plate.bmp"), 1);
    // Freeing also forgets the names; otherwise the load below would return the old 32-pixel
    // texture without opening the file.
    cache.FreeAll();
    EXPECT_EQ(cache.Capacity(), 16);
    EXPECT_EQ(cache.EmptyCount(), 16);
    EXPECT_EQ(cache.Get(0), nullptr);
    EXPECT_EQ(cache.Find("grid32.bmp"), -1);
    // The file changed meanwhile: the reload sees the new one.
    folder.Write("materials/grid32.bmp", AsString(ReadFixture("grid64x32.bmp")));
    const int slot = cache.Load("grid32.bmp");
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(cache.Get(slot)->width, 64);
}

TEST_F(MaterialCacheTest, ColourMaskAppliesToTexturesLoadedAfterIt) {
    const int before = cache.Load("grid32.bmp");
    cache.SetColorMask(0x0F, 0xF0, 0x0C);
    const int masked = cache.Load("hull\\plate.bmp");
    // A second cache with no mask set supplies the plain palettes to compare with.
    MaterialCache white;
    white.Init();
    const PalettedTexture &reference = *white.Get(white.Load("hull\\plate.bmp"));
    const PalettedTexture &m = *cache.Get(masked);
    for (int i = 0; i < 256; ++i) {
        // RGB565 form of the mask: (0x0F & 0xF8) << 8 | (0xF0 & 0xFC) << 3 | 0x0C >> 3.
        EXPECT_EQ(m.rgb565Palette[i], reference.rgb565Palette[i] & 0x0F81) << i;
        // Spread bytes from the bottom: blue mask, green mask, untouched, red mask.
        EXPECT_EQ(m.spreadPalette[i], reference.spreadPalette[i] & 0x0FFFF00C) << i;
    }
    // Loaded before the mask: unchanged.
    const PalettedTexture &unmasked = *white.Get(white.Load("grid32.bmp"));
    // The mask is applied while loading, so a slot filled earlier keeps its colours.
    EXPECT_EQ(cache.Get(before)->rgb565Palette, unmasked.rgb565Palette);
    EXPECT_EQ(cache.Get(before)->spreadPalette, unmasked.spreadPalette);
}

TEST(MaterialCacheGlobal, TheGameCallsReachOneCache) {
    ProgramFolderScope folder;
    folder.Write("materials/grid32.bmp", AsString(ReadFixture("grid32.bmp")));
    InitMaterialCache();
    const int slot = LoadMaterial("grid32.bmp");
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(FindMaterial("grid32.bmp"), slot);
    EXPECT_EQ(GetMaterial(slot), Materials().Get(slot));
    SetMaterialColorMask(255, 255, 255);
    // The shared cache outlives this test, so it is left empty.
    FreeAllMaterials();
    EXPECT_EQ(GetMaterial(slot), nullptr);
    EXPECT_EQ(Materials().EmptyCount(), 16);
}
