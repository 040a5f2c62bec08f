/*
 * Draws small triangles with each filler and checks the target and depth buffer pixel by pixel,
 * first against hand-worked values and then for properties that hold whatever the values are. The
 * fixture hands out the fillers as one table of callables, so the property tests run the same
 * sample triangles through all of them. Each test leans on shared globals: the fillers write to
 * the render target and ZBuffer inside ClipRect, so Reset comes between two drawings that are
 * compared. The final test goes through the material cache and compares drawing by slot number
 * with drawing by texture reference.
 */
#include "render3d/raster/triangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "support/filefixture.h"
#include "support/rasterizer_fixture.h"
#include "render3d/assets/materialcache.h"
#include "support/render3d_fixtures.h"
#include "render3d/raster/specialfill.h"

using namespace render3d;
using namespace render3d_test;

namespace {

// The defaults give full light in bytes 3, 2 and 1, and a depth whose stored key is 0x100000 >> 10
// = 0x400, so a test names only the attributes it is about.
RasterVertex V(int32_t x, int32_t y, uint32_t u = 0, uint32_t v = 0, Fixed z = 0x100000, uint32_t light = 0xFFFFFF00) {
    return {x, y, u, v, z, light};
}

using Filler = std::function<void(const RasterVertex &, const RasterVertex &, const RasterVertex &)>;

struct NamedFiller {
    const char *name;
    Filler fill;
};

class Triangles : public RasterizerTest {
protected:
    // Every colour, unit and texture here leaves a non-zero pixel under the default light, so
    // tests can read coverage as "pixel is not 0". The lambdas capture a pointer to the fixture's
    // texture, so the returned list must not outlive the fixture.
    std::vector<NamedFiller> AllFillers() {
        const PalettedTexture *texture = &texture_;
        return {
            {"flat", [](auto &a, auto &b, auto &c) { DrawFlatTriangle(a, b, c, 0x1234); }},
            {"gouraud", [](auto &a, auto &b, auto &c) { DrawGouraudTriangle(a, b, c, 0xFFFF); }},
            {"textured", [texture](auto &a, auto &b, auto &c) { DrawTexturedTriangle(a, b, c, *texture, 0); }},
            {"textured dithered",
             [texture](auto &a, auto &b, auto &c) { DrawTexturedTriangle(a, b, c, *texture, 1); }},
            {"lit textured", [texture](auto &a, auto &b, auto &c) { DrawLitTexturedTriangle(a, b, c, *texture, 0); }},
            {"lit textured dithered",
             [texture](auto &a, auto &b, auto &c) { DrawLitTexturedTriangle(a, b, c, *texture, 1); }},
            {"glow", [](auto &a, auto &b, auto &c) { DrawGlowTriangle(a, b, c, 0x0841); }},
        };
    }

    // The texel indices + 1 of row y, columns 0 to n - 1.
    std::vector<int> Row(int y, int n) {
        // These are raw target values. They equal texel index + 1 only after a plain textured
        // drawing; the gouraud test compares colours through the same helper.
        std::vector<int> row;
        for (int x = 0; x < n; ++x) row.push_back(Pixel(x, y));
        return row;
    }

    // It is 16 texels wide, so the first texel of row v shows as 16 x v + 1: 17 for v = 1, 33 for
    // v = 2.
    const PalettedTexture texture_ = IdentityTexture();
};

// Triangles with varied slopes, both kinds of horizontal edge, and light, depth and
// texture ramps, for the order and clipping properties.
std::vector<std::array<RasterVertex, 3>> SampleTriangles() {
    // In order: a middle corner on the right at row 17, a horizontal top edge, a horizontal bottom
    // edge, and a corner left of column 0 with texture coordinates past 16.
    return {
        {V(3, 2, 0, 0, 0x100000, 0x20FF8000), V(40, 17, 15, 3, 0x180000, 0xFF20FF00), V(12, 61, 6, 15, 0x0C0000, 0x80808000)},
        {V(5, 30, 0, 0, 0x100000, 0x10101000), V(50, 30, 15, 0, 0x200000, 0xFFFFFF00), V(20, 70, 8, 15, 0x300000, 0x80408000)},
        {V(5, 30, 2, 2), V(50, 70, 14, 10, 0x200000), V(9, 70, 2, 14, 0x400000)},
        {V(-20, 10, 0, 0, 0x100000, 0x00FF0000), V(60, 44, 31, 0, 0x080000, 0xFF00FF00), V(30, 80, 0, 40, 0x100000, 0x40404000)},
    };
}

}  // namespace

TEST_F(Triangles, FlatCoverageGolden) {
    // Both legs are 8 long and the far ends are left out: row 1 covers columns 2 to 9 but not 10,
    // each row below loses one pixel, and row 9 stays empty.
    DrawFlatTriangle(V(2, 1), V(10, 1), V(2, 9), 0x1234);
    EXPECT_EQ(Picture(0, 0, 12, 10),
              "............\n"
              "..########..\n"
              "..#######...\n"
              "..######....\n"
              "..#####.....\n"
              "..####......\n"
              "..###.......\n"
              "..##........\n"
              "..#.........\n"
              "............\n");
    EXPECT_EQ(Pixel(2, 1), 0x1234);
    EXPECT_EQ(Depth(2, 1), 0x100000 >> 10);
}

TEST_F(Triangles, TexturedGoldenPlainAndDithered) {
    // u 0 -> 4 along the top, v 0 -> 4 down the left: affine steps through the reciprocal.
    const RasterVertex a = V(0, 0, 0, 0), b = V(4, 0, 4, 0), c = V(0, 4, 0, 4);
    // The right end is included here, so row 0 has five pixels. The values fit a u step of span
    // over pixel count: 4 / 5 gives 0, 0.8, 1.6, 2.4, 3.2, which truncates to texels 0, 0, 1, 2,
    // 3.
    DrawTexturedTriangle(a, b, c, texture_, 0);
    EXPECT_EQ(Row(0, 6), (std::vector<int>{1, 1, 2, 3, 4, 0}));
    EXPECT_EQ(Row(1, 6), (std::vector<int>{17, 17, 18, 19, 0, 0}));
    EXPECT_EQ(Row(2, 6), (std::vector<int>{33, 33, 34, 0, 0, 0}));
    EXPECT_EQ(Row(3, 6), (std::vector<int>{49, 49, 0, 0, 0, 0}));
    EXPECT_EQ(Row(4, 6), (std::vector<int>{0, 0, 0, 0, 0, 0}));

    Reset();
    // In row 1 the step is 3 / 4. Column 1 goes from 0.75 to 1.25 with the added 1/2 and moves on
    // to texel 18, while column 2 goes from 1.5 to 1.625 with 1/8 and keeps 18.
    DrawTexturedTriangle(a, b, c, texture_, 1);
    EXPECT_EQ(Row(0, 6), (std::vector<int>{1, 1, 2, 3, 4, 0}));
    EXPECT_EQ(Row(1, 6), (std::vector<int>{17, 18, 18, 19, 0, 0}));  // odd row: 1/8 and 1/2
    EXPECT_EQ(Row(2, 6), (std::vector<int>{33, 33, 34, 0, 0, 0}));   // last pixel alone: undithered
    EXPECT_EQ(Row(3, 6), (std::vector<int>{49, 50, 0, 0, 0, 0}));
}

TEST_F(Triangles, GouraudEdgesRampTheLightBytes) {
    // Red light (byte 3) 0 at the top, 255 at the bottom corner: each row's light is y x 63.75
    // on both edges, and red = (31 x (L >> 8)) >> 16 = 0, 7, 15, 23 row by row.
    DrawGouraudTriangle(V(0, 0, 0, 0, 0x100000, 0x00000000), V(8, 0, 0, 0, 0x100000, 0x00000000),
                        V(0, 4, 0, 0, 0x100000, 0xFF000000), 0xF800);
    // Row 1 worked out: 63.75 x 256 = 16320, and 31 x 16320 >> 16 = 7. Black equals the cleared
    // target, so row 0 can't show its own coverage and the depth checks below do it instead.
    const uint16_t r = Rgb565(0, 0, 0), r7 = Rgb565(7, 0, 0), r15 = Rgb565(15, 0, 0), r23 = Rgb565(23, 0, 0);
    EXPECT_EQ(Row(0, 9), (std::vector<int>{r, r, r, r, r, r, r, r, 0}));
    EXPECT_EQ(Row(1, 9), (std::vector<int>{r7, r7, r7, r7, r7, r7, 0, 0, 0}));
    EXPECT_EQ(Row(2, 9), (std::vector<int>{r15, r15, r15, r15, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Row(3, 9), (std::vector<int>{r23, r23, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Depth(0, 0), 0x100000 >> 10);  // drawn, though black
    // Column 8 is the excluded right end, so its depth keeps the cleared value 0xFFFF.
    EXPECT_EQ(Depth(8, 0), 0xFFFF);
}

TEST_F(Triangles, GouraudAndLitTexturedChannels) {
    // Bytes 3, 2 and 1 scale red, green and blue separately. Light 255 falls just short of full:
    // 31 x 0xFF00 >> 16 = 30. Light 128 halves green, 63 x 0x8000 >> 16 = 31, and byte 1 is 0, so
    // there is no blue.
    DrawGouraudTriangle(V(0, 0, 0, 0, 0x100000, 0xFF800000), V(20, 0, 0, 0, 0x100000, 0xFF800000),
                        V(0, 20, 0, 0, 0x100000, 0xFF800000), 0xFFFF);
    EXPECT_EQ(Pixel(5, 5), Rgb565(30, 31, 0));
    EXPECT_EQ(Pixel(0, 19), Rgb565(30, 31, 0));

    Reset();
    // The result fits an intensity cut to five bits acting on a white texel: 0xFF becomes 31, then
    // 31 x 31 / 32 = 30 and 63 x 31 / 32 = 61. That is why green is 61 and not the 62 that the
    // gouraud scaling would give.
    DrawLitTexturedTriangle(V(0, 0, 0, 0, 0x100000, 0x00FF0000), V(20, 0, 0, 0, 0x100000, 0x00FF0000),
                            V(0, 20, 0, 0, 0x100000, 0x00FF0000), texture_, 0);
    EXPECT_EQ(Pixel(5, 5), Rgb565(30, 61, 30));
    // Intensity comes from byte 2 only.
    Reset();
    // Byte 2 is 0x07, which is 0 once cut to its top five bits, while bytes 3 and 1 are full and
    // would show if they were used. The pixel is black, yet its depth is still written.
    DrawLitTexturedTriangle(V(0, 0, 0, 0, 0x100000, 0xFF07FF00), V(20, 0, 0, 0, 0x100000, 0xFF07FF00),
                            V(0, 20, 0, 0, 0x100000, 0xFF07FF00), texture_, 0);
    EXPECT_EQ(Pixel(5, 5), 0);
    EXPECT_EQ(Depth(5, 5), 0x100000 >> 10);
}

TEST_F(Triangles, TextureWidthsOutsideTheTableDrawNothing) {
    // Only log2Width changes and the texels stay as they were, so it is the width alone that makes
    // the fillers refuse. Widths of 4 to 8 bits are the ones they draw.
    PalettedTexture narrow = IdentityTexture();
    narrow.log2Width = 3;
    PalettedTexture wide = IdentityTexture();
    wide.log2Width = 9;
    DrawTexturedTriangle(V(0, 0), V(20, 0), V(0, 20), narrow, 0);
    DrawLitTexturedTriangle(V(0, 0), V(20, 0), V(0, 20), wide, 1);
    EXPECT_EQ(std::count(target_.begin(), target_.end(), 0), TARGET_PIXELS);
}

TEST_F(Triangles, VertexOrderAndWindingDoNotChangeAPixel) {
    for (const NamedFiller &filler : AllFillers()) {
        for (const auto &t : SampleTriangles()) {
            Reset();
            filler.fill(t[0], t[1], t[2]);
            const std::vector<uint16_t> pixels = TargetCopy();
            const std::vector<uint16_t> depths = DepthCopy();
            // Guards against a hollow pass: a filler that drew nothing would agree with itself in
            // every order.
            ASSERT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint16_t p) { return p != 0; }), 100);
            // next_permutation must start from the sorted order to visit all six, which gives
            // three orders of each winding. The first pass repeats the reference drawing.
            std::array<int, 3> order = {0, 1, 2};
            do {
                Reset();
                filler.fill(t[order[0]], t[order[1]], t[order[2]]);
                EXPECT_TRUE(TargetCopy() == pixels) << filler.name << " " << order[0] << order[1] << order[2];
                EXPECT_TRUE(DepthCopy() == depths) << filler.name << " " << order[0] << order[1] << order[2];
            } while (std::next_permutation(order.begin(), order.end()));
        }
    }
}

TEST_F(Triangles, ClippedTriangleIsTheUnclippedOneCutToTheRectangle) {
    // Rows above y0 are skipped with the edge values they would have had, also when the upper
    // part lies entirely above y0; columns left of x0 advance every ramp. Even x bounds keep
    // the dithered pairs where they were.
    const ClipRectangle clips[] = {{0, 37, 480, 60}, {0, 20, 480, 25}, {8, 0, 30, 640}, {10, 33, 22, 41}};
    for (const NamedFiller &filler : AllFillers()) {
        for (const auto &t : SampleTriangles()) {
            // The clip loop leaves its last rectangle in ClipRect, so the full one has to be
            // restored before the next reference is drawn.
            ClipRect = {0, 0, 480, 640};
            Reset();
            filler.fill(t[0], t[1], t[2]);
            const std::vector<uint16_t> pixels = TargetCopy();
            const std::vector<uint16_t> depths = DepthCopy();
            for (const ClipRectangle &clip : clips) {
                ClipRect = clip;
                Reset();
                filler.fill(t[0], t[1], t[2]);
                // Differences are counted and checked once per clip, so a broken filler gives one
                // message and not one for each pixel of the target.
                int mismatches = 0;
                for (int i = 0; i < TARGET_PIXELS; ++i) {
                    const int x = i % 480, y = i / 480;
                    const bool inside = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
                    if (target_[i] != (inside ? pixels[i] : 0)) ++mismatches;
                    if (ZBuffer[i] != (inside ? depths[i] : 0xFFFF)) ++mismatches;
                }
                EXPECT_EQ(mismatches, 0) << filler.name << " clip " << clip.x0 << "," << clip.y0 << " "
                                         << clip.x1 << "," << clip.y1;
            }
        }
    }
}

TEST_F(Triangles, TrianglesOutsideTheRowsDrawNothing) {
    ClipRect = {0, 10, 480, 50};
    for (const NamedFiller &filler : AllFillers()) {
        // The bottom row is left out, so a triangle ending at y = 10 stops at row 9, just above
        // y0. The next one starts at y1 = 50, which is itself outside the clip.
        filler.fill(V(0, 0), V(30, 0), V(10, 10));     // rows 0 to 9
        filler.fill(V(0, 50), V(30, 50), V(10, 90));   // rows 50 to 89
        filler.fill(V(0, 20), V(30, 20), V(10, 20));   // zero height
        filler.fill(V(0, 20), V(0, 20), V(0, 20));     // a point
        EXPECT_EQ(std::count(target_.begin(), target_.end(), 0), TARGET_PIXELS) << filler.name;
    }
    // A triangle crossing y0 starts exactly there.
    DrawFlatTriangle(V(0, 0), V(30, 0), V(0, 30), 0x1234);
    // At row 10 the slanted edge has reached x = 30 - 10 = 20, so columns 0 to 19 are covered, as
    // in the unclipped triangle.
    EXPECT_TRUE(Covered(9).empty());
    EXPECT_EQ(Covered(10).size(), 20u);
}

TEST_F(Triangles, SharedEdgesAreDrawnOnceByTheRoundedFillers) {
    // A convex quad split along a diagonal: the flat and gouraud halves neither overlap nor
    // leave a gap; the texture and glow spans include their last column and draw some of the
    // edge twice.
    const RasterVertex p0 = V(3, 2), p1 = V(40, 7), p2 = V(33, 30), p3 = V(1, 25);
    for (const NamedFiller &filler : AllFillers()) {
        Reset();
        filler.fill(p0, p1, p2);
        // Pixels are kept as buffer indices, y x 480 + x, so the two halves can be compared after
        // the target has been cleared between them.
        std::set<int> first;
        for (int i = 0; i < TARGET_PIXELS; ++i)
            if (target_[i] != 0) first.insert(i);
        Reset();
        filler.fill(p0, p2, p3);
        std::set<int> both;
        int overlap = 0;
        for (int i = 0; i < TARGET_PIXELS; ++i) {
            if (target_[i] == 0) continue;
            overlap += first.count(i) ? 1 : 0;
            both.insert(i);
        }
        both.insert(first.begin(), first.end());
        const bool rounded = std::string(filler.name) == "flat" || std::string(filler.name) == "gouraud";
        if (rounded) {
            EXPECT_EQ(overlap, 0) << filler.name;
        } else {
            EXPECT_GT(overlap, 0) << filler.name;
        }
        // No holes: every row of the union is one run of columns.
        for (int y = 2; y < 30; ++y) {
            // A set holds each column once, so a row without gaps has exactly hi - lo + 1 entries.
            // Rows with no pixels are passed over.
            int lo = 480, hi = -1, count = 0;
            for (int x = 0; x < 480; ++x)
                if (both.count(y * 480 + x)) lo = std::min(lo, x), hi = std::max(hi, x), ++count;
            if (count > 0) {
                EXPECT_EQ(count, hi - lo + 1) << filler.name << " row " << y;
            }
        }
    }
}

TEST_F(Triangles, MaterialSlotsNameTheirTexture) {
    testing_files::ProgramFolderScope folder;
    // The material is loaded by name from the materials folder inside the temporary program
    // folder, so the file has to be written before LoadMaterial runs.
    const render3d_fixtures::Bytes grid = render3d_fixtures::ReadFixture("grid32.bmp");
    folder.Write("materials/grid32.bmp", std::string(grid.begin(), grid.end()));
    const int slot = LoadMaterial("grid32.bmp");
    // Must stop the test here, because the next line dereferences what the slot gives.
    ASSERT_GE(slot, 0);
    const PalettedTexture &texture = *GetMaterial(slot);
    // The three corners differ in light byte 2, which makes the lit picture differ from the plain
    // one. Without that, a slot call reaching the wrong filler could pass.
    const RasterVertex a = V(10, 10, 0, 0, 0x100000, 0x00C00000);
    const RasterVertex b = V(90, 30, 40, 5, 0x200000, 0x00400000);
    const RasterVertex c = V(30, 100, 3, 37, 0x180000, 0x00FF0000);
    for (int dither = 0; dither < 2; ++dither) {
        Reset();
        DrawTexturedTriangle(a, b, c, texture, dither);
        const std::vector<uint16_t> plain = TargetCopy();
        Reset();
        DrawLitTexturedTriangle(a, b, c, texture, dither);
        const std::vector<uint16_t> lit = TargetCopy();
        EXPECT_TRUE(plain != lit);
        // The slot counts by its low 16 bits.
        for (int32_t s : {slot, slot + 0x10000, slot - 0x10000}) {
            Reset();
            DrawTexturedTriangle(a, b, c, s, dither);
            EXPECT_TRUE(TargetCopy() == plain) << s;
            Reset();
            DrawLitTexturedTriangle(a, b, c, s, dither);
            EXPECT_TRUE(TargetCopy() == lit) << s;
        }
    }
    // Slots without a texture draw nothing.
    Reset();
    // -1 and 0xFFFF share their low 16 bits. slot + 1 is the number just after the one material
    // loaded here.
    for (int32_t s : {-1, slot + 1, 0x7FFF, 0xFFFF}) {
        DrawTexturedTriangle(a, b, c, s, 0);
        DrawLitTexturedTriangle(a, b, c, s, 1);
    }
    EXPECT_EQ(std::count(target_.begin(), target_.end(), 0), TARGET_PIXELS);
}
