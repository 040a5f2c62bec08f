/*
 * Runs ImageCache against files placed in a program folder: a bitmap that decodes, one that is cut
 * off and one that is no image. The fixture builds a FileManager and a cache on top of it, and
 * turns a fatal exit into a C++ exception so that a failed required load can be caught and its
 * text read. The tests follow an image from Acquire through AddRef and Release to its removal,
 * with and without keepUnused, watching Count, Find and RefCount on the way.
 */
#include "engine/image/imagecache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/fatal.h"
#include "engine/files/filemanager.h"
#include "support/filefixture.h"
#include "support/image_fixtures.h"

using namespace engine;

namespace {

struct FatalExit {
    int code;
    std::u16string text;
};
// The hook must not return to its caller, so throwing is the way control gets back to the test
// that asked for the image.
[[noreturn]] void ThrowFatal(int code, const std::u16string &text) { throw FatalExit{code, text}; }

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFatalExitHook(ThrowFatal);
        const auto bmp = image_fixtures::ReadFixture("colours24.bmp");
        folder.Write("gfx/a.bmp", std::string(bmp.begin(), bmp.end()));
        folder.Write("gfx/broken.bmp", "BM but nothing more");
        folder.Write("gfx/text.bmp", "not an image");
        manager = std::make_unique<FileManager>();
        cache = std::make_unique<ImageCache>(*manager);
    }
    void TearDown() override {
        // The cache was built on *manager, so it has to go before the manager does.
        cache.reset();
        manager.reset();
        SetFatalExitHook(nullptr);
    }

    // Declared first, so it is destroyed last, after the cache and the manager that read from it.
    testing_files::ProgramFolderScope folder;
    std::unique_ptr<FileManager> manager;
    std::unique_ptr<ImageCache> cache;
};

}  // namespace

TEST_F(ImageCacheTest, SharesOneImagePerNameAndFlagsIgnoringCase) {
    Image *a = cache->Acquire(u"gfx\\a.bmp", 0, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 5);
    Image *b = cache->Acquire(u"GFX\\A.BMP", 0, true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache->RefCount(a), 2);
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->Find(u"Gfx\\a.Bmp", 0), 0);
    // Find returns an index, or -1 when the pair of name and flags has no entry; nothing has been
    // loaded with 0x800 yet.
    EXPECT_EQ(cache->Find(u"gfx\\a.bmp", 0x800), -1);

    // the key is the flags as passed: 0 and 0x800 load twice
    Image *c = cache->Acquire(u"gfx\\a.bmp", 0x800, true);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->pixels, a->pixels);
    EXPECT_EQ(cache->Count(), 2);

    cache->AddRef(a);
    // Two Acquires and one AddRef make 3, so the next two releases leave one user and both entries
    // stay.
    EXPECT_EQ(cache->RefCount(a), 3);
    cache->Release(a);
    cache->Release(a);
    EXPECT_EQ(cache->Count(), 2);
    cache->Release(a);  // the last user: freed and removed
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->RefCount(a), -1);
    cache->Release(c);
    EXPECT_EQ(cache->Count(), 0);
}

TEST_F(ImageCacheTest, ImagesItDoesNotHoldAreFreedOnRelease) {
    auto *own = new Image;
    own->pixels.assign(16, 0);
    cache->AddRef(own);  // nothing: the cache does not hold it
    EXPECT_EQ(cache->RefCount(own), -1);
    cache->Release(own);  // freed here (the leak checker would report it otherwise)
    // Releasing null must be harmless.
    cache->Release(nullptr);
}

TEST_F(ImageCacheTest, KeepUnusedHoldsNamedImagesUntilPurge) {
    cache->keepUnused = true;
    Image *a = cache->Acquire(u"gfx/a.bmp", 0, false);
    ASSERT_NE(a, nullptr);
    cache->Release(a);
    EXPECT_EQ(cache->Count(), 1);
    // With keepUnused the entry stays at a count of 0, which differs from the -1 of an image that
    // the cache does not hold.
    EXPECT_EQ(cache->RefCount(a), 0);
    EXPECT_EQ(cache->Acquire(u"gfx/a.bmp", 0, false), a);  // found again, one user
    EXPECT_EQ(cache->RefCount(a), 1);
    cache->Release(a);
    cache->Purge();
    EXPECT_EQ(cache->Count(), 0);

    // '@' names are never kept
    std::filesystem::copy(folder.Root() / "gfx/a.bmp", folder.Root() / "@a.bmp");
    FileManager fresh;
    ImageCache second(fresh);
    second.keepUnused = true;
    Image *at = second.Acquire(u"@a.bmp", 0, false);
    ASSERT_NE(at, nullptr);
    second.Release(at);
    EXPECT_EQ(second.Count(), 0);
}

TEST_F(ImageCacheTest, MissingAndUndecodableFiles) {
    struct Case {
        const char16_t *name;
        bool damaged;
    };
    for (const Case c : {Case{u"gfx/missing.bmp", false}, Case{u"gfx/broken.bmp", true}, Case{u"gfx/text.bmp", true}}) {
        // Starts as the opposite of the expected value, so the check fails if Acquire leaves the
        // flag unwritten, for a missing file as well.
        bool damaged = !c.damaged;
        EXPECT_EQ(cache->Acquire(c.name, 0, false, &damaged), nullptr);
        EXPECT_EQ(damaged, c.damaged);
        try {
            // With the third argument true a failure goes to the fatal hook, so the line after
            // this is reached only if no report was made.
            cache->Acquire(c.name, 0, true);
            ADD_FAILURE() << "no fatal report";
        } catch (const FatalExit &fatal) {
            EXPECT_EQ(fatal.code, 0);
            const std::u16string first = c.damaged ? u"Damaged file:\n" : u"Failed to open file:\n";
            EXPECT_NE(fatal.text.find(first + c.name), std::u16string::npos);
        }
    }
    // Neither a null result nor a load left by an exception may leave an entry behind.
    EXPECT_EQ(cache->Count(), 0);
}

TEST_F(ImageCacheTest, RequiredImageWithSizeFieldsBeyondTheFileLoads) {
    // 1 x 1 at 24 bits, header size 108 and data offset 0x400 in a 58-byte file: the row
    // follows the 54 bytes of headers.
    image_fixtures::Bytes bmp = image_fixtures::MakeBmp(24, 1, 1, {}, {0, 0, 0xF8, 0});
    // Offset 14 holds the size of the info header and offset 10 the start of the pixel data; 0x400
    // points far beyond the 58 bytes of the file.
    image_fixtures::Put32(bmp, 14, 108);
    image_fixtures::Put32(bmp, 10, 0x400);
    folder.Write("gfx/v4.bmp", std::string(bmp.begin(), bmp.end()));
    Image *image = cache->Acquire(u"gfx\\v4.bmp", 0x800, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1);
    EXPECT_EQ(image->height, 1);
    // The stored bytes are blue 0, green 0, red 0xF8; red keeps its top five bits, 31, and 31 <<
    // 11 is 0xF800.
    EXPECT_EQ(image->pixels, std::vector<uint16_t>{0xF800});
    cache->Release(image);
}

TEST_F(ImageCacheTest, PurgeFreesOnlyUnusedImages) {
    cache->keepUnused = true;
    Image *a = cache->Acquire(u"gfx/a.bmp", 0, true);
    // The different flags make this a second entry for the same file, so one can be unused while
    // the other still has a user.
    Image *b = cache->Acquire(u"gfx/a.bmp", 0x800, true);
    cache->Release(a);
    cache->Purge();
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->RefCount(b), 1);
    cache->Release(b);
}
