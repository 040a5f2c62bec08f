/*
 * Writes sprite definitions with WriteSpr, puts them beside generated images in a temporary
 * program folder and loads them through the engine's file manager, image cache and definition
 * cache. The values that come out are compared with those put in, for a bitmap sprite and a
 * run-length one. A second test checks that a definition that can't be written gives an empty
 * text.
 */
#include "lib/sprwriter.h"

#include <gtest/gtest.h>

#include "engine/blit/blitflags.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritedefcache.h"
#include "support/filefixture.h"
#include "lib/bmpwriter.h"
#include "lib/rlewriter.h"

using namespace tools;

namespace {

// Turns file bytes into the string that the folder's Write takes. Zero bytes are kept, since the
// length comes from the range.
std::string Bytes(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(WriteSpr, RoundTripsThroughTheGamesLoaders) {
    testing_files::ProgramFolderScope folder;
    BmpPicture picture;
    picture.width = 8;
    picture.height = 24;
    picture.bitsPerPixel = 24;
    picture.pixels.assign(8 * 24, 0xFF102030);
    folder.Write("gfx/ships/fighter.bmp", Bytes(WriteBmp(picture)));
    const std::vector<uint16_t> rle(16 * 4, 0x1234);
    folder.Write("gfx/ships/glow.rl", Bytes(WriteRle(16, 4, rle)));

    SprDefinition d;
    d.bmp = "fighter.bmp";  // found beside the definition
    d.bmpFlagNames = "GRAYSCALE";
    // The height of one frame, not the number of frames: the 24-row picture gives 24 / 8 = 3
    // frames, each 8 high.
    d.stripes = 8;
    d.defFlagNames = "TRANS_COLOR|GRAB_CENTER";
    d.defAlpha = 24;
    d.defZoom = 2048;
    d.defRotate = -0x2D0000;
    // The frame the sprite starts on. With three frames, 2 is the last one.
    d.defPhase = 2;
    // The fields are name, delay, intro, loop and outro. The three entries leave out different
    // parts, and the last name has quotes that the writer must escape.
    d.animations = {{"fly", 3, "AB", "BC", ""}, {"land", 0, "", "", "CBA"}, {"odd \"name\"", 1, "", "A", ""}};
    const std::string text = WriteSpr(d);
    ASSERT_FALSE(text.empty());
    folder.Write("gfx/ships/fighter.spr", text);

    SprDefinition glow;
    // A full path from the program folder, as this definition lies in the root and not beside its
    // image.
    glow.bmp = "gfx\\ships\\glow.rl";
    glow.defFlags = engine::BLT_LIGHTEN | engine::ALPHA_PIXEL;
    folder.Write("glow.spr", WriteSpr(glow));

    // Each cache uses the objects declared before it, so this order also makes them go away in the
    // right order.
    engine::FileManager files;
    engine::ImageCache images(files);
    engine::SpriteDefCache defs(files, images);
    {
        engine::SpriteAnimation s(&defs);
        ASSERT_TRUE(s.Load(u"gfx\\ships\\fighter.spr", true, false));
        const engine::SpriteDef *def = s.Definition();
        EXPECT_EQ(def->frameHeight, 8);
        EXPECT_EQ(def->FrameCount(), 3);
        EXPECT_EQ(def->defaultFlags, engine::TRANS_COLOR | engine::GRAB_CENTER);
        EXPECT_EQ(def->defaultLevel, 24);
        EXPECT_EQ(def->defaultZoom, 2048);
        EXPECT_EQ(def->defaultAngle, -0x2D0000);
        EXPECT_EQ(s.frame, 2);
        // Entries are found by name and flags together. COLORCORRECT wasn't in the definition, so
        // it was added on loading.
        EXPECT_EQ(images.Find(u"gfx\\ships\\fighter.bmp", engine::GRAYSCALE | engine::COLORCORRECT), 0);
        ASSERT_EQ(def->animations.size(), 3u);
        EXPECT_EQ(def->animations[0].delay, 3);
        EXPECT_EQ(def->animations[0].loop, "BC");
        EXPECT_EQ(def->animations[1].outro, "CBA");
        EXPECT_EQ(def->animations[1].intro, "");
        EXPECT_EQ(def->animations[2].name, "odd \"name\"");

        engine::SpriteAnimation g(&defs);
        ASSERT_TRUE(g.Load(u"glow.spr", true, false));
        ASSERT_TRUE(g.GetImage()->IsRle());
        // ALPHA_PIXEL stays for a run-length image; no colour correction with BLT_LIGHTEN
        EXPECT_EQ(g.flags, engine::BLT_LIGHTEN | engine::ALPHA_PIXEL);
        EXPECT_EQ(images.Find(u"gfx\\ships\\glow.rl", 0), 1);
    }
    // The animations are gone at the end of the block above, and with them the last uses of their
    // definitions and images.
    EXPECT_EQ(defs.Count(), 0);
    EXPECT_EQ(images.Count(), 0);
}

TEST(WriteSpr, RefusesWhatItCannotWrite) {
    SprDefinition d;
    EXPECT_TRUE(WriteSpr(d).empty());  // no image
    d.bmp = "x.bmp";
    // The image is set by now, so the flag text is the only reason left to refuse.
    d.defFlagNames = "1|2";
    EXPECT_TRUE(WriteSpr(d).empty());
}
