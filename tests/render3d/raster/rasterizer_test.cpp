#include "render3d/raster/rasterizer.h"

#include <gtest/gtest.h>

#include "render3d/raster/span_local.h"
#include "support/rasterizer_fixture.h"

using namespace render3d;
using namespace render3d_test;

namespace {

class Rasterizer : public RasterizerTest {};

// ClipRect is constant-initialised, so this sees it before any test changes it.
const ClipRectangle g_clipAtStart = ClipRect;

}  // namespace

TEST_F(Rasterizer, ReciprocalTableAndDivisionBeyondIt) {
    EXPECT_EQ(ReciprocalTable[1], 65536);
    EXPECT_EQ(ReciprocalTable[3], 21845);
    EXPECT_EQ(ReciprocalTable[2048], 32);
    EXPECT_EQ(Reciprocal(3), 21845);
    EXPECT_EQ(Reciprocal(2049), 31);
    EXPECT_EQ(Reciprocal(70000), 0);
    // Ramps multiply in 64 bits: a depth change of 2^29 over 3 rows.
    EXPECT_EQ(RampStep(0x20000000, Reciprocal(3)), 178954240);
    EXPECT_EQ(RampStep(-0x20000000, Reciprocal(3)), -178954240);
}

TEST_F(Rasterizer, DefaultClipRectangleIsTheWholeTarget) {
    EXPECT_EQ(g_clipAtStart.x0, 0);
    EXPECT_EQ(g_clipAtStart.y0, 0);
    EXPECT_EQ(g_clipAtStart.x1, 480);
    EXPECT_EQ(g_clipAtStart.y1, 640);
}

TEST_F(Rasterizer, ClearZBufferCoversExactlyTheClipRectangle) {
    std::fill_n(ZBuffer, TARGET_PIXELS, 7);
    ClipRect = {0, 0, 480, 512};
    ClearZBuffer();
    EXPECT_EQ(Depth(0, 0), 0xFFFF);
    EXPECT_EQ(Depth(479, 511), 0xFFFF);
    EXPECT_EQ(Depth(0, 512), 7);
    EXPECT_EQ(Depth(479, 639), 7);
    EXPECT_EQ(std::count(ZBuffer, ZBuffer + TARGET_PIXELS, 0xFFFF), 480 * 512);

    std::fill_n(ZBuffer, TARGET_PIXELS, 7);
    ClipRect = {100, 20, 300, 40};
    ClearZBuffer();
    EXPECT_EQ(std::count(ZBuffer, ZBuffer + TARGET_PIXELS, 0xFFFF), 200 * 20);
    EXPECT_EQ(Depth(100, 20), 0xFFFF);
    EXPECT_EQ(Depth(299, 39), 0xFFFF);
    EXPECT_EQ(Depth(99, 20), 7);
    EXPECT_EQ(Depth(300, 20), 7);
    EXPECT_EQ(Depth(100, 19), 7);
    EXPECT_EQ(Depth(100, 40), 7);
}

TEST_F(Rasterizer, ClearScreenRowsFillsWhole384PixelBlocksFromRowStart) {
    struct Case {
        ClipRectangle clip;
        int pixels;
    };
    const Case cases[] = {
        {{0, 0, 480, 512}, 480 * 512},   // 640 blocks: exactly 512 rows
        {{0, 100, 480, 102}, 768},       // 2 rows: 2 blocks, 192 pixels of the second row left
        {{0, 100, 480, 101}, 384},       // 1 row: 1 block
        {{0, 100, 480, 100}, 0},         // no row: nothing
        {{0, 0, 480, 640}, 480 * 640},
        {{100, 10, 200, 14}, 480 * 4},   // always whole rows from column 0
    };
    for (const Case &c : cases) {
        Reset();
        ClipRect = c.clip;
        ClearScreenRows(0x1234);
        const int filled = static_cast<int>(std::count(target_.begin(), target_.end(), 0x1234));
        EXPECT_EQ(filled, c.pixels) << c.clip.y0 << ".." << c.clip.y1;
        if (c.pixels > 0) {
            EXPECT_EQ(Pixel(0, c.clip.y0), 0x1234);
            EXPECT_EQ(target_[c.clip.y0 * 480 + c.pixels - 1], 0x1234);
        }
        if (c.clip.y0 > 0) {
            EXPECT_EQ(Pixel(479, c.clip.y0 - 1), 0);
        }
    }
}

// One pixel at column 10 of row 0 at depth z; true when it was drawn.
static bool DrawsAt(Fixed z) {
    const uint16_t before = RenderTarget[10];
    RenderTarget[10] = 0;
    FlatSpan(Fx(10), Fx(11), 0, 0xFFFF, z, z);
    const bool drawn = RenderTarget[10] == 0xFFFF;
    if (!drawn) RenderTarget[10] = before;
    return drawn;
}

TEST_F(Rasterizer, DepthRuleIsStrictlyBelowOnTheUnsignedKey) {
    EXPECT_EQ(DepthKey(0x400000), 4096u);
    EXPECT_EQ(DepthKey(-1), 0x3FFFFFu);

    EXPECT_FALSE(DrawsAt(0xFFFF << 10));  // key 0xFFFF over a cleared pixel
    EXPECT_TRUE(DrawsAt(0x400000));       // 64.0: key 4096
    EXPECT_EQ(Depth(10, 0), 4096);
    EXPECT_FALSE(DrawsAt(0x408000));      // 64.5 is hidden
    EXPECT_FALSE(DrawsAt(0x400000));      // an equal key loses
    EXPECT_FALSE(DrawsAt(0x4003FF));      // ... and so does a deeper z of the same key
    EXPECT_TRUE(DrawsAt(0x3FFFFF));       // key 4095
    EXPECT_EQ(Depth(10, 0), 4095);

    Reset();
    EXPECT_FALSE(DrawsAt(-0x10000));      // a negative z never passes
    EXPECT_FALSE(DrawsAt(INT32_MIN));
    // Keys of 65536 and up are compared in 32 bits, never truncated to 16.
    EXPECT_FALSE(DrawsAt(0x4000000));     // key 0x10000 would be 0 in 16 bits
    EXPECT_EQ(Depth(10, 0), 0xFFFF);
}
