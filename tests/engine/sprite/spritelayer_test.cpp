/*
 * Checks how a sprite layer turns changes of its sprites into marked cells of the stack's dirty
 * grid, and what it then draws. Most tests either let a first frame pass, change a sprite and look
 * at the grid, or draw the stack into a BackBuffer and read single pixels. The order of
 * PrepareDraw and ClearDirt matters: the first collects changed sprites into the grid, the second
 * empties the grid, so a test calls both before the change it wants to observe. The last test
 * joins both sides and compares partial redraws with full ones over many random frames.
 */
#include "engine/sprite/spritelayer.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/blitterreference.h"
#include "engine/layers/fadelayer.h"
#include "engine/layers/layerstack.h"

using namespace engine;
using namespace blittest;

namespace {

// Gives each test a 480 x 640 stack with one sprite layer at z 5. Layers and sprites are made with
// new and handed over; the tests do not delete them.
class SpriteLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        stack.SetSize(480, 640);
        layer = new SpriteLayer;
        stack.AddLayer(layer, 5);
    }

    // Lets the first frame pass, so that per-sprite invalidation starts.
    void FirstFrame() {
        // A new layer has wholeLayerDirty set, and while it is set, moving a sprite marks nothing
        // in the grid. PrepareDraw clears it.
        layer->PrepareDraw();
        stack.ClearDirt();
    }

    // Each grid row is a bit mask with one bit per column, so the pixel is turned into a row and a
    // bit number. The point has to lie inside the stack.
    bool Marked(int x, int y) const {
        const DirtyGrid &g = stack.Grid();
        return (g.RowMask(y / g.CellHeight()) >> (x / g.CellWidth())) & 1;
    }
    // Adds up the set bits of all row masks.
    int MarkedCells() const {
        int n = 0;
        for (int r = 0; r < DirtyGrid::CELLS; ++r) n += __builtin_popcount(stack.Grid().RowMask(r));
        return n;
    }

    // Overwrites the random pixels of a new image with one colour, so that a test can recognise
    // the sprite in the buffer. The sprite is not in a layer yet.
    SpriteAnimation *Square(int size, uint16_t colour) {
        Image *image = NewImage(rnd, size, size, false);
        for (auto &p : image->pixels) p = colour;
        return NewSprite(image);
    }

    EngineCaches caches;
    // The fixed seed makes each test see the same numbers in every run, so a failure can be
    // repeated.
    Random rnd{777};
    LayerStack stack;
    SpriteLayer *layer = nullptr;
};

// The back buffer a stack draws into.
struct BackBuffer {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(480 * 640, 0);
    // The surface points into the vector, so the buffer must outlive it. A row is 480 pixels of 2
    // bytes, 960 bytes.
    SurfaceDesc Surface() {
        SurfaceDesc s;
        s.yPitch = 960;
        s.pixels = reinterpret_cast<uint8_t *>(pixels.data());
        s.clip = {0, 0, 480, 640};
        return s;
    }
    uint16_t At(int x, int y) const { return pixels[y * 480 + x]; }
};

}  // namespace

TEST_F(SpriteLayerTest, StartsAsAWholeSpriteLayer) {
    SpriteLayer fresh;
    EXPECT_EQ(fresh.kind, 14);
    EXPECT_EQ(fresh.flags, 104u);
    EXPECT_EQ(fresh.Level(), 32);
    EXPECT_EQ(fresh.wholeLayerDirty, 1);
    EXPECT_EQ(layer->Width(), 480) << "the stack sizes it";
}

TEST_F(SpriteLayerTest, ASpriteMovedThreeTimesInvalidatesItsFirstAndLastRectangleOnly) {
    FirstFrame();
    SpriteAnimation *s = Square(10, 0x1234);
    layer->AddSprite(s, 0, 0, 1, 0, 0, 0);
    // Collects the added sprite and clears its dirty flag. Without this the sprite would still
    // count as changed, and the first move below would not mark the place it leaves.
    layer->PrepareDraw();
    stack.ClearDirt();
    // This move marks the old rectangle at 0,0 and sets the dirty flag; the next two find the flag
    // set and mark nothing. PrepareDraw then marks where the sprite ended up, at 300,300.
    s->SetPosition(100, 100, SPRITE_KEEP);
    s->SetPosition(200, 200, SPRITE_KEEP);
    s->SetPosition(300, 300, SPRITE_KEEP);
    layer->PrepareDraw();
    EXPECT_TRUE(Marked(5, 5));
    EXPECT_FALSE(Marked(105, 105));
    EXPECT_FALSE(Marked(205, 205));
    EXPECT_TRUE(Marked(305, 305));
    EXPECT_EQ(s->dirty, 0);
}

TEST_F(SpriteLayerTest, WholeLayerFlagSkipsSpriteInvalidationAndClearsDirtFlags) {
    // There is no FirstFrame here on purpose: the layer still has wholeLayerDirty set. Only the
    // marks made while setting up are removed.
    stack.ClearDirt();
    SpriteAnimation *s = Square(10, 0x1234);
    layer->AddSprite(s, 50, 50, 1, 0, 0, 0);
    s->SetPosition(150, 150, SPRITE_KEEP);
    EXPECT_TRUE(stack.Grid().IsClean());
    EXPECT_EQ(s->dirty, 1);
    layer->PrepareDraw();
    EXPECT_EQ(s->dirty, 0);
    EXPECT_EQ(layer->wholeLayerDirty, 0);
    EXPECT_TRUE(stack.Grid().IsClean());
}

TEST_F(SpriteLayerTest, ClearInvalidatesEachSpriteBelowTwentyAndTheLayerFromTwenty) {
    for (int count : {19, 20}) {
        FirstFrame();
        // Ten squares per row, 48 apart across and 60 down, moved in by 2 so that each 4-pixel
        // square stays within one cell of its own. Number 13 lands at 146,62.
        for (int i = 0; i < count; ++i) layer->AddSprite(Square(4, 0x1111), (i % 10) * 48 + 2, (i / 10) * 60 + 2, i, 0, 0, 0);
        // Adding the sprites marked their places too; only the marks made by Clear are to be
        // counted.
        stack.ClearDirt();
        layer->Clear();
        EXPECT_EQ(layer->Sprites().Count(), 0);
        if (count == 19) EXPECT_EQ(MarkedCells(), 19);
        else EXPECT_GE(stack.Grid().Area(), 480u * 640u);
    }
}

TEST_F(SpriteLayerTest, RotatedSpriteAtZoomOneAndNoAngleIsDrawnPlainAndCentred) {
    SpriteAnimation *s = Square(10, 0xABCD);
    // In this mode the position is the centre despite GRAB_TOPLEFT: a 10-pixel square at 100
    // covers 95 to 104 in both directions.
    s->flags = RZ_ROTOZOOMED | GRAB_TOPLEFT;
    layer->AddSprite(s, 100, 100, 1, 0, 0, 0);
    BackBuffer buffer;
    stack.Draw(buffer.Surface());
    EXPECT_EQ(buffer.At(95, 95), 0xABCD);
    EXPECT_EQ(buffer.At(104, 104), 0xABCD);
    EXPECT_EQ(buffer.At(105, 105), 0);
    EXPECT_EQ(buffer.At(94, 100), 0);
    // Drawing takes the plain path without leaving a changed mode behind in the sprite.
    EXPECT_EQ(s->flags, RZ_ROTOZOOMED | GRAB_TOPLEFT);
}

TEST_F(SpriteLayerTest, UnknownZoomModesDrawOnlyAtZoomOne) {
    for (int zoom : {2048, 1024}) {
        SpriteAnimation *s = Square(10, 0xABCD);
        s->flags = 0x300;
        s->zoom = zoom;
        layer->AddSprite(s, 10, 10, 1, 0, 0, 0);
        BackBuffer buffer;
        // The buffer of each pass starts out black and the layer may already have been drawn in
        // the pass before, so the whole layer is asked to redraw.
        layer->Invalidate();
        stack.Draw(buffer.Surface());
        EXPECT_EQ(buffer.At(12, 12), zoom == 1024 ? 0xABCD : 0) << zoom;
        layer->Remove(s);
    }
}

TEST_F(SpriteLayerTest, InvisibleAndLevelZeroSpritesAreSkipped) {
    SpriteAnimation *hidden = Square(10, 0x1111);
    SpriteAnimation *faded = Square(10, 0x2222);
    // The level matters here because ALPHA_LAYER is set; the other sprite is hidden by a flag
    // passed to AddSprite.
    faded->flags = ALPHA_LAYER;
    faded->level = 0;
    layer->AddSprite(hidden, 0, 0, 1, 0, INVISIBLE, 0);
    layer->AddSprite(faded, 20, 0, 1, 0, 0, 0);
    BackBuffer buffer;
    stack.Draw(buffer.Surface());
    EXPECT_EQ(buffer.At(5, 5), 0);
    EXPECT_EQ(buffer.At(25, 5), 0);
    layer->ShowSprite(hidden, 0x100);  // low 8 bits 0: stays hidden
    EXPECT_NE(hidden->flags & INVISIBLE, 0u);
    layer->ShowSprite(hidden, 1);
    EXPECT_EQ(hidden->flags & INVISIBLE, 0u);
}

TEST_F(SpriteLayerTest, HitTests) {
    SpriteAnimation *lower = Square(20, 0);
    SpriteAnimation *upper = Square(20, 0);
    layer->AddSprite(lower, 10, 10, 1, 0, HIT_RECT, 0);
    layer->AddSprite(upper, 15, 15, 2, 0, HIT_RECT, 0);
    // The squares cover 10 to 29 and 15 to 34, so both contain this point and the one with the
    // higher z is found first.
    EXPECT_EQ(layer->HitTest(20, 20, nullptr), upper);
    // Passing a sprite continues the search below it, which lets a caller walk through everything
    // under a point.
    EXPECT_EQ(layer->HitTest(20, 20, upper), lower);
    EXPECT_EQ(layer->HitTest(12, 12, nullptr), lower);
    EXPECT_EQ(layer->HitTest(300, 300, nullptr), nullptr);

    SpriteAnimation *disc = Square(20, 0);
    layer->AddSprite(disc, 100, 100, 0, 0, HIT_DISTANCE, 0);
    // The distance is the sum of the offsets from the sprite's position, not from its centre: 10 +
    // 5 = 15 hits the sprite of size 20, while 10 + 10 = 20 is already outside.
    EXPECT_EQ(layer->HitTest(110, 105, nullptr), disc) << "distance 15";
    EXPECT_EQ(layer->HitTest(110, 110, nullptr), nullptr) << "distance 20";
}

TEST_F(SpriteLayerTest, SetLevelReachesOnlyAutoLevelSprites) {
    SpriteAnimation *autoLevel = Square(4, 0);
    SpriteAnimation *fixed = Square(4, 0);
    layer->AddSprite(autoLevel, 0, 0, 0, 0, ALPHA_AUTO | ALPHA_LAYER, 0);
    layer->AddSprite(fixed, 10, 0, 0, 0, ALPHA_LAYER, 0);
    layer->SetLevel(16);
    EXPECT_EQ(autoLevel->level, 16);
    // Without ALPHA_AUTO the sprite keeps its own level, here the default of 32.
    EXPECT_EQ(fixed->level, 32);
    // Only the low 8 bits are kept: 0x110 becomes 0x10.
    layer->SetLevel(0x110);
    EXPECT_EQ(layer->Level(), 0x10);
}

TEST_F(SpriteLayerTest, FramesAddRemoveAndDetach) {
    FirstFrame();
    Image *image = NewImage(rnd, 8, 32, false);
    SpriteAnimation *s = NewSprite(image, 8);
    layer->AddSprite(s, 200, 200, 3, 2, TRANS_COLOR, 0);
    EXPECT_EQ(s->frame, 2);
    // The offset counts pixels: two frames of 8 x 8 lie before this one, which makes 128.
    EXPECT_EQ(s->frameOffset, 8 * 8 * 2);
    EXPECT_EQ(s->flags & TRANS_COLOR, TRANS_COLOR);
    EXPECT_TRUE(Marked(203, 203));
    stack.ClearDirt();
    // The added sprite is still flagged as changed. It is collected here and its marks are cleared
    // again, so that the next check starts from a clean grid.
    layer->PrepareDraw();
    stack.ClearDirt();
    layer->SetSpriteFrame(s, 2);
    EXPECT_TRUE(stack.Grid().IsClean()) << "the same frame changes nothing";
    layer->SetSpriteFrame(s, 3);
    EXPECT_TRUE(Marked(203, 203));

    layer->Detach(s);
    EXPECT_EQ(s->layer, nullptr);
    EXPECT_EQ(layer->Sprites().Count(), 0);
    // Detach leaves the sprite alive and without a layer, so the same one can be added again.
    // After Remove it is not touched any more.
    layer->AddSprite(s, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(s->layer, layer);
    layer->Remove(s);
    EXPECT_EQ(layer->Sprites().Count(), 0);
}

TEST_F(SpriteLayerTest, ZChangesReorderTheDrawing) {
    SpriteAnimation *a = Square(10, 0xAAAA);
    SpriteAnimation *b = Square(10, 0xBBBB);
    layer->AddSprite(a, 0, 0, 1, 0, 0, 0);
    layer->AddSprite(b, 0, 0, 2, 0, 0, 0);
    BackBuffer buffer;
    stack.Draw(buffer.Surface());
    EXPECT_EQ(buffer.At(1, 1), 0xBBBB);
    // Moves the sprite from below the other one to above it, so it has to be drawn later although
    // its place is unchanged.
    a->SetPosition(SPRITE_KEEP, SPRITE_KEEP, 3);
    stack.Draw(buffer.Surface());
    EXPECT_EQ(buffer.At(1, 1), 0xAAAA);
}

TEST_F(SpriteLayerTest, ScrollAndPositionMoveTheSprites) {
    LayerStack small;
    small.SetSize(100, 100);
    auto *scrolled = new SpriteLayer;
    // Taken away before the layer is added, so that the stack does not stretch it to its own 100 x
    // 100.
    scrolled->flags &= ~LAYER_STACK_SIZED;
    small.AddLayerAt(scrolled, 20, 10, 50, 50, 0);
    scrolled->SetSize(50, 50);
    scrolled->SetScroll(5, 3);
    SpriteAnimation *s = Square(4, 0x7777);
    scrolled->AddSprite(s, 10, 10, 0, 0, 0, 0);
    std::vector<uint16_t> pixels(100 * 100, 0);
    SurfaceDesc target;
    target.yPitch = 200;
    target.pixels = reinterpret_cast<uint8_t *>(pixels.data());
    target.clip = {0, 0, 100, 100};
    small.Draw(target);
    // Layer position plus sprite position minus scroll: x is 20 + 10 - 5 = 25 and y is 10 + 10 - 3
    // = 17. The row above must still be empty.
    EXPECT_EQ(pixels[(10 + 10 - 3) * 100 + 20 + 10 - 5], 0x7777);
    EXPECT_EQ(pixels[(10 + 10 - 3 - 1) * 100 + 20 + 10 - 5], 0);
}

TEST_F(SpriteLayerTest, BitmapsAndSpriteFilesFromThePictureFolder) {
    // Copies a picture byte for byte into the program folder, under the name by which the layer
    // will ask for it.
    auto copy = [&](const char *fixture, const char *to) {
        std::ifstream in(std::string(MORVANE_FIXTURES_DIR) + "/blit/" + fixture, std::ios::binary);
        caches.folder.Write(to, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    };
    copy("alpha8x6.bmp", "gfx/alpha.bmp");
    copy("checker12x8.bmp", "gfx/checker.bmp");
    caches.folder.Write("gfx/checker.spr", "bmp = \"gfx/checker.bmp\"\nStripes = 4\nDefFlags = TRANS_COLOR | GRAB_CENTER\n");
    caches.Install();

    SpriteAnimation *alpha = layer->AddBitmap(u"gfx/alpha.bmp", 10, 20, 4);
    ASSERT_NE(alpha->GetImage(), nullptr);
    EXPECT_EQ(alpha->w, 8);
    EXPECT_EQ(alpha->h, 6);
    // Nobody passed this flag: it is set because the picture has an alpha plane, in the sprite as
    // well as in its definition.
    EXPECT_EQ(alpha->flags & ALPHA_PIXEL, ALPHA_PIXEL);
    EXPECT_EQ(alpha->Definition()->defaultFlags & ALPHA_PIXEL, ALPHA_PIXEL);
    SpriteAnimation *opaque = layer->AddBitmap(u"gfx/checker.bmp", 40, 20, 4);
    EXPECT_EQ(opaque->flags & ALPHA_PIXEL, 0u);

    // The last two arguments are flags to add and flags to take away. The definition's TRANS_COLOR
    // | GRAB_CENTER loses GRAB_CENTER, and frame 1 is the second of two frames 4 high.
    SpriteAnimation *strip = layer->AddSpriteFile(u"gfx/checker.spr", 100, 100, 6, 1, 0, GRAB_CENTER);
    EXPECT_EQ(strip->h, 4);
    EXPECT_EQ(strip->frame, 1);
    EXPECT_EQ(strip->flags, TRANS_COLOR);
    EXPECT_EQ(strip->dirty, 1);

    BackBuffer buffer;
    stack.Draw(buffer.Surface());
    // The top row of the alpha picture is opaque red; the checkerboard's are black or white.
    EXPECT_EQ(buffer.At(10, 20), 0xF800);
    EXPECT_NE(buffer.At(40, 20), 0) << "the checkerboard is drawn";
    EXPECT_EQ(layer->Sprites().Count(), 3);
}

// Random moves, frames, levels, visibility and z changes over many frames: the back buffer
// redrawn from dirty rectangles only stays equal to a full redraw from scratch. BLT_DYNAMIC
// is left out: it chooses by the brightness of the part being redrawn, which a partial
// redraw sees differently by design.
TEST_F(SpriteLayerTest, IncrementalRedrawEqualsAFullRedraw) {
    // The colour depends only on the pixel's place in the stack, and only pixels inside the clip
    // are written, so redrawing a part gives the same picture as redrawing everything.
    struct Backdrop : Layer {
        Backdrop() { flags = LAYER_STACK_SIZED; }
        void Draw(const SurfaceDesc &d) override {
            for (int y = d.clip.top; y < d.clip.bottom; ++y)
                for (int x = d.clip.left; x < d.clip.right; ++x) *d.PixelAt(x, y) = static_cast<uint16_t>(x * 31 + y * 17 + (x ^ y));
        }
    };
    stack.AddLayer(new Backdrop, 0);
    auto *fade = new FadeLayer;
    // Lies above the sprites and blends over them. An area drawn over its own old result instead
    // of being rebuilt from the backdrop would be tinted twice and show up as a difference.
    stack.AddLayer(fade, 9);
    fade->SetColor(0x001F);
    fade->SetLevel(6);

    const TestRle rle(rnd, 24, 10, 3, false);
    std::vector<SpriteAnimation *> sprites;
    for (int i = 0; i < 40; ++i) {
        SpriteAnimation *s;
        if (i % 8 == 7) {
            s = NewSprite(LoadImageFile(rle.File(), 0).release(), 10);
        } else {
            // The height is a multiple of 3, so the image divides evenly into three frames.
            s = NewSprite(NewImage(rnd, rnd.Range(4, 40), rnd.Range(4, 20) * 3, i % 3 == 0), 0);
            // The sprite was made with the whole image as its frame, so the definition and the
            // sprite's own height both have to be changed to agree.
            s->Definition()->frameHeight = s->GetImage()->height / 3;
            s->h = s->GetImage()->height / 3;
        }
        const uint32_t modes[] = {TRANS_COLOR, ALPHA_LAYER, TRANS_COLOR | ALPHA_PIXEL, BLT_LIGHTEN, TRANS_COLOR | ALPHA_SEMI,
                                  RZ_ZOOMED | TRANS_COLOR, RZ_ROTOZOOMED | TRANS_COLOR, RZ_HQZOOMED, BLT_LIGHTEN | GRAB_CENTER,
                                  RZ_ROTOZOOMED | ALPHA_LAYER | ALPHA_PIXEL, GRAB_RIGHT | BLT_DARKEN, 0,
                                  RZ_ZOOMED | RZ_ROTOZOOMED | TRANS_COLOR, RZ_ROTOZOOMED | GRAB_BOTTOM};
        // The modulus is the length of the list above and has to change with it.
        s->flags = modes[rnd.Next() % 14];
        // Only sprites with a zoom mode get a random zoom, and about a third of those stay at
        // 1024, so that zoom 1.0 is tried in these modes too.
        s->zoom = (s->flags & 0xF00) && rnd.Next() % 3 ? rnd.Range(400, 2500) : 1024;
        s->angle = rnd.Next() << 9;
        s->level = static_cast<uint8_t>(rnd.Range(0, 32));
        layer->AddSprite(s, rnd.Range(-20, 480), rnd.Range(-20, 640), rnd.Range(0, 10), 0, 0, 0);
        sprites.push_back(s);
    }

    // Kept over all frames and never cleared, so a place that should have been marked but was not
    // keeps its old pixels.
    BackBuffer incremental;
    for (int frame = 0; frame < 200; ++frame) {
        for (int change = 0; change < 6; ++change) {
            SpriteAnimation *s = sprites[rnd.Next() % sprites.size()];
            switch (rnd.Next() % 7) {
                case 0: s->SetPosition(s->x + rnd.Range(-40, 40), s->y + rnd.Range(-40, 40), SPRITE_KEEP); break;
                case 1: layer->SetSpriteFrame(s, rnd.Range(0, 2)); break;
                case 2: s->SetLevel(rnd.Range(0, 32)); break;
                // Angles hold whole degrees above the low 16 bits, so this turns the sprite by up
                // to 30 degrees either way.
                case 3: s->SetRotation(s->angle + (rnd.Range(-30, 30) << 16)); break;
                case 4: layer->ShowSprite(s, rnd.Next() % 4 != 0); break;
                case 5: s->SetPosition(SPRITE_KEEP, SPRITE_KEEP, rnd.Range(0, 10)); break;
                case 6: s->SetPosition(rnd.Range(-20, 480), rnd.Range(-20, 640), SPRITE_KEEP); break;
            }
        }
        stack.Draw(incremental.Surface());
        // Marks left over from earlier frames would make later redraws larger and could hide a
        // missing one.
        stack.ClearDirt();

        if (frame % 10 == 9) {
            BackBuffer full;
            SurfaceDesc d = full.Surface();
            // Draws each layer directly with the clip of the whole buffer, so the dirty grid has
            // no part in this picture.
            for (const auto &pair : stack.Layers()) pair.object->Draw(d);
            size_t first = 0;
            while (first < full.pixels.size() && incremental.pixels[first] == full.pixels[first]) ++first;
            // The index of the first difference is turned back into a place: 1000 would be
            // reported as 40,2.
            ASSERT_EQ(first, full.pixels.size()) << "frame " << frame << ": first difference at " << first % 480 << ","
                                                 << first / 480;
        }
    }
}
