// The texture and gouraud fillers draw whole triangles with their own row set-up: every pixel
// and every depth key must be what the shared scan with the row spans (SpanTable, GouraudSpan)
// draws, for tiny and large faces, clipped or not, over depth buffers that make the depth tests
// and the texture spans' pair rejection go both ways.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "support/rasterizer_fixture.h"
#include "render3d/raster/span_local.h"
#include "render3d/raster/triangle.h"
#include "render3d/raster/trianglesetup_local.h"

using namespace render3d;
using namespace render3d_test;

namespace {

// The rows of a gouraud triangle as the scan hands them to GouraudSpan.
void ReferenceGouraud(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour) {
    auto ramps = [](const RasterVertex &v) -> std::array<uint32_t, 3> {
        return {(v.light >> 24) & 0xFF, (v.light >> 16) & 0xFF, (v.light >> 8) & 0xFF};
    };
    ScanTriangle<3>(a, b, c, ramps, [&](int32_t y, const TriangleEdge<3> &left, const TriangleEdge<3> &right) {
        auto light = [](const TriangleEdge<3> &edge) {
            return SpanLight{int32_t(edge.ramp[0]), int32_t(edge.ramp[1]), int32_t(edge.ramp[2])};
        };
        GouraudSpan(left.x, right.x, y * TARGET_WIDTH, colour, left.z, right.z, light(left), light(right));
    });
}

// The rows of a texture triangle as the scan hands them to the row spans.
void ReferenceTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                       const PalettedTexture &texture, bool lit, int32_t dither) {
    const TextureSpanFunction span =
        SpanTable[(texture.log2Width - 4) + (dither ? SPAN_TABLE_DITHERED : 0) + (lit ? SPAN_TABLE_LIT : 0)];
    auto ramps = [lit](const RasterVertex &v) -> std::array<uint32_t, 3> {
        return {v.u, v.v, lit ? (v.light >> 16) & 0xFF : 0u};
    };
    ScanTriangle<3>(a, b, c, ramps, [&](int32_t y, const TriangleEdge<3> &left, const TriangleEdge<3> &right) {
        DitherRowParity = y & 1;
        const TextureSpanEnds ends = {left.x,        right.x, left.ramp[0], left.ramp[1], right.ramp[0],
                                      right.ramp[1], left.z,  right.z,      left.ramp[2], right.ramp[2]};
        span(ends, RenderTarget + y * TARGET_WIDTH, ZBuffer + y * TARGET_WIDTH, texture);
    });
}

struct Buffers {
    std::vector<uint16_t> target = std::vector<uint16_t>(TARGET_PIXELS, 0);
    std::vector<uint16_t> depth = std::vector<uint16_t>(TARGET_PIXELS, DEPTH_CLEAR);
    void Use() {
        RenderTarget = target.data();
        ZBuffer = depth.data();
    }
};

// How a round places its corners.
enum class Size { TINY, SMALL, LARGE, RIGHT_EDGE };

class LaneFillers : public RasterizerTest {
protected:
    void SetUp() override {
        RasterizerTest::SetUp();
        ownDepth_ = ZBuffer;
        for (int log2 = 4; log2 <= 8; ++log2) {
            PalettedTexture &texture = textures_[log2 - 4];
            texture.log2Width = log2;
            texture.width = texture.height = 1 << log2;
            texture.texels.resize(size_t(1) << (2 * log2));
            for (size_t i = 0; i < texture.texels.size(); ++i) texture.texels[i] = uint8_t(i * 7 + (i >> log2) * 3);
            for (int i = 0; i < 256; ++i) {
                texture.rgb565Palette[i] = uint16_t(i * 0x0101 ^ 0x5A3C);
                texture.spreadPalette[i] = uint32_t(i % 32) << 21 | uint32_t((i * 5) % 64) << 10 | uint32_t((i * 3) % 32);
            }
        }
    }
    void TearDown() override {
        ZBuffer = ownDepth_;
        RasterizerTest::TearDown();
    }

    RasterVertex Corner(TriangleRandom &random, Size size, int32_t cx, int32_t cy) {
        RasterVertex v{};
        const int32_t reach = size == Size::TINY ? 4 : size == Size::SMALL ? 20 : 300;
        v.x = cx + random.Range(-reach, reach);
        v.y = cy + random.Range(-reach, reach);
        v.u = random.Next() % 4 == 0 ? random.Word() : static_cast<uint32_t>(random.Range(0, 300));
        v.v = random.Next() % 4 == 0 ? random.Word() : static_cast<uint32_t>(random.Range(0, 300));
        switch (random.Next() % 6) {
        case 0: v.z = static_cast<int32_t>(random.Word()); break;  // any, negative included
        case 1: v.z = random.Range(0x3F00000, 0x4000000); break;   // keys near the largest stored ones
        default: v.z = random.Range(0x20000, 0x4000000); break;
        }
        // Light bytes often at the ends of their range, where ramps dip below zero or reach
        // the top.
        v.light = 0;
        for (int shift = 8; shift < 32; shift += 8) {
            const int pick = random.Next() % 3;
            const uint32_t byte = pick == 0 ? 0u : pick == 1 ? 255u : static_cast<uint32_t>(random.Range(0, 255));
            v.light |= byte << shift;
        }
        v.light |= static_cast<uint32_t>(random.Next() & 0xFF);
        return v;
    }

    // Draws `count` triangles of one size into both buffers, each gouraud or textured (lit or
    // not) with its own colour, texture, light and dither, the reference through the row spans.
    void DrawBoth(TriangleRandom &random, Size size, int count, Buffers &reference, Buffers &tested) {
        for (int i = 0; i < count; ++i) {
            int32_t cx = random.Range(-10, 490);
            const int32_t cy = random.Range(-10, 650);
            if (size == Size::RIGHT_EDGE) cx = random.Range(470, 482);
            const RasterVertex a = Corner(random, size == Size::RIGHT_EDGE ? Size::TINY : size, cx, cy);
            const RasterVertex b = Corner(random, size == Size::RIGHT_EDGE ? Size::TINY : size, cx, cy);
            const RasterVertex c = Corner(random, size == Size::RIGHT_EDGE ? Size::TINY : size, cx, cy);
            const PalettedTexture &texture = textures_[random.Range(0, 4)];
            const int kind = random.Next() % 3;
            const int32_t dither = random.Next() & 1;
            const uint16_t colour = static_cast<uint16_t>(random.Word());
            reference.Use();
            if (kind == 2)
                ReferenceGouraud(a, b, c, colour);
            else
                ReferenceTriangle(a, b, c, texture, kind == 1, dither);
            tested.Use();
            if (kind == 2)
                DrawGouraudTriangle(a, b, c, colour);
            else if (kind == 1)
                DrawLitTexturedTriangle(a, b, c, texture, dither);
            else
                DrawTexturedTriangle(a, b, c, texture, dither);
        }
    }

    uint16_t *ownDepth_ = nullptr;
    std::array<PalettedTexture, 5> textures_;
};

}  // namespace

TEST_F(LaneFillers, DrawWhatTheRowSpansDraw) {
    struct Case {
        const char *name;
        Size size;
        int triangles;
    };
    const Case cases[] = {
        {"tiny faces", Size::TINY, 3000},
        {"small faces", Size::SMALL, 600},
        {"large faces", Size::LARGE, 40},
        {"faces at the target's right end", Size::RIGHT_EDGE, 1500},
    };
    TriangleRandom random(20261219);
    for (const Case &c : cases) {
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            // Full view, then clip rectangles with odd and even left columns.
            ClipRect = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
            if (round % 2 == 1) {
                ClipRect.x0 = random.Range(0, 300);
                // Faces at the right end need the clip to reach it.
                ClipRect.x1 = c.size == Size::RIGHT_EDGE ? TARGET_WIDTH : random.Range(ClipRect.x0, 480);
                ClipRect.y0 = random.Range(0, 400);
                ClipRect.y1 = random.Range(ClipRect.y0, 640);
            }
            Buffers reference;
            // Stored keys cleared, or random so that both the keys and the pair words decide.
            if (round % 4 >= 2)
                for (uint16_t &key : reference.depth) key = static_cast<uint16_t>(random.Word());
            Buffers tested = reference;
            DrawBoth(random, c.size, c.triangles, reference, tested);
            int drawn = 0;
            for (size_t i = 0; i < reference.target.size(); ++i) drawn += reference.target[i] != 0;
            EXPECT_GT(drawn, 0);
            ASSERT_EQ(tested.target, reference.target);
            ASSERT_EQ(tested.depth, reference.depth);
        }
    }
}

TEST_F(LaneFillers, OnePixelRowsAndPairsAtEveryColumnParity) {
    // Thin slivers and small faces starting at each column parity, overlapping each other so
    // that later faces meet earlier keys: single pixels, lone first and last pixels, pairs.
    Buffers reference;
    Buffers tested;
    for (int lit = 0; lit < 2; ++lit)
        for (int dither = 0; dither < 2; ++dither)
            for (int32_t x = 100; x < 108; ++x)
                for (int32_t width = 0; width < 10; ++width) {
                    const int32_t y = 10 + 12 * width + 3 * dither;
                    const RasterVertex a{x, y, 3, 5, 0x100000 + x * 4096, 0x00400000u};
                    const RasterVertex b{x + width, y + 4, 40, 9, 0x110000 - width * 8192, 0x00F00000u};
                    const RasterVertex c{x + width / 2, y + 9, 7, 60, 0x0F0000, 0x00100000u};
                    const PalettedTexture &texture = textures_[(x + width) % 5];
                    reference.Use();
                    ReferenceTriangle(a, b, c, texture, lit, dither);
                    tested.Use();
                    if (lit)
                        DrawLitTexturedTriangle(a, b, c, texture, dither);
                    else
                        DrawTexturedTriangle(a, b, c, texture, dither);
                }
    EXPECT_EQ(tested.target, reference.target);
    EXPECT_EQ(tested.depth, reference.depth);
}
