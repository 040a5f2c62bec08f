#include "render3d/raster/span_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "support/rasterizer_fixture.h"

using namespace render3d;
using namespace render3d_test;

namespace {

class Spans : public RasterizerTest {
protected:
    // One plain or dithered 16-wide texture span on row y.
    void TexRow(int y, int32_t xl, int32_t xr, uint32_t ul, uint32_t vl, uint32_t ur, uint32_t vr, bool dithered,
                int32_t zl = 0x100000, int32_t zr = 0x100000) {
        const TextureSpanEnds ends = {xl, xr, ul, vl, ur, vr, zl, zr, 0, 0};
        DitherRowParity = y & 1;
        SpanTable[dithered ? SPAN_TABLE_DITHERED : 0](ends, target_.data() + y * 480, ZBuffer + y * 480,
                                                      texture_);
    }

    // The dither offset added to u and v at pixel `index` of a dithered span of n pixels
    // starting at column `start` on row y, decoded from which texel each threshold reaches.
    uint32_t OffsetAt(int y, int start, int n, int index) {
        uint32_t offset = 0;
        for (uint32_t threshold : {0x2000u, 0x4000u, 0x6000u, 0x8000u}) {
            Reset();
            const uint32_t u = 0x10000 - threshold;
            TexRow(y, start << 16, (start + n - 1) << 16, u, 0, u, 0, true);
            const int column = start + index;
            EXPECT_NE(Pixel(column, y), 0) << "column " << column;
            if (Pixel(column, y) - 1 == 1) offset = threshold;
        }
        return offset;
    }

    const PalettedTexture texture_ = IdentityTexture();
};

}  // namespace

TEST_F(Spans, FlatCoverageRoundsBothEndsAndLeavesTheRightOut) {
    FlatSpan(Fx(9.5), Fx(12.49), 5 * 480, 0x1111, 0x100000, 0x100000);
    EXPECT_EQ(Covered(5), (std::vector<int>{10, 11}));
    FlatSpan(Fx(20.49), Fx(20.5), 6 * 480, 0x1111, 0x100000, 0x100000);
    EXPECT_EQ(Covered(6), (std::vector<int>{20}));
    FlatSpan(Fx(30.0), Fx(30.49), 7 * 480, 0x1111, 0x100000, 0x100000);  // n = 0
    FlatSpan(Fx(30.0), Fx(25.0), 7 * 480, 0x1111, 0x100000, 0x100000);   // n < 0
    EXPECT_TRUE(Covered(7).empty());
}

TEST_F(Spans, FlatDepthStepIsASignedDivisionTowardZero) {
    // 3 pixels, z falling by 3074: the step is -1024 (not -1025), keys 100, 99, 98.
    FlatSpan(Fx(0), Fx(3), 0, 0x1111, 102400, 102400 - 3074);
    EXPECT_EQ(Depth(0, 0), 100);
    EXPECT_EQ(Depth(1, 0), 99);
    EXPECT_EQ(Depth(2, 0), 98);
}

TEST_F(Spans, FlatLeftClipAdvancesDepthAndRightClipCuts) {
    // From -3 to 5 with z rising 1024 per pixel: column 0 gets the key of the fourth pixel.
    FlatSpan(Fx(-3), Fx(5), 0, 0x1111, 100 * 1024, 108 * 1024);
    EXPECT_EQ(Covered(0), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Depth(0, 0), 103);
    EXPECT_EQ(Depth(4, 0), 107);
    FlatSpan(Fx(470), Fx(490), 480, 0x1111, 0x100000, 0x100000);
    EXPECT_EQ(Covered(1).size(), 10u);
    EXPECT_EQ(Covered(1).back(), 479);

    ClipRect = {100, 0, 200, 640};
    FlatSpan(Fx(90), Fx(95), 2 * 480, 0x1111, 0x100000, 0x100000);    // ends left of x0
    FlatSpan(Fx(200), Fx(210), 2 * 480, 0x1111, 0x100000, 0x100000);  // starts at x1
    EXPECT_TRUE(Covered(2).empty());
    FlatSpan(Fx(95), Fx(205), 3 * 480, 0x1111, 0x100000, 0x100000);
    EXPECT_EQ(Covered(3).front(), 100);
    EXPECT_EQ(Covered(3).back(), 199);
}

TEST_F(Spans, GouraudScalesEachChannelByItsLightByte) {
    // Light bytes 255, 128, 0 on a white face: red 30, green 31, blue 0.
    const SpanLight light = {255 << 16, 128 << 16, 0};
    GouraudSpan(Fx(0), Fx(4), 0, 0xFFFF, 0x100000, 0x100000, light, light);
    EXPECT_EQ(Pixel(0, 0), Rgb565(30, 31, 0));
    EXPECT_EQ(Pixel(3, 0), Rgb565(30, 31, 0));
    EXPECT_EQ(Pixel(4, 0), 0);
    EXPECT_EQ(Depth(0, 0), 0x100000 >> 10);
}

TEST_F(Spans, GouraudRampsStepThroughTheReciprocal) {
    // Red light 0 to 255 over 4 pixels: the step is 63.75, channel (31 x (L >> 8)) >> 16.
    const SpanLight left = {0, 0, 0};
    const SpanLight right = {255 << 16, 0, 255 << 16};
    GouraudSpan(Fx(0), Fx(4), 0, 0xF81F, 0x100000, 0x100000, left, right);
    EXPECT_EQ(Pixel(0, 0), Rgb565(0, 0, 0));
    EXPECT_EQ(Pixel(1, 0), Rgb565(7, 0, 7));
    EXPECT_EQ(Pixel(2, 0), Rgb565(15, 0, 15));
    EXPECT_EQ(Pixel(3, 0), Rgb565(23, 0, 23));
    // The left clip counts from the rounded start and advances the ramps as well.
    ClipRect = {2, 0, 480, 640};
    GouraudSpan(Fx(0), Fx(4), 480, 0xF81F, 0x100000, 0x100000, left, right);
    EXPECT_EQ(Covered(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(Pixel(2, 1), Rgb565(15, 0, 15));
}

TEST_F(Spans, GouraudDarkEndNeverWrapsToBright) {
    // Light 1.00002 to 0 over a long span: the ramp's rounding dips below zero at the end.
    const SpanLight left = {65537, 65537, 65537};
    const SpanLight right = {0, 0, 0};
    GouraudSpan(Fx(0), Fx(480), 0, 0xFFFF, 0x100000, 0x100000, left, right);
    EXPECT_EQ(Pixel(479, 0), 0);
    EXPECT_EQ(Depth(479, 0), 0x100000 >> 10);
}

// The gouraud span against a pixel-by-pixel model of it: every channel is the colour times
// its clamped light, and only nearer pixels are written. Ramps inside and outside 0..255,
// long and short spans, clipped ends and a depth buffer that is partly nearer.
TEST_F(Spans, GouraudMatchesThePerPixelModel) {
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto between = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1)); };
    for (int trial = 0; trial < 400; ++trial) {
        Reset();
        ClipRect = {between(0, 40), 0, between(440, 480), 1};
        for (int x = 0; x < 480; ++x) Depth(x, 0) = static_cast<uint16_t>(between(0x300, 0x500));
        const int32_t xl = between(-30, 470) << 16 | between(0, 0xFFFF);
        const int32_t xr = xl + (between(0, 500) << 16);
        const int32_t zl = between(0x90000, 0x150000), zr = between(0x90000, 0x150000);
        auto light = [&] { return next() % 4 == 0 ? between(-0x20000, 0x1100000) : between(0, 0xFF0000); };
        const SpanLight left = {light(), light(), light()}, right = {light(), light(), light()};
        const uint16_t colour = static_cast<uint16_t>(next());
        std::vector<uint16_t> pixels(480), depths(480);
        for (int x = 0; x < 480; ++x) pixels[x] = Pixel(x, 0), depths[x] = Depth(x, 0);

        int32_t x = (xl + 0x8000) >> 16;
        const int32_t n = ((xr + 0x8000) >> 16) - x;
        if (n > 0) {
            const int32_t r = Reciprocal(n);
            const int32_t dz = RampStep(zr - zl, r), dr = RampStep(right.red - left.red, r),
                          dg = RampStep(right.green - left.green, r), db = RampStep(right.blue - left.blue, r);
            for (int32_t i = 0; i < n; ++i, ++x) {
                if (x < ClipRect.x0 || x >= ClipRect.x1) continue;
                const uint32_t key = static_cast<uint32_t>(zl + i * dz) >> 10;
                if (key >= depths[x]) continue;
                auto lit = [](int32_t c, int32_t l, int32_t max) { return std::clamp((c * (l >> 8)) >> 16, 0, max); };
                pixels[x] = static_cast<uint16_t>(lit(colour >> 11, left.red + i * dr, 31) << 11 |
                                                  lit((colour >> 5) & 63, left.green + i * dg, 63) << 5 |
                                                  lit(colour & 31, left.blue + i * db, 31));
                depths[x] = static_cast<uint16_t>(key);
            }
        }
        GouraudSpan(xl, xr, 0, colour, zl, zr, left, right);
        for (int x = 0; x < 480; ++x) {
            ASSERT_EQ(Pixel(x, 0), pixels[x]) << "trial " << trial << " column " << x;
            ASSERT_EQ(Depth(x, 0), depths[x]) << "trial " << trial << " column " << x;
        }
    }
}

// Spans around the lengths where whole blocks of eight pixels end (the last block overlaps
// the one before it), with depths whose keys reach past 16 bits or come from a negative z,
// over a buffer that alternates nearer and farther pixels.
TEST_F(Spans, GouraudBlocksAndTailsKeepEveryKey) {
    struct Case {
        int32_t n;
        int32_t zl;
        int32_t zr;
    };
    const Case cases[] = {
        {7, 0x100000, 0x110000},   {8, 0x100000, 0x110000},   {9, 0x100000, 0x180000},
        {15, 0x3FFF000, 0x4001000}, {16, 0x3FFFC00, 0x4000400}, {17, -0x2000, 0x2000},
        {23, 0x7FFFFC00, 0x7FFFFC00}, {31, -0x7FFF0000, -0x7FFF0000}, {40, 0x200, 0x4000000},
    };
    for (const Case &c : cases) {
        Reset();
        for (int x = 0; x < 480; ++x) Depth(x, 0) = static_cast<uint16_t>(x % 3 == 0 ? 0xFFFF : 0x7F + 0x1000 * (x % 16));
        const SpanLight left = {0x10000, 0x800000, 0xFF0000}, right = {0xFF0000, 0x400000, 0x20000};
        const int32_t start = 3;
        std::vector<uint16_t> pixels(480), depths(480);
        for (int x = 0; x < 480; ++x) pixels[x] = Pixel(x, 0), depths[x] = Depth(x, 0);
        const int32_t r = Reciprocal(c.n);
        const int32_t dz = RampStep(c.zr - c.zl, r), dr = RampStep(right.red - left.red, r),
                      dg = RampStep(right.green - left.green, r), db = RampStep(right.blue - left.blue, r);
        for (int32_t i = 0; i < c.n; ++i) {
            const int32_t x = start + i;
            const uint32_t key = static_cast<uint32_t>(c.zl + i * dz) >> 10;
            if (key >= depths[x]) continue;
            auto lit = [](int32_t ch, int32_t l) { return (ch * (l >> 8)) >> 16; };
            pixels[x] = static_cast<uint16_t>(lit(0x1F, left.red + i * dr) << 11 | lit(0x3F, left.green + i * dg) << 5 |
                                              lit(0x1F, left.blue + i * db));
            depths[x] = static_cast<uint16_t>(key);
        }
        GouraudSpan(start << 16, (start + c.n) << 16, 0, 0xFFFF, c.zl, c.zr, left, right);
        for (int x = 0; x < 480; ++x) {
            ASSERT_EQ(Pixel(x, 0), pixels[x]) << "n " << c.n << " column " << x;
            ASSERT_EQ(Depth(x, 0), depths[x]) << "n " << c.n << " column " << x;
        }
    }
}

TEST_F(Spans, TextureCoverageTruncatesTheStartAndIncludesBothEnds) {
    TexRow(0, Fx(9.5), Fx(12.49), 0, 0, 0, 0, false);
    EXPECT_EQ(Covered(0), (std::vector<int>{9, 10, 11}));
    TexRow(1, Fx(20), Fx(20), 0, 0, 0, 0, false);  // one pixel
    EXPECT_EQ(Covered(1), (std::vector<int>{20}));
    TexRow(2, Fx(20), Fx(19.99), 0, 0, 0, 0, false);  // n = 0
    TexRow(2, Fx(20), Fx(10), 0, 0, 0, 0, false);     // n < 0
    EXPECT_TRUE(Covered(2).empty());
    ClipRect = {100, 0, 200, 640};
    TexRow(3, Fx(200), Fx(210), 0, 0, 0, 0, false);
    TexRow(3, Fx(90), Fx(99.9), 0, 0, 0, 0, false);
    EXPECT_TRUE(Covered(3).empty());
    TexRow(4, Fx(90), Fx(100), 0, 0, 0, 0, false);
    EXPECT_EQ(Covered(4), (std::vector<int>{100}));
}

TEST_F(Spans, TextureStepsAndLeftClip) {
    // u from 0 to 4 over 5 pixels: step 0.8 (52428), columns 0, 0, 1, 2, 3.
    TexRow(0, Fx(0), Fx(4), 0, 0, 4 << 16, 0, false);
    EXPECT_EQ(Pixel(0, 0), 1);
    EXPECT_EQ(Pixel(1, 0), 1);
    EXPECT_EQ(Pixel(2, 0), 2);
    EXPECT_EQ(Pixel(3, 0), 3);
    EXPECT_EQ(Pixel(4, 0), 4);
    // The same span from -2: the clip skips two steps of u.
    TexRow(1, Fx(-2), Fx(2), 0, 0, 4 << 16, 0, false);
    EXPECT_EQ(Covered(1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Pixel(0, 1), 2);
    EXPECT_EQ(Pixel(2, 1), 4);
}

TEST_F(Spans, TextureRepeatsAndCoordinatesWrap) {
    // 16 wide: u = 16 is column 0, v = 17 is row 1; u just below 0 is column 15.
    TexRow(0, Fx(0), Fx(0), 16 << 16, 17 << 16, 16 << 16, 17 << 16, false);
    EXPECT_EQ(Pixel(0, 0), 16 + 0 + 1);
    TexRow(1, Fx(0), Fx(0), 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFFFFFFFFu, false);
    EXPECT_EQ(Pixel(0, 1), 15 * 16 + 15 + 1);
    // A 64-wide texture maps u = 64 to column 0.
    PalettedTexture texture;
    texture.log2Width = 6;
    texture.width = texture.height = 64;
    texture.texels.assign(64 * 64, 0);
    texture.texels[1] = 1;
    texture.rgb565Palette[0] = 0x0101;
    texture.rgb565Palette[1] = 0x0202;
    const TextureSpanEnds ends = {0, Fx(1), 64u << 16, 0, 66u << 16, 0, 0x100000, 0x100000, 0, 0};
    SpanTable[2](ends, target_.data() + 2 * 480, ZBuffer + 2 * 480, texture);
    EXPECT_EQ(Pixel(0, 2), 0x0101);
    EXPECT_EQ(Pixel(1, 2), 0x0202);
}

TEST_F(Spans, DitherOffsetsFollowRowAndStartParity) {
    struct Case {
        int row;
        int start;
        uint32_t first;
        uint32_t second;
    };
    // Row parity 0 / 1, start parity 0 / 1. An odd start draws its first pixel alone.
    const Case cases[] = {
        {10, 2, 0x4000, 0x2000},
        {10, 3, 0x6000, 0x0000},
        {11, 2, 0x2000, 0x8000},
        {11, 3, 0x4000, 0x6000},
    };
    for (const Case &c : cases) {
        const int firstPair = c.start & 1;
        SCOPED_TRACE(testing::Message() << "row " << c.row << " start " << c.start);
        EXPECT_EQ(OffsetAt(c.row, c.start, 6, firstPair), c.first);
        EXPECT_EQ(OffsetAt(c.row, c.start, 6, firstPair + 1), c.second);
        EXPECT_EQ(OffsetAt(c.row, c.start, 6, firstPair + 2), c.first);
        EXPECT_EQ(OffsetAt(c.row, c.start, 6, firstPair + 3), c.second);
    }
    // Single first and trailing pixels are not dithered.
    EXPECT_EQ(OffsetAt(10, 3, 4, 0), 0u);
    EXPECT_EQ(OffsetAt(10, 2, 3, 2), 0u);
    EXPECT_EQ(OffsetAt(11, 2, 3, 2), 0u);
    // The start parity is the unclipped one: from -1 the first drawn pair at 0 uses a = 1.
    EXPECT_EQ(OffsetAt(10, -1, 5, 1), 0x6000u);
    EXPECT_EQ(OffsetAt(10, -1, 5, 2), 0u);
}

TEST_F(Spans, DitherSamplesAQuarterAndAnEighthOnEvenRows) {
    // Even row, even column: the pair samples u + 0.25 and u + 0.125 (and v alike).
    TexRow(0, Fx(0), Fx(1), 0xC000, 0xC000, 0xC000, 0xC000, true);
    EXPECT_EQ(Pixel(0, 0), 16 + 1 + 1);  // 1.0, 1.0
    EXPECT_EQ(Pixel(1, 0), 0 + 1);       // 0.875, 0.875
    // Odd row: u + 0.125 and u + 0.5.
    TexRow(1, Fx(0), Fx(1), 0xE000, 0x8000, 0xE000, 0x8000, true);
    EXPECT_EQ(Pixel(0, 1), 0 + 1 + 1);   // u 1.0, v 0.625
    EXPECT_EQ(Pixel(1, 1), 16 + 1 + 1);  // u 1.375, v 1.0
}

TEST_F(Spans, PairRejectionComparesBothStoredDepthsAsOneWord) {
    const int32_t z = 0x20000;  // key 0x80
    // First stored depth far, second very near: the word 0x0001FFFF is below z, both skipped.
    Depth(0, 0) = 0xFFFF;
    Depth(1, 0) = 0x0001;
    TexRow(0, Fx(0), Fx(1), 0, 0, 0, 0, false, z, z);
    EXPECT_EQ(Pixel(0, 0), 0);
    EXPECT_EQ(Depth(0, 0), 0xFFFF);
    // Word 0x0002FFFF is not below z: each pixel is tested on its own.
    Depth(0, 1) = 0xFFFF;
    Depth(1, 1) = 0x0002;
    TexRow(1, Fx(0), Fx(1), 0, 0, 0, 0, false, z, z);
    EXPECT_EQ(Pixel(0, 1), 1);
    EXPECT_EQ(Depth(0, 1), 0x80);
    EXPECT_EQ(Pixel(1, 1), 0);
    EXPECT_EQ(Depth(1, 1), 2);
    // A single first pixel is never rejected with a pair: column 1 alone, then pair 2-3.
    Depth(1, 2) = 0xFFFF;
    Depth(2, 2) = 0xFFFF;
    Depth(3, 2) = 0x0001;
    TexRow(2, Fx(1), Fx(3), 0, 0, 0, 0, false, z, z);
    EXPECT_EQ(Covered(2), (std::vector<int>{1}));
    // A rejected pair still advances u by two steps: u runs 0, 1, 2, 3.
    Depth(0, 3) = 0xFFFF;
    Depth(1, 3) = 0x0001;
    TexRow(3, Fx(0), Fx(3), 0, 0, 4 << 16, 0, false, z, z);
    EXPECT_EQ(Covered(3), (std::vector<int>{2, 3}));
    EXPECT_EQ(Pixel(2, 3), 2 + 1);
    EXPECT_EQ(Pixel(3, 3), 3 + 1);
}

// The plain and lit texture spans against a pixel-by-pixel model of the pair rules: a first
// odd column alone, then aligned pairs that are skipped together when their stored word is
// below the raw depth of their first pixel and else tested pixel by pixel, then a last
// column alone. Short and long spans, both clipped ends, light ramps below zero, and stored
// depths that are far, farther than the keys, or so near that pairs are rejected.
TEST_F(Spans, TextureMatchesThePerPixelPairModel) {
    PalettedTexture texture = IdentityTexture();
    for (int i = 0; i < 256; ++i) {
        texture.texels[i] = static_cast<uint8_t>(i * 37 + 11);
        texture.spreadPalette[i] = (i & 31u) << 21 | ((i * 3u) & 63) << 10 | ((i * 7u) & 31);
    }
    uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto between = [&](int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int trial = 0; trial < 800; ++trial) {
        const bool lit = trial % 2 == 1;
        Reset();
        ClipRect = {between(0, 20), 0, between(460, 480), 1};
        for (int x = 0; x < 480; ++x) {
            const uint32_t pick = next() % 4;
            Depth(x, 0) = static_cast<uint16_t>(pick == 0 ? 0xFFFF : pick == 1 ? between(0, 0x20) : between(0x300, 0x500));
        }
        TextureSpanEnds ends{};
        ends.xl = between(-20, 470) << 16 | between(0, 0xFFFF);
        ends.xr = ends.xl + between(0, next() % 3 == 0 ? 0x1F00000 : 0x180000);
        ends.ul = next(), ends.vl = next(), ends.ur = next(), ends.vr = next();
        ends.zl = between(0x90000, 0x150000), ends.zr = between(0x90000, 0x150000);
        ends.lightLeft = static_cast<uint32_t>(between(-0x20000, 0xFF0000));
        ends.lightRight = static_cast<uint32_t>(between(0, 0xFF0000));
        std::vector<uint16_t> pixels(480), depths(480);
        for (int x = 0; x < 480; ++x) pixels[x] = Pixel(x, 0), depths[x] = Depth(x, 0);

        const int32_t first = ends.xl >> 16;
        const int32_t n = ((ends.xr - ends.xl) >> 16) + 1;
        const int32_t r = Reciprocal(n);
        const uint32_t du = static_cast<uint32_t>(RampStep(static_cast<int32_t>(ends.ur - ends.ul), r));
        const uint32_t dv = static_cast<uint32_t>(RampStep(static_cast<int32_t>(ends.vr - ends.vl), r));
        const uint32_t dz = static_cast<uint32_t>(RampStep(ends.zr - ends.zl, r));
        const uint32_t dl =
            lit ? static_cast<uint32_t>(RampStep(static_cast<int32_t>(ends.lightRight - ends.lightLeft), r)) : 0;
        auto zAt = [&](int32_t x) { return static_cast<uint32_t>(ends.zl) + static_cast<uint32_t>(x - first) * dz; };
        auto colourAt = [&](int32_t x) -> uint16_t {
            const uint32_t i = static_cast<uint32_t>(x - first);
            const uint32_t u = ends.ul + i * du, v = ends.vl + i * dv;
            const uint8_t texel = texture.texels[((v >> 16) & 15) << 4 | ((u >> 16) & 15)];
            if (!lit) return texture.rgb565Palette[texel];
            const int32_t light = static_cast<int32_t>(ends.lightLeft + i * dl);
            const uint32_t w = (texture.spreadPalette[texel] * (static_cast<uint32_t>(std::max(light, 0)) >> 19)) >> 5;
            return static_cast<uint16_t>(((w >> 10) & 0xF800) | ((w >> 5) & 0x07E0) | (w & 0x1F));
        };
        auto test = [&](int32_t x, uint32_t stored) {
            const uint32_t key = zAt(x) >> 10;
            if (key < stored) pixels[x] = colourAt(x), depths[x] = static_cast<uint16_t>(key);
        };
        const int32_t from = std::max(first, ClipRect.x0), to = std::min(first + n, ClipRect.x1);
        int32_t x = from;
        if (x < to && (x & 1)) test(x, depths[x]), ++x;
        for (; x + 1 < to; x += 2) {
            const uint32_t word = depths[x] | static_cast<uint32_t>(depths[x + 1]) << 16;
            if (word < zAt(x)) continue;
            const uint32_t second = depths[x + 1];
            test(x, depths[x]);
            test(x + 1, second);
        }
        if (x < to) test(x, depths[x]);

        SpanTable[lit ? SPAN_TABLE_LIT : 0](ends, target_.data(), ZBuffer, texture);
        for (int c = 0; c < 480; ++c) {
            ASSERT_EQ(Pixel(c, 0), pixels[c]) << "trial " << trial << " column " << c;
            ASSERT_EQ(Depth(c, 0), depths[c]) << "trial " << trial << " column " << c;
        }
    }
}

TEST_F(Spans, OnlyTheTextureSpansRejectPairs) {
    // A stored word 0x0001FFFF below the new z: a texture span skips the pair, the other
    // spans test each pixel of it and draw the first.
    const int32_t z = 0x20000;  // key 0x80
    const SpanLight light = {255 << 16, 255 << 16, 255 << 16};
    const std::function<void(int)> spans[] = {
        [&](int y) { FlatSpan(Fx(0), Fx(2), y * 480, 0xFFFF, z, z); },
        [&](int y) { GouraudSpan(Fx(0), Fx(2), y * 480, 0xFFFF, z, z, light, light); },
        [&](int y) {
            GlowSpan(Fx(0), Fx(1), target_.data() + y * 480, ZBuffer + y * 480, 0x0841, 128 << 16, 128 << 16, z, z);
        },
    };
    for (int y = 0; y < 3; ++y) {
        Depth(0, y) = 0xFFFF;
        Depth(1, y) = 0x0001;
        spans[y](y);
        EXPECT_EQ(Covered(y), (std::vector<int>{0})) << "span " << y;
        EXPECT_EQ(Depth(0, y), 0x80) << "span " << y;
        EXPECT_EQ(Depth(1, y), 0x0001) << "span " << y;
    }
}

TEST_F(Spans, LitTexelScalesTheSpreadColourByTheIntensity) {
    struct Case {
        uint32_t lightByte;
        uint16_t colour;
    };
    const Case cases[] = {
        {255, Rgb565(30, 61, 30)},  // intensity 31
        {128, Rgb565(15, 31, 15)},  // intensity 16: halves
        {8, Rgb565(0, 1, 0)},       // intensity 1
        {7, 0},                     // intensity 0: black
        {0, 0},
    };
    for (const Case &c : cases) {
        Reset();
        for (int lit = 0; lit < 2; ++lit) {
            const TextureSpanEnds ends = {0, Fx(1), 0, 0, 0, 0, 0x100000, 0x100000, c.lightByte << 16,
                                          c.lightByte << 16};
            SpanTable[SPAN_TABLE_LIT + lit * SPAN_TABLE_DITHERED](ends, target_.data() + lit * 480, ZBuffer + lit * 480,
                                                                 texture_);
            EXPECT_EQ(Pixel(0, lit), c.colour) << c.lightByte;
        }
    }
}

TEST_F(Spans, LitRampsStepAndTheDarkEndStaysDark) {
    // Intensity byte 0 to 255 over 4 pixels: 0, 63.75, 127.5, 191.25 -> I = 0, 7, 15, 23.
    const TextureSpanEnds ramp = {0, Fx(3), 0, 0, 0, 0, 0x100000, 0x100000, 0, 255u << 16};
    SpanTable[SPAN_TABLE_LIT](ramp, target_.data(), ZBuffer, texture_);
    EXPECT_EQ(Pixel(0, 0), 0);
    EXPECT_EQ(Pixel(1, 0), Rgb565(6, 13, 6));    // (31 x 7) >> 5, (63 x 7) >> 5
    EXPECT_EQ(Pixel(3, 0), Rgb565(22, 45, 22));  // x 23
    // A ramp whose rounding dips below zero at its dark end gives black, not full light.
    const TextureSpanEnds dark = {0, Fx(479), 0, 0, 0, 0, 0x100000, 0x100000, 65537, 0};
    SpanTable[SPAN_TABLE_LIT](dark, target_.data() + 480, ZBuffer + 480, texture_);
    EXPECT_EQ(Pixel(479, 1), 0);
    EXPECT_EQ(Depth(479, 1), 0x100000 >> 10);
}
