/*
 * Compares the plain and the high-quality zoom blits with slow references that work out every
 * target pixel by itself. RefZoomPlace does the part both references share: size, anchor, clip,
 * mode and step. RefZoom then copies one source pixel per target pixel, while RefZoomHQ averages
 * four samples. CompareOverRandomSprites feeds the same random job to a blit and its reference and
 * compares the whole buffers. The remaining tests use fixed cases: exact doubling, very wide rows,
 * sprites drawn in strips, size rounding and one average worked out by hand.
 */
#include "engine/blit/blitzoom.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/blitterreference.h"

using namespace engine;
using namespace blittest;

namespace {

const std::vector<uint32_t> ZOOM_MODES = {0x0, 0x1, 0x2, 0x3, 0x10, 0x11, 0x1000, 0x1001, 0x1010, 0x1011, 0x2003};
const std::vector<uint32_t> HQ_MODES = {0x0, 0x1, 0x2, 0x10, 0x11, 0x12, 0x13};
// Shared by both blits, so an entry here is not always unsupported: 0x3 is in ZOOM_MODES, 0x12 and
// 0x13 are in HQ_MODES. The reference decides by looking the mode up in its own list.
const std::vector<uint32_t> OTHER_MODES = {0x3, 0x12, 0x13, 0x14, 0x1002, 0x2000, 0x2001, 0x2010, 0x4000, 0x10000, 0x4};

// left and top belong to the whole zoomed sprite and may lie outside the clip; area is the part
// left after clipping. Source positions are counted from left and top, never from area.
struct ZoomPlacement {
    int left, top;
    Rect area;
    uint32_t mode, step;
};

// False means nothing is to be drawn, and p may then be only partly filled, so callers must return
// without reading it.
bool RefZoomPlace(const PixelFrame &f, const BlitJob &job, const std::vector<uint32_t> &modes, ZoomPlacement &p) {
    if (job.zoom == 0) return false;
    // Adding 512 before the shift rounds to nearest. Small zooms can round to nothing: zoom 100
    // and width 5 give 1012 >> 10 = 0.
    const int zw = static_cast<int>((static_cast<uint32_t>(job.zoom) * f.width + 512) >> 10);
    const int zh = static_cast<int>((static_cast<uint32_t>(job.zoom) * f.height + 512) >> 10);
    RefAnchor(job.flags, job.x, job.y, zw, zh, p.left, p.top);
    if (!IntersectRect(p.area, {p.left, p.top, p.left + zw, p.top + zh}, job.clip)) return false;
    uint32_t flags = job.flags;
    if (!f.alpha) flags &= ~ALPHA_PIXEL;
    p.mode = flags & 0xFFF0F7;
    // Source pixels per target pixel in 1/1024 units: 1024 at zoom 1024, 512 at zoom 2048.
    p.step = 0x100000u / static_cast<uint32_t>(job.zoom);
    return Listed(modes, p.mode);
}

void RefZoom(TestTarget &t, const PixelFrame &f, const BlitJob &job) {
    ZoomPlacement p;
    if (!RefZoomPlace(f, job, ZOOM_MODES, p)) return;
    for (int y = p.area.top; y < p.area.bottom; ++y)
        for (int x = p.area.left; x < p.area.right; ++x) {
            const uint32_t row = (static_cast<uint32_t>(y - p.top) * p.step) >> 10;
            // Multiplied out for each column instead of added up, so the result does not depend on
            // where the clip starts. With a step of 512, columns 0 and 1 give source column 0, and
            // 2 and 3 give 1.
            const uint32_t col = (static_cast<uint32_t>(x - p.left) * p.step) >> 10;
            const int i = f.frameOffset + static_cast<int>(row) * f.stride + static_cast<int>(col);
            t.At(x, y) = RefApply(p.mode, f.image[i], t.At(x, y), f.alpha ? f.alpha[i] : 0, job.level);
        }
}

void RefZoomHQ(TestTarget &t, const PixelFrame &f, const BlitJob &job) {
    ZoomPlacement p;
    if (!RefZoomPlace(f, job, HQ_MODES, p)) return;
    const int last = f.imagePixels - 1;
    for (int y = p.area.top; y < p.area.bottom; ++y)
        for (int x = p.area.left; x < p.area.right; ++x) {
            const uint32_t row = (static_cast<uint32_t>(y - p.top) * p.step) >> 10;
            const int base = f.frameOffset + static_cast<int>(row) * f.stride;
            const uint32_t a = static_cast<uint32_t>(x - p.left) * p.step;
            // Above zoom 512 the step is under 2048, so down is 0; the first and fourth samples
            // then coincide, as do the second and third.
            const uint32_t down = (p.step >> 11) * static_cast<uint32_t>(f.stride);
            const uint32_t units[4] = {a, a + p.step / 2 + down, a + p.step / 2, a + down};
            int idx[4];
            uint16_t px[4];
            for (int k = 0; k < 4; ++k) {
                // The limit is the end of the whole image, not of the row or frame: a sample past
                // the end of a row reads on into the next one, and only the image's last pixel
                // stops it.
                idx[k] = std::min(base + static_cast<int>(units[k] >> 10), last);
                px[k] = f.image[idx[k]];
            }
            if ((p.mode & TRANS_COLOR) && px[0] == KEY) continue;
            uint16_t colour = px[0];
            // Only the first sample decides whether the pixel is skipped. If one of the others is
            // the key, the first sample's colour is used unmixed, so the key colour does not bleed
            // into the edges.
            if (px[1] != KEY && px[2] != KEY && px[3] != KEY) {
                int r = 0, g = 0, b = 0;
                for (uint16_t q : px) {
                    const Channels c = Split(q);
                    r += c.r, g += c.g, b += c.b;
                }
                // Blue is rounded to nearest, while red and green are cut off. The blit has to
                // keep this difference to match.
                colour = Join(r / 4, g / 4, (b + 2) / 4);
            }
            const bool layer = p.mode & ALPHA_LAYER, pixel = p.mode & ALPHA_PIXEL;
            int alpha = 32;
            if (pixel) {
                int sum = 0;
                // Each sample's alpha is scaled by the level and rounded down before the sum.
                // Scaling the average instead could give another result.
                for (int k = 0; k < 4; ++k) sum += layer ? (f.alpha[idx[k]] * job.level) >> 5 : f.alpha[idx[k]];
                alpha = (sum + 2) / 4;
            } else if (layer) {
                alpha = job.level;
            }
            t.At(x, y) = RefBlend(colour, t.At(x, y), alpha);
        }
}

int RandomZoom(Random &rnd) {
    const int zooms[] = {0, 1, 100, 300, 511, 512, 700, 768, 1000, 1024, 1100, 1536, 2048, 3000, 5000, -1024};
    return zooms[rnd.Next() % 16];
}

// Runs 3000 random jobs through blit and ref, which must take the same frame and job. One job in
// eight draws its mode from OTHER_MODES, and positions reach past the clip so that cut and fully
// hidden sprites occur.
template <class Blit, class Ref>
void CompareOverRandomSprites(uint32_t seed, const std::vector<uint32_t> &modes, Blit blit, Ref ref) {
    Random rnd(seed);
    int drawn = 0;
    const int trials = 3000;
    for (int trial = 0; trial < trials; ++trial) {
        TestImage image(rnd, rnd.Range(1, 30), rnd.Range(1, 24), rnd.Range(1, 3));
        TestTarget target(rnd, 64, 48);
        const Rect clip = RandomClip(rnd, target.width, target.height);
        BlitJob job;
        const uint32_t mode = rnd.Next() % 8 == 0 ? OTHER_MODES[rnd.Next() % OTHER_MODES.size()]
                                                  : modes[rnd.Next() % modes.size()];
        const uint32_t anchors[] = {GRAB_TOPLEFT, GRAB_CENTER, GRAB_RIGHT | GRAB_BOTTOM, GRAB_HCENTER, GRAB_VCENTER};
        job.flags = mode | anchors[rnd.Next() % 5] | (rnd.Next() % 3 == 0 ? RZ_ZOOMED : 0);
        job.zoom = RandomZoom(rnd);
        job.x = rnd.Range(clip.left - 20, clip.right + 10);
        job.y = rnd.Range(clip.top - 15, clip.bottom + 10);
        const int levels[] = {0, 1, 16, 31, 32, 40, 9};
        job.level = levels[rnd.Next() % 7];
        job.clip = clip;
        const PixelFrame frame = image.Frame(rnd.Range(0, image.height / image.frameHeight - 1), rnd.Next() % 3 != 0);

        TestTarget expected = target;
        ref(expected, frame, job);
        const TestTarget before = target;
        blit(target.Surface(clip), frame, job);
        ASSERT_EQ(target.pixels, expected.pixels)
            << "trial " << trial << " mode " << std::hex << job.flags << std::dec << " zoom " << job.zoom;
        drawn += target.pixels != before.pixels;
    }
    EXPECT_GT(drawn, trials / 3);
}

}  // namespace

TEST(BlitZoomedFrame, EveryModeMatchesTheReferenceInsideTheClip) {
    CompareOverRandomSprites(31, ZOOM_MODES, BlitZoomedFrame, RefZoom);
}

TEST(BlitZoomedHQFrame, EveryModeMatchesTheReferenceInsideTheClip) {
    CompareOverRandomSprites(47, HQ_MODES, BlitZoomedHQFrame, RefZoomHQ);
}

TEST(BlitZoomedFrame, DoubleZoomRepeatsEverySourcePixelTwice) {
    Random rnd(3);
    TestImage image(rnd, 10, 10, 1);
    TestTarget target(rnd, 24, 24);
    const TestTarget before = target;
    BlitJob job;
    job.zoom = 2048;
    job.x = 2;
    job.y = 2;
    job.clip = {0, 0, 24, 24};
    BlitZoomedFrame(target.Surface(job.clip), image.Frame(0, false), job);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 2 && x < 22 && y >= 2 && y < 22;
            // The expected pixel is computed here without RefZoom, so an error shared by the blit
            // and the reference would still show. Ten source pixels cover columns 2 to 21.
            const uint16_t want = inside ? image.pixels[((y - 2) / 2) * 10 + (x - 2) / 2] : before.pixels[y * target.stride + x];
            ASSERT_EQ(target.At(x, y), want) << x << "," << y;
        }
}

// Rows are gathered in pieces of a few hundred columns: a row wider than that, with pixel
// alpha and a clip inside it, still matches the reference.
TEST(BlitZoomedFrame, RowsWiderThanTheGatherBufferMatchTheReference) {
    Random rnd(77);
    TestImage image(rnd, 300, 6, 1);
    for (uint32_t mode : {0x0u, 0x1u, 0x11u}) {
        // The sprite is 600 columns wide and starts at column 5. The second clip begins at column
        // 13, so its first source column is (13 - 5) / 2 = 4.
        for (const Rect clip : {Rect{0, 0, 700, 14}, Rect{13, 1, 611, 13}}) {
            TestTarget target(rnd, 700, 14);
            BlitJob job;
            job.flags = mode;
            job.zoom = 2048;
            job.x = 5;
            job.clip = clip;
            TestTarget expected = target;
            const PixelFrame frame = image.Frame(0, true);
            RefZoom(expected, frame, job);
            BlitZoomedFrame(target.Surface(clip), frame, job);
            EXPECT_EQ(target.pixels, expected.pixels) << std::hex << mode;
        }
    }
}

// A sprite cut by the clip takes the same source columns as the whole sprite, so that a
// redraw through a dirty rectangle matches what was drawn before.
TEST(BlitZoomedFrame, ClippedColumnsMatchTheWholeSprite) {
    Random rnd(21);
    TestImage image(rnd, 39, 10, 1);
    for (auto blit : {BlitZoomedFrame, BlitZoomedHQFrame}) {
        for (int zoom : {775, 1500, 600}) {
            TestTarget whole(rnd, 64, 16);
            TestTarget parts = whole;
            BlitJob job;
            job.flags = TRANS_COLOR;
            job.zoom = zoom;
            job.x = 3;
            job.clip = {0, 0, 64, 16};
            blit(whole.Surface(job.clip), image.Frame(0, false), job);
            // Draws the sprite again in strips of 7 columns. At zoom 1500 the step is 699, and the
            // strip at column 14 starts 11 columns into the sprite: 11 * 699 = 7689, source column
            // 7. The next one is 8388 >> 10 = 8; starting the strip at the bare column 7 would
            // lose the fraction and give 7 again.
            for (int left = 0; left < 64; left += 7) {
                job.clip = {left, 0, std::min(left + 7, 64), 16};
                blit(parts.Surface(job.clip), image.Frame(0, false), job);
            }
            EXPECT_EQ(whole.pixels, parts.pixels) << zoom;
        }
    }
}

TEST(BlitZoomedFrame, ZoomedSizeRoundsToNearest) {
    EXPECT_EQ(ZoomedSize(2048, 10), 20);
    EXPECT_EQ(ZoomedSize(1536, 3), 5);   // 4.5 rounds up
    EXPECT_EQ(ZoomedSize(512, 3), 2);    // 1.5 rounds up
    EXPECT_EQ(ZoomedSize(1024, 128), 128);
    EXPECT_EQ(ZoomedSize(0, 128), 0);
}

TEST(BlitZoomedHQFrame, AveragesFourSamples) {
    // 4 x 2 image at zoom 512: each target pixel averages a pixel with its right neighbour
    // (the "down" term is 1 unit of 1/1024 pixel here).
    std::vector<uint16_t> pixels = {0x0000, 0xFFFF, 0x001F, 0x0001, 0x0000, 0x0000, 0x0000, 0x0000};
    // The step is 2048 and down is (2048 >> 11) * 4 = 4 units, too little to reach another pixel.
    // None of the samples may equal the key, or the average would fall back to the first one.
    PixelFrame frame{pixels.data(), nullptr, 4, 8, 0, 4, 2};
    Random rnd(5);
    TestTarget target(rnd, 4, 4);
    BlitJob job;
    job.zoom = 512;
    job.clip = {0, 0, 4, 4};
    BlitZoomedHQFrame(target.Surface(job.clip), frame, job);
    // p1 = p4 = 0x0000, p2 = p3 = 0xFFFF: red 62 / 4, green 126 / 4, blue (62 + 2) / 4.
    EXPECT_EQ(target.At(0, 0), Join(15, 31, 16));
    // p1 = p4 = 0x001F, p2 = p3 = 0x0001: blue (31 + 31 + 1 + 1 + 2) / 4 = 16.
    EXPECT_EQ(target.At(1, 0), Join(0, 0, 16));
}
