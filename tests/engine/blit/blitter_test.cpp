// The sprite entries of the blitters: what they take from a sprite, what they change in it
// for good, and where run-length images go.

#include "engine/blit/blitter.h"

#include <gtest/gtest.h>

#include "support/blitterreference.h"
#include "engine/blit/blitplain.h"
#include "engine/blit/blitrotozoom.h"
#include "engine/blit/blitzoom.h"
#include "engine/layers/layer.h"

using namespace engine;
using namespace blittest;

namespace {

// gtest builds a new fixture for each test, so the random sequence starts again at seed 4242
// whichever tests run. Sprites held in a test body are destroyed before the fixture, so caches
// outlives them.
class BlitterTest : public ::testing::Test {
protected:
    EngineCaches caches;
    Random rnd{4242};
};

// A layer that draws nothing, for the window the entries build from a layer.
struct EmptyLayer : Layer {
    void Draw(const SurfaceDesc &) override {}
};

// Sets only the right and bottom edges; the offsets and the left and top edges stay at the
// defaults of BlitWindow.
BlitWindow WholeWindow(int w, int h) {
    BlitWindow window;
    window.clipRight = w;
    window.clipBottom = h;
    return window;
}

}  // namespace

TEST_F(BlitterTest, PlainSpriteDrawsItsCurrentFrameThroughTheWindow) {
    Image *image = NewImage(rnd, 10, 24, false);
    std::unique_ptr<SpriteAnimation> sprite(NewSprite(image, 8));
    sprite->SetFrame(2);
    sprite->x = 30;
    sprite->y = 20;
    sprite->flags = GRAB_CENTER;
    TestTarget target(rnd, 40, 30);
    TestTarget expected = target;
    BlitWindow window = WholeWindow(40, 30);
    window.offsetX = 10;   // drawn 10 to the left, 5 up
    window.offsetY = 5;
    window.clipLeft = 16;  // and cut at column 16
    // The window offset is subtracted, so the centre lands on (30 - 10, 20 - 5) = (20, 15). Half
    // of the 10 x 8 frame off that gives a top left of (15, 11), which explains x - 15 and y - 11.
    // Frame 2 starts at image row 2 * 8 = 16.
    for (int y = 11; y < 19; ++y)
        for (int x = 16; x < 25; ++x) expected.At(x, y) = image->pixels[(16 + y - 11) * 10 + (x - 15)];
    BlitPlain(nullptr, target.Surface({0, 0, 40, 30}), *sprite, window);
    EXPECT_EQ(target.pixels, expected.pixels);
}

// The entries take the sprite by non-const reference, and a flag they clear stays cleared after
// the call. Both sprites start with the same flags, so the alpha plane is the only thing that can
// make the results differ.
TEST_F(BlitterTest, AlphaPixelIsDroppedForGoodWithoutAnAlphaPlane) {
    std::unique_ptr<SpriteAnimation> plain(NewSprite(NewImage(rnd, 4, 4, false)));
    std::unique_ptr<SpriteAnimation> alpha(NewSprite(NewImage(rnd, 4, 4, true)));
    TestTarget target(rnd, 8, 8);
    for (SpriteAnimation *s : {plain.get(), alpha.get()}) {
        s->flags = ALPHA_PIXEL | TRANS_COLOR;
        BlitZoomed(nullptr, target.Surface({0, 0, 8, 8}), *s, WholeWindow(8, 8));
    }
    EXPECT_EQ(plain->flags, TRANS_COLOR);
    EXPECT_EQ(alpha->flags, ALPHA_PIXEL | TRANS_COLOR);
}

TEST_F(BlitterTest, TargetClipLimitsAWiderWindow) {
    std::unique_ptr<SpriteAnimation> sprite(NewSprite(NewImage(rnd, 20, 20, false)));
    TestTarget target(rnd, 20, 20);
    const TestTarget before = target;
    // The window reaches far beyond the 20 x 20 target, which leaves the surface's own clip as the
    // tighter limit. Right and bottom are exclusive: only columns and rows 5 to 9 may change.
    BlitPlain(nullptr, target.Surface({5, 5, 10, 10}), *sprite, WholeWindow(100, 100));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (!InRect({5, 5, 10, 10}, x, y)) {
                ASSERT_EQ(target.At(x, y), before.pixels[y * target.stride + x]);
            }
}

TEST_F(BlitterTest, FrameOutsideTheImageDrawsNothing) {
    std::unique_ptr<SpriteAnimation> sprite(NewSprite(NewImage(rnd, 8, 8, false)));
    // The offset counts pixels: 8 * 4 = 32, and a frame of 64 pixels from there would end at 96 in
    // an image of 64. The whole frame is refused; the rows that would still fit are not drawn
    // either.
    sprite->frameOffset = 8 * 4;  // a frame of 8 rows from row 4 would run past the image
    TestTarget target(rnd, 8, 8);
    const TestTarget before = target;
    BlitPlain(nullptr, target.Surface({0, 0, 8, 8}), *sprite, WholeWindow(8, 8));
    EXPECT_EQ(target.pixels, before.pixels);
}

TEST_F(BlitterTest, RunLengthImagesAlwaysGoToTheRunLengthBlit) {
    const TestRle rle(rnd, 16, 12, 1, true);
    std::unique_ptr<Image> loaded = LoadImageFile(rle.File(), 0);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->IsRle());
    const std::vector<uint16_t> decoded = rle.Decoded();
    const std::vector<uint8_t> alpha = rle.DecodedAlpha();
    using Entry = void (*)(const Layer *, const SurfaceDesc &, SpriteAnimation &, const BlitWindow &);
    // All four entries share one signature, so one loop can call them through a function pointer
    // and hold them to the same result.
    const Entry entries[] = {BlitPlain, BlitZoomed, BlitZoomedHQ, BlitRotoZoom};
    for (Entry entry : entries) {
        // Each entry gets a new sprite with its own copy of the image, because the call changes
        // the sprite's flags and the next entry must start from TRANS_COLOR alone.
        std::unique_ptr<SpriteAnimation> sprite(NewSprite(new Image(*loaded)));
        sprite->flags = TRANS_COLOR;
        // Zoom and angle are set to values that would change the picture if an entry used them;
        // the comparison below expects them to be ignored.
        sprite->zoom = 2048;
        sprite->angle = 30 << 16;
        sprite->x = 3;
        sprite->y = 2;
        TestTarget a(rnd, 24, 16);
        TestTarget b = a;
        entry(nullptr, a.Surface({0, 0, 24, 16}), *sprite, WholeWindow(24, 16));
        EXPECT_EQ(sprite->flags, TRANS_COLOR | ALPHA_PIXEL) << "the palette's alpha turns ALPHA_PIXEL on for good";
        // 1:1, as the plain blit of the decoded picture with its alpha.
        BlitJob job;
        job.flags = TRANS_COLOR | ALPHA_PIXEL;
        job.x = 3;
        job.y = 2;
        job.clip = {0, 0, 24, 16};
        BlitPlainFrame(b.Surface(job.clip), {decoded.data(), alpha.data(), 16, 16 * 12, 0, 16, 12}, job);
        EXPECT_EQ(a.pixels, b.pixels);
    }
}

TEST_F(BlitterTest, BlitSpriteBuildsTheLayerWindowAndDispatchesByZoomMode) {
    EmptyLayer layer;
    layer.SetPosition(4, 3);
    layer.SetSize(12, 10);
    layer.SetScroll(2, 1);
    // The offset is scroll minus position: 2 - 4 = -2 and 1 - 3 = -2. The clip is the layer's
    // rectangle {4, 3, 16, 13} cut by the surface clip, which brings the right edge down to 10.
    const BlitWindow w = LayerWindow(layer, SurfaceDesc{16, 2, 64, nullptr, {0, 0, 10, 40}});
    EXPECT_EQ(w.offsetX, -2);
    EXPECT_EQ(w.offsetY, -2);
    EXPECT_EQ(w.Clip(), (Rect{4, 3, 10, 13}));

    Image *image = NewImage(rnd, 6, 6, false);
    for (auto &p : image->pixels) p = 0x1234;
    std::unique_ptr<SpriteAnimation> sprite(NewSprite(image));
    struct Case { uint32_t flags; int zoom; bool drawn; };
    // Flags 0, RZ_ZOOMED and RZ_ROTOZOOMED reach a blit that draws. BlitSprite is expected to
    // leave the target untouched for RZ_HQZOOMED, 0x300 and 0x400, so a change to its dispatch has
    // to change this table too.
    const Case cases[] = {{0, 1024, true},         {RZ_ZOOMED, 2048, true}, {RZ_ROTOZOOMED, 1024, true},
                          {RZ_HQZOOMED, 2048, false}, {0x300, 1024, false}, {0x400, 1024, false}};
    for (const Case &c : cases) {
        TestTarget target(rnd, 32, 32);
        for (auto &p : target.pixels) p = 0;
        sprite->flags = c.flags;
        sprite->zoom = c.zoom;
        sprite->x = 5;
        sprite->y = 5;
        // With the offset of -2 the sprite is placed at (7, 7). At zoom 2048 it is 12 pixels wide
        // and would reach column 18, so the layer's edge at 16 really cuts it.
        BlitSprite(&layer, target.Surface({0, 0, 32, 32}), *sprite, nullptr);
        int count = 0;
        for (auto p : target.pixels) count += p == 0x1234;
        EXPECT_EQ(count > 0, c.drawn) << std::hex << c.flags;
        // The layer's window: nothing left of column 4 or above row 3.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (!InRect({4, 3, 16, 13}, x, y)) {
                    ASSERT_EQ(target.At(x, y), 0) << x << "," << y;
                }
    }
}

TEST_F(BlitterTest, BlitSpriteClearsTheZoomModeOfRunLengthImages) {
    const TestRle rle(rnd, 8, 8, 1, false);
    // release() gives up the unique_ptr's ownership, so the image is not deleted while the sprite
    // uses it.
    std::unique_ptr<SpriteAnimation> sprite(NewSprite(LoadImageFile(rle.File(), 0).release()));
    sprite->flags = RZ_ZOOMED | TRANS_COLOR;
    sprite->zoom = 512;
    TestTarget target(rnd, 16, 16);
    BlitSprite(nullptr, target.Surface({0, 0, 16, 16}), *sprite, nullptr);
    // ALPHA_PIXEL must not appear here: this run-length image is made without alpha, unlike the
    // one in the test of the four entries.
    EXPECT_EQ(sprite->flags, TRANS_COLOR);
}

// GetRect of a rotated sprite holds every pixel the rotated blit draws, for any shape,
// angle and zoom, so that a moved sprite leaves no trail.
TEST_F(BlitterTest, RotatedRectangleHoldsEveryDrawnPixel) {
    for (int trial = 0; trial < 400; ++trial) {
        Image *image = NewImage(rnd, rnd.Range(1, 40), rnd.Range(1, 40), false);
        for (auto &p : image->pixels) p = 0xFFFF;
        std::unique_ptr<SpriteAnimation> sprite(NewSprite(image));
        sprite->flags = RZ_ROTOZOOMED;
        const int zooms[] = {300, 1024, 1500, 2048, 3000};
        sprite->zoom = zooms[rnd.Next() % 5];
        sprite->angle = rnd.Next() << 8;
        sprite->x = 60;
        sprite->y = 60;
        TestTarget target(rnd, 120, 120);
        for (auto &p : target.pixels) p = 0;
        BlitRotoZoom(nullptr, target.Surface({0, 0, 120, 120}), *sprite, WholeWindow(120, 120));
        // Taken after the blit from the same sprite state. The check goes one way only: the
        // rectangle may be larger than the picture, but a drawn pixel outside it fails.
        const Rect r = sprite->GetRect(0, 0);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (target.At(x, y) == 0xFFFF) {
                    ASSERT_TRUE(InRect(r, x, y)) << "trial " << trial << " " << image->width << "x" << image->height
                                                 << " zoom " << sprite->zoom << " angle " << sprite->angle;
                }
    }
}
