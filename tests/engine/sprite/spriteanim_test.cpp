#include "engine/sprite/spriteanim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/core/random.h"
#include "engine/sprite/spritedefcache.h"
#include "support/filefixture.h"
#include "support/image_fixtures.h"

using namespace engine;

namespace {

std::string BlankBmp(int w, int h) {
    const int stride = (w * 4 + 31) / 32 * 4;
    const image_fixtures::Bytes bytes =
        image_fixtures::MakeBmp(4, w, h, {0x102030}, image_fixtures::Bytes(static_cast<size_t>(stride) * h, 0), 1);
    return std::string(bytes.begin(), bytes.end());
}

// A layer stand-in that logs what sprites report to it.
class RecordingOwner : public SpriteOwner {
public:
    void InvalidateSprite(SpriteAnimation *sprite) override {
        const Rect r = sprite->GetRect(0, 0);
        log.push_back("invalidate " + std::to_string(r.left) + "," + std::to_string(r.top));
    }
    void ReinsertSprite(SpriteAnimation *, uint32_t z) override { log.push_back("z " + std::to_string(z)); }
    std::vector<std::string> log;
};

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("gfx/strip.bmp", BlankBmp(32, 64));
        folder.Write("gfx/ten.bmp", BlankBmp(10, 10));
        folder.Write("gfx/strip.spr",
                     "bmp = \"gfx/strip.bmp\"\nStripes = 16\nDefFlags = TRANS_COLOR\nDefAlpha = 20\nDefPhase = 1\n"
                     "Animation = \"walk\", 2, \"AB\", \"CD\"\n"
                     "Animation = \"die\", 0, , , \"DC\"\n"
                     "Animation = \"spin\", 0, , \"ABCD\"\n"
                     "Animation = \"blink\", 0, \"A\"\n");
        folder.Write("gfx/single.spr", "bmp = \"gfx/ten.bmp\"\nDefZoom = 512\n");
        files = std::make_unique<FileManager>();
        images = std::make_unique<ImageCache>(*files);
        defs = std::make_unique<SpriteDefCache>(*files, *images);
    }
    void TearDown() override {
        defs.reset();
        images.reset();
        files.reset();
    }

    // Runs n ticks and returns the frame shown after each.
    std::vector<int> Frames(SpriteAnimation &s, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            s.Animate();
            out.push_back(s.frame);
        }
        return out;
    }

    testing_files::ProgramFolderScope folder;
    std::unique_ptr<FileManager> files;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<SpriteDefCache> defs;
};

}  // namespace

TEST_F(SpriteTest, LoadTakesTheDefinitionsDefaults) {
    SpriteAnimation s(defs.get());
    EXPECT_EQ(s.level, 32);
    EXPECT_EQ(s.zoom, 1024);
    EXPECT_EQ(s.current, -1);
    s.SetPosition(5, 6, 7);
    ASSERT_TRUE(s.Load(u"GFX/Strip.spr", true, false));
    EXPECT_EQ(s.flags, TRANS_COLOR);
    EXPECT_EQ(s.level, 20);
    EXPECT_EQ(s.w, 32);
    EXPECT_EQ(s.h, 16);
    EXPECT_EQ(s.frame, 1);  // the default frame
    EXPECT_EQ(s.frameOffset, 32 * 16);
    EXPECT_EQ(s.x, 5);  // position and z stay
    EXPECT_EQ(s.z, 7u);

    ASSERT_TRUE(s.Load(u"gfx/single.spr", true, false));
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.h, 10);
    EXPECT_EQ(s.zoom, 512);
    EXPECT_EQ(defs->Count(), 1);  // the first definition went back

    EXPECT_FALSE(s.Load(u"gfx/none.spr", false, false));
    EXPECT_EQ(s.Definition(), nullptr);
    EXPECT_EQ(defs->Count(), 0);
    EXPECT_TRUE(s.LoadNarrow("gfx/single.spr", true, true));
    EXPECT_EQ(defs->Find(u"gfx/single.spr", IMG_DOUBLED), 0);
}

TEST_F(SpriteTest, SetFrameChecksTheRange) {
    SpriteAnimation s(defs.get());
    ASSERT_TRUE(s.Load(u"gfx/strip.spr", true, false));
    s.dirty = 0;
    s.SetFrame(4);
    s.SetFrame(-2);
    EXPECT_EQ(s.frame, 1);
    EXPECT_EQ(s.dirty, 0);
    s.SetFrame(2);
    EXPECT_EQ(s.frame, 2);
    EXPECT_EQ(s.frameOffset, 1024);
    EXPECT_EQ(s.dirty, 1);
    // -1 picks a frame with the program's generator
    SeedRand(7);
    const int expected = Rand() % 4;
    SeedRand(7);
    s.frame = 99;
    s.SetFrame(-1);
    EXPECT_EQ(s.frame, expected);
    // a single-frame definition ignores frames
    SpriteAnimation one(defs.get());
    ASSERT_TRUE(one.Load(u"gfx/single.spr", true, false));
    one.SetFrame(0);
    one.SetFrame(1);
    EXPECT_EQ(one.frame, 0);
}

TEST_F(SpriteTest, AnimationTickSequence) {
    SpriteAnimation s(defs.get());
    ASSERT_TRUE(s.Load(u"gfx/strip.spr", true, false));
    // intro AB once, then CD forever, each letter shown for delay + 1 = 3 ticks
    s.PlayAnimation("WALK");
    EXPECT_EQ(Frames(s, 15), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 2, 2, 2}));

    // queued behind the running one: the loop finishes its pass, then the queued starts
    s.PlayAnimation("walk");
    EXPECT_EQ(s.queued, 0);
    s.PlayAnimation("nothing");  // drops what was queued, the running one goes on
    EXPECT_EQ(s.queued, -1);
    EXPECT_EQ(s.current, 0);

    // an outro alone plays once and stays on its last letter
    SpriteAnimation d(defs.get());
    ASSERT_TRUE(d.Load(u"gfx/strip.spr", true, false));
    d.PlayAnimation("die");
    EXPECT_EQ(d.phase, 2);
    EXPECT_EQ(Frames(d, 4), (std::vector<int>{3, 2, 2, 2}));
    EXPECT_EQ(d.current, -1);
}

TEST_F(SpriteTest, QueuedAnimationsFollowTheOutro) {
    SpriteAnimation s(defs.get());
    ASSERT_TRUE(s.Load(u"gfx/strip.spr", true, false));
    s.PlayAnimation("spin");  // loop ABCD, delay 0
    EXPECT_EQ(Frames(s, 2), (std::vector<int>{0, 1}));
    s.PlayAnimation("die");   // queued: the loop ends its pass, "spin" has no outro, so "die" starts
    EXPECT_EQ(Frames(s, 2), (std::vector<int>{2, 3}));
    EXPECT_EQ(s.current, 1);  // "die"
    // "die" starts at phase 0: its empty intro and loop are skipped in the next tick
    EXPECT_EQ(Frames(s, 3), (std::vector<int>{3, 2, 2}));
    EXPECT_EQ(s.current, -1);

    // an intro that ends with something queued goes on to the queued animation
    s.PlayAnimation("blink");
    s.PlayAnimation("spin");
    EXPECT_EQ(Frames(s, 3), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(s.current, 2);
}

TEST_F(SpriteTest, SettersMarkDirtyOnlyOnChange) {
    SpriteAnimation s(defs.get());
    ASSERT_TRUE(s.LoadBitmap(u"gfx/ten.bmp", true, false));
    RecordingOwner owner;
    s.layer = &owner;
    s.dirty = 0;

    s.SetPosition(SPRITE_KEEP, 10, SPRITE_KEEP);  // only y changes
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 10);
    EXPECT_EQ(s.z, 0u);
    // the old rectangle is invalidated once, however often the sprite changes before the
    // layer collects it
    s.SetPosition(20, 30, 0);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"invalidate 0,0"}));
    s.dirty = 0;
    owner.log.clear();

    s.SetPosition(20, 30, 0);
    s.SetRotation(0);
    s.SetVisible(true);
    s.AddFlags(0);
    s.SetLevel(32 + 256);  // only the low 8 bits count
    EXPECT_FALSE(s.AddLevel(0));
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(s.dirty, 0);

    s.SetPosition(20, 30, 5);  // a new z reorders the sprite in its layer
    EXPECT_EQ(owner.log, (std::vector<std::string>{"invalidate 20,30", "z 5"}));
    EXPECT_EQ(s.z, 5u);
    s.SetVisible(false);
    EXPECT_EQ(s.flags & INVISIBLE, INVISIBLE);
    s.SetFlags(0);
    EXPECT_EQ(owner.log.size(), 2u);

    s.level = 20;
    EXPECT_TRUE(s.AddLevel(40));
    EXPECT_EQ(s.level, 32);
    EXPECT_TRUE(s.AddLevel(-50));
    EXPECT_EQ(s.level, 0);
    s.layer = nullptr;
}

TEST_F(SpriteTest, GetRectCases) {
    SpriteAnimation s(defs.get());
    ASSERT_TRUE(s.LoadBitmap(u"gfx/ten.bmp", true, false));
    struct Case { uint32_t flags; int zoom, angle, x, y, w, h, ox, oy; Rect expected; };
    const Case cases[] = {
        {0, 1024, 0, 50, 50, 10, 10, 0, 0, {50, 50, 60, 60}},
        {0, 1024, 0, 50, 50, 10, 10, 5, -5, {45, 55, 55, 65}},
        {GRAB_CENTER, 1024, 0, 50, 50, 10, 10, 0, 0, {45, 45, 56, 56}},
        {GRAB_RIGHT | GRAB_BOTTOM, 1024, 0, 50, 50, 10, 10, 0, 0, {40, 40, 50, 50}},
        {GRAB_RIGHT | GRAB_HCENTER, 1024, 0, 50, 50, 10, 10, 0, 0, {50, 50, 60, 60}},  // not one value: no anchor
        {RZ_ZOOMED, 2048, 0, 50, 50, 10, 10, 0, 0, {50, 50, 72, 72}},
        {RZ_HQZOOMED | GRAB_CENTER, 512, 0, 50, 50, 10, 10, 0, 0, {46, 46, 54, 54}},
        {RZ_ROTOZOOMED, 1024, 0x2D0000, 100, 100, 30, 30, 0, 0, {76, 76, 124, 124}},
        {RZ_ROTOZOOMED, 1024, 0x50000, 100, 100, 30, 30, 0, 0, {79, 79, 122, 122}},
        {RZ_ROTOZOOMED, 1024, -0x2D0000, 100, 100, 30, 30, 0, 0, {79, 79, 122, 122}},
        // 10 from a quarter: the box from the zoomed size is 63 x 33, but the sprite turned by
        // 80 degrees is 43 high, so the box grows to the rotated blit's bounds.
        {RZ_ROTOZOOMED | GRAB_TOPLEFT, 1024, 0x500000, 100, 100, 40, 20, 0, 0, {69, 79, 132, 122}},
        {RZ_ROTOZOOMED, 1024, 0xF0000, 100, 100, 20, 40, 0, 0, {84, 69, 117, 132}},  // 75 from a quarter: width from zw
        // Any other mode is a rotated box; at zoom 1.0 this one is drawn plain from its
        // top-left corner, so the box grows to hold that picture too.
        {0x300, 1024, 0, 100, 100, 30, 30, 0, 0, {79, 79, 130, 130}},
        {0x300, 2048, 0, 100, 100, 30, 30, 0, 0, {59, 59, 142, 142}},
    };
    for (const Case &c : cases) {
        s.flags = c.flags;
        s.zoom = c.zoom;
        s.angle = c.angle;
        s.x = c.x;
        s.y = c.y;
        s.w = c.w;
        s.h = c.h;
        const Rect r = s.GetRect(c.ox, c.oy);
        EXPECT_EQ(r, c.expected) << std::hex << c.flags << std::dec << " angle " << c.angle << ": " << r.left << ","
                                 << r.top << "," << r.right << "," << r.bottom;
    }
    s.flags = 0;
    s.x = s.y = 50;
    s.w = s.h = 10;
    EXPECT_TRUE(s.PointInside(50, 59, 0, 0));
    EXPECT_FALSE(s.PointInside(60, 55, 0, 0));
}

TEST_F(SpriteTest, BitmapsWrappedImagesAndCopies) {
    SpriteAnimation a(defs.get());
    EXPECT_FALSE(a.LoadBitmap(u"gfx/none.bmp", false, false));
    EXPECT_EQ(defs->Count(), 0);
    ASSERT_TRUE(a.LoadBitmapAt(u"gfx/ten.bmp", 3, 4, 5, TRANS_COLOR, true, false));
    EXPECT_EQ(a.flags, TRANS_COLOR);
    EXPECT_EQ(a.Definition()->defaultFlags, TRANS_COLOR);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(a.z, 5u);
    EXPECT_EQ(a.dirty, 0);
    EXPECT_EQ(a.w, 10);
    EXPECT_EQ(defs->Count(), 1);

    // an image made in code belongs to its definition
    auto *made = new Image;
    made->width = 4;
    made->height = 2;
    made->pixels.assign(8, 0);
    {
        SpriteAnimation text(defs.get());
        text.WrapImage(made);
        EXPECT_EQ(text.w, 4);
        EXPECT_EQ(text.h, 2);
        EXPECT_EQ(text.Definition()->frameHeight, 2);
        EXPECT_EQ(defs->Count(), 2);
    }
    EXPECT_EQ(defs->Count(), 1);  // and went with it (the leak checker sees to the image)

    // a copy shows the same frame at once
    SpriteAnimation strip(defs.get());
    ASSERT_TRUE(strip.Load(u"gfx/strip.spr", true, false));
    strip.SetFrame(3);
    strip.level = 7;
    SpriteAnimation copy(defs.get());
    copy.CopyFrom(strip);
    EXPECT_EQ(copy.frame, 3);
    EXPECT_EQ(copy.frameOffset, strip.frameOffset);
    EXPECT_EQ(copy.level, 7);
    EXPECT_EQ(copy.Definition(), strip.Definition());
    EXPECT_EQ(defs->RefCount(strip.Definition()), 2);
    EXPECT_EQ(copy.layer, nullptr);
}
