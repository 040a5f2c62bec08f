// Random triangles of every filler, on and off the screen, degenerate and at any depth, into
// random clip rectangles: nothing may be written outside the rectangle, nor outside the
// target and depth buffer (guard zones around both; the sanitizers watch the rest).

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/rasterizer_fixture.h"
#include "render3d/raster/specialfill.h"
#include "render3d/raster/triangle.h"

using namespace render3d;
using namespace render3d_test;

namespace {

// Counted in values, on each side of both buffers: 4096 / 480 is a little over eight rows, so an
// overrun of up to eight rows lands in a zone that Damage checks.
constexpr int GUARD = 4096;
// A write of exactly this value looks like no write at all, which a random flat colour can do now
// and then. The depth buffer has its own pattern for the same purpose.
constexpr uint16_t SENTINEL = 0xA5A5;
constexpr uint16_t DEPTH_SENTINEL = 0x5A5A;

// Replaces the render target and depth buffer with larger, pattern-filled ones and offers random
// vertices, a random filler and a count of stray writes. The test must refill the patterns before
// each round, because Damage compares against them.
class TriangleFuzz : public RasterizerTest {
protected:
    // The base SetUp goes first so that ZBuffer already holds the pointer to be saved.
    // RenderTarget and ZBuffer then point past the front guard, into vectors that must not be
    // resized afterwards or both pointers would dangle.
    void SetUp() override {
        RasterizerTest::SetUp();
        ownZ_ = ZBuffer;
        guardedTarget_.assign(TARGET_PIXELS + 2 * GUARD, SENTINEL);
        guardedDepth_.assign(TARGET_PIXELS + 2 * GUARD, DEPTH_SENTINEL);
        RenderTarget = guardedTarget_.data() + GUARD;
        ZBuffer = guardedDepth_.data() + GUARD;
        // Covers widths 16 to 256, with the 16-wide texture at index 0 and the 256-wide one at
        // index 4.
        for (int log2 = 4; log2 <= 8; ++log2) {
            PalettedTexture &texture = textures_[log2 - 4];
            texture.log2Width = log2;
            texture.width = texture.height = 1 << log2;
            // Exactly W x W texels, so a read past them is caught.
            texture.texels.resize(size_t(1) << (2 * log2));
            // 7 is odd, so any 256 texels in a row take every palette index once, even in the
            // smallest texture.
            for (size_t i = 0; i < texture.texels.size(); ++i) texture.texels[i] = uint8_t(i * 7);
            for (int i = 0; i < 256; ++i) {
                texture.rgb565Palette[i] = uint16_t(0x1000 + i);
                // Blue sits at bit 0, green at bit 10 and red at bit 21, each with five clear bits
                // above it, so multiplying the whole word by up to 31 doesn't carry from one field
                // into the next.
                texture.spreadPalette[i] = uint32_t(i % 32) << 21 | uint32_t(i % 64) << 10 | uint32_t(i % 32);
            }
        }
    }
    void TearDown() override {
        // Put back before the base TearDown, which then finds the pointer its own SetUp left and
        // not one into guardedDepth_.
        ZBuffer = ownZ_;
        RasterizerTest::TearDown();
    }

    // The number and order of draws are part of the test: with a fixed seed, adding or removing
    // one changes every triangle after it.
    RasterVertex RandomVertex(TriangleRandom &random, int kind) {
        RasterVertex v{};
        switch (kind) {
        case 0:  // on screen and around it
            v.x = random.Range(-60, 540);
            v.y = random.Range(-60, 700);
            break;
        case 1:  // far off screen
            v.x = random.Range(-40000, 40000);
            v.y = random.Range(-40000, 40000);
            break;
        default:  // anything at all
            v.x = static_cast<int32_t>(random.Word());
            v.y = static_cast<int32_t>(random.Word());
            break;
        }
        // One time in three the coordinate is any 32-bit word. Otherwise it runs up to 300, just
        // past the widest texture's 256 texels.
        v.u = random.Next() % 3 == 0 ? random.Word() : static_cast<uint32_t>(random.Range(0, 300));
        v.v = random.Next() % 3 == 0 ? random.Word() : static_cast<uint32_t>(random.Range(0, 300));
        switch (random.Next() % 4) {
        case 0: v.z = static_cast<int32_t>(random.Word()); break;       // any, negative included
        case 1: v.z = random.Range(0, 0x7FFFFFFF); break;                // deep
        default: v.z = random.Range(0x20000, 0x4000000); break;          // in the depth range
        }
        v.light = random.Word();
        return v;
    }

    void Fill(TriangleRandom &random, const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
        // Texture and dither are drawn even for fillers that ignore them, so the random sequence
        // moves on by the same two steps before each choice of filler.
        const PalettedTexture &texture = textures_[random.Range(0, 4)];
        const int dither = random.Next() & 1;
        switch (random.Next() % 5) {
        case 0: DrawFlatTriangle(a, b, c, uint16_t(random.Word())); break;
        case 1: DrawGouraudTriangle(a, b, c, uint16_t(random.Word())); break;
        case 2: DrawTexturedTriangle(a, b, c, texture, dither); break;
        case 3: DrawLitTexturedTriangle(a, b, c, texture, dither); break;
        default: DrawGlowTriangle(a, b, c, uint16_t(random.Word())); break;
        }
    }

    // Counts the guard and outside-the-clip values that changed.
    int Damage(const ClipRectangle &clip) const {
        // Zero means nothing strayed. An empty clip rectangle excludes no pixel below, so then the
        // whole of both buffers must be untouched.
        int damaged = 0;
        for (int i = 0; i < GUARD; ++i) {
            damaged += guardedTarget_[i] != SENTINEL;
            damaged += guardedTarget_[GUARD + TARGET_PIXELS + i] != SENTINEL;
            damaged += guardedDepth_[i] != DEPTH_SENTINEL;
            damaged += guardedDepth_[GUARD + TARGET_PIXELS + i] != DEPTH_SENTINEL;
        }
        for (int y = 0; y < TARGET_HEIGHT; ++y)
            for (int x = 0; x < TARGET_WIDTH; ++x) {
                // Inside the rectangle any value is allowed, since the fillers may write there and
                // the test presets the depths.
                if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1) continue;
                damaged += RenderTarget[y * TARGET_WIDTH + x] != SENTINEL;
                damaged += ZBuffer[y * TARGET_WIDTH + x] != DEPTH_SENTINEL;
            }
        return damaged;
    }

    uint16_t *ownZ_ = nullptr;
    std::vector<uint16_t> guardedTarget_;
    std::vector<uint16_t> guardedDepth_;
    std::array<PalettedTexture, 5> textures_;
};

}  // namespace

TEST_F(TriangleFuzz, NothingIsWrittenOutsideTheClipRectangle) {
    TriangleRandom random(12345);
    int64_t drawn = 0;
    for (int round = 0; round < 120; ++round) {
        // std::fill writes in place, so the pointers set up in SetUp stay valid.
        std::fill(guardedTarget_.begin(), guardedTarget_.end(), SENTINEL);
        std::fill(guardedDepth_.begin(), guardedDepth_.end(), DEPTH_SENTINEL);
        ClipRectangle clip;
        if (round % 3 == 0) {
            clip = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
        } else {
            // x1 may equal x0, and y1 may equal y0, so empty rectangles are tried as well.
            clip.x0 = random.Range(0, 479);
            clip.x1 = random.Range(clip.x0, 480);
            clip.y0 = random.Range(0, 639);
            clip.y1 = random.Range(clip.y0, 640);
        }
        ClipRect = clip;
        // Depth buffer contents inside the clip: cleared or random, so that depth tests and
        // the pair rejection go both ways.
        for (int y = clip.y0; y < clip.y1; ++y)
            for (int x = clip.x0; x < clip.x1; ++x)
                ZBuffer[y * TARGET_WIDTH + x] = round & 1 ? uint16_t(random.Word()) : DEPTH_CLEAR;
        for (int i = 0; i < 150; ++i) {
            // One triangle in eight has unrestricted corners, about 7 in 32 lie far off screen,
            // and the remaining 21 in 32 are near it.
            const int kind = random.Next() % 8 == 0 ? 2 : (random.Next() % 4 == 0 ? 1 : 0);
            // Each vertex has its own statement because the evaluation order of function arguments
            // is unspecified, and the draws would then depend on the compiler.
            RasterVertex a = RandomVertex(random, kind);
            RasterVertex b = RandomVertex(random, kind);
            RasterVertex c = RandomVertex(random, kind);
            switch (random.Next() % 6) {
            case 0: b.y = a.y; break;                                    // horizontal top or bottom
            case 1: c = a; break;                                        // two corners the same
            case 2: c.x = a.x + 2 * (b.x - a.x); c.y = a.y + 2 * (b.y - a.y); break;  // collinear
            default: break;
            }
            Fill(random, a, b, c);
        }
        // Counts each changed pixel once per round, however often it was overdrawn. Damage then
        // confirms that all of them lie inside the clip.
        for (int i = 0; i < TARGET_PIXELS; ++i) drawn += RenderTarget[i] != SENTINEL;
        ASSERT_EQ(Damage(clip), 0) << "round " << round << " clip " << clip.x0 << "," << clip.y0 << " " << clip.x1
                                   << "," << clip.y1;
    }
    EXPECT_GT(drawn, 2000000);  // the triangles did reach the clip rectangles
}
