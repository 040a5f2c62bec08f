/*
 * Checks how a definition text becomes a SpriteDef and how SpriteDefCache counts the users of such
 * definitions and of their images. The fixture writes small bitmaps into a program folder and
 * builds the file manager, image cache and definition cache on top of each other. The parsing
 * tests call LoadSpriteDef directly and look into the image cache to see under which name and
 * flags the image was stored. The cache tests go through Get, AddRef and Release and compare the
 * counts after each step. Fatal reports arrive as exceptions, so a test can read their text and go
 * on.
 */
#include "engine/sprite/spritedef.h"

#include <gtest/gtest.h>

#include "engine/blit/blitflags.h"
#include "engine/core/fatal.h"
#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedefcache.h"
#include "support/filefixture.h"
#include "support/image_fixtures.h"

using namespace engine;

namespace {

// Carries the text of a fatal report from the hook to the catch block of a test.
struct FatalExit {
    std::u16string text;
};
// The hook may not return, so it throws: this unwinds out of the loading code and leaves the test
// process running. The exit code is dropped.
[[noreturn]] void ThrowFatal(int, const std::u16string &text) { throw FatalExit{text}; }

// A 4-bit BMP of w x h pixels, all palette entry 0.
std::string BlankBmp(int w, int h) {
    // BMP rows are padded to whole 32-bit words, so the bits are rounded up before the division:
    // 10 pixels are 40 bits, (40 + 31) / 32 = 2 words, 8 bytes.
    const int stride = (w * 4 + 31) / 32 * 4;
    const image_fixtures::Bytes bytes =
        image_fixtures::MakeBmp(4, w, h, {0x102030}, image_fixtures::Bytes(static_cast<size_t>(stride) * h, 0), 1);
    return std::string(bytes.begin(), bytes.end());
}

class SpriteDefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the caches are built, so that a fatal report at any later point of the test
        // throws.
        SetFatalExitHook(ThrowFatal);
        folder.Write("gfx/ship.bmp", BlankBmp(32, 64));
        folder.Write("gfx/sprites/local.bmp", BlankBmp(8, 8));
        // This picture has an alpha plane, unlike the blank 4-bit ones, so a definition using it
        // may keep ALPHA_PIXEL.
        const image_fixtures::Bytes alpha = image_fixtures::ReadFixture("alpha32.bmp");
        folder.Write("gfx/alpha.bmp", std::string(alpha.begin(), alpha.end()));
        files = std::make_unique<FileManager>();
        images = std::make_unique<ImageCache>(*files);
        defs = std::make_unique<SpriteDefCache>(*files, *images);
    }
    void TearDown() override {
        // The reverse of the building order: the definition cache was given the image cache and
        // the file manager, and definitions give their images back when they are released.
        defs.reset();
        images.reset();
        files.reset();
        SetFatalExitHook(nullptr);
    }

    // Declared first and therefore destroyed last, after everything that reads from the folder.
    testing_files::ProgramFolderScope folder;
    std::unique_ptr<FileManager> files;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<SpriteDefCache> defs;
};

}  // namespace

TEST_F(SpriteDefTest, ReadsKeysFlagNamesAndAnimations) {
    const char *text =
        "; a ship\n"
        "bmp = \"gfx\\\\ship.bmp\"\n"
        "bmpflags = GRAYSCALE\n"
        "Stripes = 16\n"
        "DefFlags = TRANS_COLOR | ALPHA_LAYER|GRAB_CENTER | ALPHA_PIXEL\n"
        "DefAlpha = 20\n"
        "DefZoom = 2048\n"
        "DefRotate = 0x2D0000\n"
        "DefPhase = 2\n"
        "Animation = \"walk\", 2, \"AB\", \"CD\"\n"
        "Animation = \"die\", 70000, \"\", , \"DCBA\"\n"
        "Animation = \"idle\"\n";
    // The text holds two backslashes between folder and file name, and the parser reads them as
    // one: the lookup further down finds the image under a name with a single backslash.
    const std::unique_ptr<SpriteDef> def = LoadSpriteDef(*images, text, u"gfx\\ship.spr");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->image, nullptr);
    EXPECT_EQ(def->frameHeight, 16);
    // The image is 64 high and a frame 16, which gives 4 frames.
    EXPECT_EQ(def->FrameCount(), 4);
    // ALPHA_PIXEL is dropped: the image has no alpha plane
    EXPECT_EQ(def->defaultFlags, TRANS_COLOR | ALPHA_LAYER | GRAB_CENTER);
    EXPECT_EQ(def->defaultLevel, 20);
    EXPECT_EQ(def->defaultZoom, 2048);
    EXPECT_EQ(def->defaultAngle, 0x2D0000);
    EXPECT_EQ(def->defaultFrame, 2);
    // the image was loaded grey and colour-corrected (no lighten or darken)
    EXPECT_EQ(images->Find(u"gfx\\ship.bmp", GRAYSCALE | COLORCORRECT), 0);

    ASSERT_EQ(def->animations.size(), 3u);
    EXPECT_EQ(def->animations[0].name, "walk");
    EXPECT_EQ(def->animations[0].delay, 2);
    EXPECT_EQ(def->animations[0].intro, "AB");
    EXPECT_EQ(def->animations[0].loop, "CD");
    EXPECT_EQ(def->animations[0].outro, "");
    // 70000 does not fit into 16 bits; 70000 - 65536 = 4464 is what remains.
    EXPECT_EQ(def->animations[1].delay, static_cast<int16_t>(70000));  // read as 16 bits
    // An empty string in quotes and a field left out between commas both mean that the part has no
    // letters.
    EXPECT_EQ(def->animations[1].intro, "");
    EXPECT_EQ(def->animations[1].outro, "DCBA");
    // An animation that gives only its name gets a delay of 1.
    EXPECT_EQ(def->animations[2].delay, 1);
    EXPECT_EQ(def->FindAnimation("WALK"), 0);
    EXPECT_EQ(def->FindAnimation("run"), -1);
}

TEST_F(SpriteDefTest, DefaultsAndLightenKeepColours) {
    const std::unique_ptr<SpriteDef> def =
        LoadSpriteDef(*images, "bmp = \"gfx/alpha.bmp\"\nDefFlags = BLT_LIGHTEN|ALPHA_PIXEL\n", u"x.spr");
    ASSERT_NE(def, nullptr);
    // A height of 0 stands for an undivided image, which counts as one frame.
    EXPECT_EQ(def->frameHeight, 0);
    EXPECT_EQ(def->FrameCount(), 1);
    EXPECT_EQ(def->defaultFlags, BLT_LIGHTEN | ALPHA_PIXEL);  // the image has an alpha plane
    EXPECT_EQ(def->defaultLevel, 32);
    EXPECT_EQ(def->defaultZoom, 1024);
    EXPECT_EQ(def->defaultAngle, 0);
    EXPECT_EQ(def->defaultFrame, 0);
    EXPECT_TRUE(def->animations.empty());
    EXPECT_EQ(images->Find(u"gfx/alpha.bmp", 0), 0);  // no COLORCORRECT with BLT_LIGHTEN
}

TEST_F(SpriteDefTest, LooksForTheImageBesideTheDefinition) {
    // The program folder has no local.bmp at its top, so the first look fails and the second one,
    // in the folder of x.spr, finds it.
    const std::unique_ptr<SpriteDef> def = LoadSpriteDef(*images, "bmp = \"local.bmp\"\n", u"gfx/sprites/x.spr");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->image, nullptr);
    EXPECT_EQ(def->image->width, 8);
    EXPECT_EQ(images->Find(u"gfx/sprites/local.bmp", COLORCORRECT), 0);
    // at the top of the folder the second look uses the same name, and is required
    try {
        LoadSpriteDef(*images, "bmp = \"nowhere.bmp\"\n", u"top.spr");
        // Reached only if the load returned instead of throwing.
        ADD_FAILURE() << "no fatal report";
    } catch (const FatalExit &fatal) {
        EXPECT_NE(fatal.text.find(u"nowhere.bmp"), std::u16string::npos);
    }
    // no image name: no definition
    EXPECT_EQ(LoadSpriteDef(*images, "Stripes = 4\n", u"x.spr"), nullptr);
    // A number in place of a quoted string counts as no image name.
    EXPECT_EQ(LoadSpriteDef(*images, "bmp = 5\n", u"x.spr"), nullptr);
}

// The image is looked for as written, then beside the definition: a fatal report names the
// file that was found and did not decode before one that is missing, and says which it was.
TEST_F(SpriteDefTest, ImageReportsNameTheFileTriedAndTellDamagedFromMissing) {
    // The definition lies in gfx\demo, and the second look puts that folder before the whole
    // written name. That is why files are also needed under gfx/demo/gfx/demo.
    folder.Write("gfx/demo/glow.rl", "not an image");
    folder.Write("gfx/demo/gfx/demo/shade.bmp", "RIFF");
    folder.Write("gfx/demo/shade.bmp", BlankBmp(8, 8));
    folder.Write("gfx/demo/gfx/demo/halo.rl", "not an image either");
    struct Case {
        const char *bmp;
        const char16_t *report;  // null: the definition loads
    };
    const Case cases[] = {
        {"gfx\\\\demo\\\\glow.rl", u"Damaged file:\ngfx\\demo\\glow.rl\n"},                 // found as written
        {"gfx\\\\demo\\\\halo.rl", u"Damaged file:\ngfx\\demo\\gfx\\demo\\halo.rl\n"},   // found beside
        {"gfx\\\\demo\\\\none.rl", u"Failed to open file:\ngfx\\demo\\gfx\\demo\\none.rl\n"},
        {"gfx\\\\demo\\\\shade.bmp", nullptr},  // as written it decodes; the damaged one beside is not read
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bmp);
        const std::string text = std::string("bmp = \"") + c.bmp + "\"\n";
        try {
            const std::unique_ptr<SpriteDef> def = LoadSpriteDef(*images, text, u"gfx\\demo\\glow.spr");
            // Getting here means nothing was thrown, which is right only for the case without an
            // expected report.
            EXPECT_EQ(c.report, nullptr) << "no fatal report";
            ASSERT_NE(def, nullptr);
            EXPECT_NE(def->image, nullptr);
        } catch (const FatalExit &fatal) {
            ASSERT_NE(c.report, nullptr) << WideToNarrow(fatal.text);
            // Only a part of the text is compared, so a report may say more around the file name.
            EXPECT_NE(fatal.text.find(c.report), std::u16string::npos) << WideToNarrow(fatal.text);
        }
    }
}

TEST_F(SpriteDefTest, FramesTallerThanTheImageShowTheWholeImage) {
    // The image is 64 high: 65 is the first height that no longer fits, and a negative height is
    // handled the same way.
    for (const char *stripes : {"65", "-16"}) {
        const std::string text = std::string("bmp = \"gfx/ship.bmp\"\nStripes = ") + stripes + "\n";
        const std::unique_ptr<SpriteDef> def = LoadSpriteDef(*images, text, u"x.spr");
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->frameHeight, 0) << stripes;
    }
}

TEST_F(SpriteDefTest, CacheCountsUsersAndReleasesImages) {
    folder.Write("gfx/ship.spr", "bmp = \"gfx\\\\ship.bmp\"\nStripes = 16\n");
    folder.Write("gfx/empty.spr", "; names no image\n");
    SpriteDef *a = defs->Get(u"gfx\\ship.spr", 0, true);
    ASSERT_NE(a, nullptr);
    // Names are compared without regard to case, so this returns the same definition and raises
    // its count to 2.
    EXPECT_EQ(defs->Get(u"GFX\\SHIP.SPR", 0, true), a);
    EXPECT_EQ(defs->RefCount(a), 2);
    SpriteDef *doubled = defs->Get(u"gfx\\ship.spr", IMG_DOUBLED, true);
    EXPECT_NE(doubled, a);  // the flags are part of the key
    EXPECT_EQ(images->RefCount(a->image), 2);  // both definitions hold the one image
    EXPECT_EQ(defs->Find(u"gfx\\Ship.spr", 0), 0);

    // The count goes from 2 to 3, then with two releases back to 1.
    defs->AddRef(a);
    defs->Release(a);
    defs->Release(a);
    EXPECT_EQ(defs->RefCount(a), 1);
    // The last user of this definition leaves and it is dropped, but the doubled one still holds
    // the image, so one image stays.
    defs->Release(a);
    EXPECT_EQ(defs->Count(), 1);
    EXPECT_EQ(images->Count(), 1);
    defs->Release(doubled);
    EXPECT_EQ(defs->Count(), 0);
    EXPECT_EQ(images->Count(), 0);  // the last definition gave the image back

    // missing and undecodable definitions
    EXPECT_EQ(defs->Get(u"gfx/none.spr", 0, false), nullptr);
    EXPECT_EQ(defs->Get(u"gfx/empty.spr", 0, false), nullptr);
    // The same two names, now required: a definition that exists but names no image is reported
    // with the same words as a missing file.
    for (const char16_t *name : {u"gfx/none.spr", u"gfx/empty.spr"}) {
        try {
            defs->Get(name, 0, true);
            ADD_FAILURE() << "no fatal report";
        } catch (const FatalExit &fatal) {
            EXPECT_NE(fatal.text.find(u"Failed to open file:\n" + std::u16string(name)), std::u16string::npos);
        }
    }

    // unnamed definitions are counted too, and never found by name
    SpriteDef *unnamed = defs->AddUnnamed(std::make_unique<SpriteDef>(images.get(), nullptr));
    EXPECT_EQ(defs->RefCount(unnamed), 1);
    EXPECT_EQ(defs->Find(u"", 0), -1);
    defs->Release(unnamed);
    EXPECT_EQ(defs->Count(), 0);
    // one the cache does not hold is freed at once
    defs->Release(new SpriteDef(images.get(), images->Acquire(u"gfx/ship.bmp", 0, true)));
    EXPECT_EQ(images->Count(), 0);
}

TEST_F(SpriteDefTest, KeepUnusedHoldsDefinitionsUntilPurge) {
    folder.Write("s.spr", "bmp = \"gfx/ship.bmp\"\n");
    // With this set, a definition whose count falls to 0 stays in the cache until Purge is called.
    defs->keepUnused = true;
    SpriteDef *a = defs->Get(u"s.spr", 0, true);
    defs->Release(a);
    EXPECT_EQ(defs->Count(), 1);
    // The same pointer comes back, so the file was not loaded into a new definition. This Get
    // takes a use again, which has to be released before the purge.
    EXPECT_EQ(defs->Get(u"s.spr", 0, true), a);
    defs->Release(a);
    defs->Purge();
    EXPECT_EQ(defs->Count(), 0);
    EXPECT_EQ(images->Count(), 0);
}
