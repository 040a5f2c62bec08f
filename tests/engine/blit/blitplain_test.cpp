/*
 * Compares BlitPlainFrame with RefPlain, a slow pixel-by-pixel model that settles the flags first
 * and then draws only listed modes. The randomised test gives both the same starting target and
 * job and compares the entire pixel buffers, so a write outside the clip fails as well. The
 * remaining tests fix single rules with hand-made input: the ends of the layer level range, the
 * choice made for BLT_DYNAMIC, and flips and turns that draw nothing.
 */
#include "engine/blit/blitplain.h"

#include <gtest/gtest.h>

#include "support/blitterreference.h"

using namespace engine;
using namespace blittest;

namespace {

const std::vector<uint32_t> PLAIN_MODES = {0x0,    0x1,    0x2,    0x3,    0x10,   0x11,   0x12,
                                           0x13,   0x14,   0x1000, 0x1001, 0x1002, 0x1003, 0x1010,
                                           0x1011, 0x2000, 0x2001, 0x2002, 0x2003, 0x2010, 0x2011};
// Modes that look close to drawn ones but are not in the plain blit's table.
const std::vector<uint32_t> UNLISTED_MODES = {0x4, 0x5, 0x15, 0x1012, 0x1014, 0x2012, 0x3000,
                                              0x10000, 0x10010, 0x200000, 0x1004};

// The order of steps matters: the mode is looked up only after the alpha, level and dynamic
// adjustments. Flags 0x15 at level 32 lose ALPHA_LAYER and become 0x14, which is listed and draws,
// while at level 31 they stay 0x15 and draw nothing.
void RefPlain(TestTarget &t, const PixelFrame &f, const BlitJob &job) {
    int left, top;
    RefAnchor(job.flags, job.x, job.y, f.width, f.height, left, top);
    const Rect placed{left, top, left + f.width, top + f.height};
    Rect area;
    if (!IntersectRect(area, placed, job.clip)) return;
    uint32_t flags = job.flags;
    // Without an alpha plane there is nothing to blend by, so the sprite falls back to the mode
    // without ALPHA_PIXEL.
    if (!f.alpha) flags &= ~ALPHA_PIXEL;
    if (flags & ALPHA_LAYER) {
        if (job.level == 0) return;
        // From 32 up the layer is fully opaque, so the flag is dropped and the rest of the mode
        // decides how pixels are written.
        if (job.level >= 32) flags &= ~ALPHA_LAYER;
    }
    // Brightness is measured over the clipped area only, before the first pixel is written. The
    // chosen bit is added to those already set: 0x1000 over a bright area becomes 0x3000, which is
    // not listed, so nothing is drawn.
    if (flags & BLT_DYNAMIC)
        flags = (flags & ~BLT_DYNAMIC) | (RefMeanBrightness(t, area) < 128 ? BLT_LIGHTEN : BLT_DARKEN);
    // The mask removes bit 0x8, bits 0x100 to 0x800 and everything from 0x1000000 up, so anchors
    // such as GRAB_CENTER (0xC000000) do not affect the lookup, but flip and turn bits do.
    const uint32_t mode = flags & 0xFFF0F7;
    if (!Listed(PLAIN_MODES, mode)) return;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            // Offsets count from the unclipped corner, so a sprite cut at the left or top starts
            // inside its image instead of being shifted.
            const int i = f.frameOffset + (y - top) * f.stride + (x - left);
            t.At(x, y) = RefApply(mode, f.image[i], t.At(x, y), f.alpha ? f.alpha[i] : 0, job.level);
        }
}

uint32_t RandomAnchor(Random &rnd) {
    // Two of the sets name two anchors on one axis (right with horizontal centre, bottom with
    // vertical centre), so the blit and RefAnchor must agree on how such a pair resolves.
    const uint32_t anchors[] = {GRAB_TOPLEFT, GRAB_CENTER, GRAB_RIGHT, GRAB_BOTTOM, GRAB_HCENTER,
                                GRAB_VCENTER, GRAB_RIGHT | GRAB_HCENTER, GRAB_BOTTOM | GRAB_VCENTER,
                                GRAB_RIGHT | GRAB_BOTTOM};
    return anchors[rnd.Next() % 9];
}

int RandomLevel(Random &rnd) {
    // Mostly the borders of the range: 0 draws nothing, 31 is the last blended level, and 32, 33
    // and 48 must all act as opaque.
    const int levels[] = {0, 1, 16, 31, 32, 33, 48, 7, 25};
    return levels[rnd.Next() % 9];
}

}  // namespace

TEST(BlitPlainFrame, EveryModeMatchesTheReferenceInsideTheClip) {
    Random rnd(2024);
    int drawn = 0;
    const int trials = 3000;
    for (int trial = 0; trial < trials; ++trial) {
        TestImage image(rnd, rnd.Range(1, 40), rnd.Range(1, 30), rnd.Range(1, 3));
        TestTarget target(rnd, 64, 48);
        const Rect clip = RandomClip(rnd, target.width, target.height);
        BlitJob job;
        const bool unlisted = rnd.Next() % 8 == 0;
        const uint32_t mode = unlisted ? UNLISTED_MODES[rnd.Next() % UNLISTED_MODES.size()]
                                       : PLAIN_MODES[rnd.Next() % PLAIN_MODES.size()];
        job.flags = mode | RandomAnchor(rnd) | (rnd.Next() % 4 == 0 ? ALPHA_AUTO : 0) |
                    (rnd.Next() % 6 == 0 ? BLT_DYNAMIC : 0);
        // Starting up to 12 columns before the clip and ending past its right edge gives sprites
        // cut on either side as well as some wholly outside.
        job.x = rnd.Range(clip.left - 12, clip.right + 4);
        job.y = rnd.Range(clip.top - 10, clip.bottom + 4);
        job.level = RandomLevel(rnd);
        job.clip = clip;
        const PixelFrame frame = image.Frame(rnd.Range(0, image.height / image.frameHeight - 1), rnd.Next() % 3 != 0);

        TestTarget expected = target;
        RefPlain(expected, frame, job);
        const SurfaceDesc surface = target.Surface(clip);
        TestTarget before = target;
        BlitPlainFrame(surface, frame, job);
        ASSERT_EQ(target.pixels, expected.pixels) << "trial " << trial << " mode " << std::hex << job.flags;
        drawn += target.pixels != before.pixels;
    }
    // Equality also holds when both sides draw nothing, so more than 1000 of the 3000 trials must
    // change a pixel for the comparison to mean something.
    EXPECT_GT(drawn, trials / 3) << "most trials draw something";
}

TEST(BlitPlainFrame, LayerLevelZeroDrawsNothingAndThirtyTwoCopies) {
    Random rnd(7);
    TestImage image(rnd, 8, 8, 1);
    for (int level : {0, 32}) {
        TestTarget target(rnd, 16, 16);
        const TestTarget before = target;
        BlitJob job;
        job.flags = ALPHA_LAYER;
        job.level = level;
        job.clip = {0, 0, 16, 16};
        BlitPlainFrame(target.Surface(job.clip), image.Frame(0, false), job);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint16_t want = level == 32 && x < 8 && y < 8 ? image.pixels[y * 8 + x]
                                                                    : before.pixels[y * target.stride + x];
                ASSERT_EQ(target.At(x, y), want) << level << " " << x << "," << y;
            }
    }
}

TEST(BlitPlainFrame, DynamicLightensOverDarkAndDarkensOverBright) {
    Random rnd(9);
    std::vector<uint16_t> grey(4 * 4, 0x8410);
    // A 4 by 4 sprite without alpha: stride 4, 16 pixels in all, frame offset 0.
    PixelFrame frame{grey.data(), nullptr, 4, 16, 0, 4, 4};
    BlitJob job;
    job.flags = BLT_DYNAMIC;
    job.clip = {0, 0, 8, 8};
    for (uint16_t under : {uint16_t(0x0000), uint16_t(0xFFFF)}) {
        TestTarget target(rnd, 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) target.At(x, y) = under;
        BlitPlainFrame(target.Surface(job.clip), frame, job);
        // Read as 5-6-5 fields, 0x8410 is 16, 32, 16. Over black it arrives unchanged; over white
        // (31, 63, 31) the result is 14, 30, 14, one step below a plain subtraction in each field.
        EXPECT_EQ(target.At(0, 0), under == 0 ? 0x8410 : 0x73CE);
        EXPECT_EQ(target.At(5, 5), under) << "outside the sprite";
    }
}

TEST(BlitPlainFrame, FlippedOrTurnedSpritesDrawNothing) {
    Random rnd(11);
    TestImage image(rnd, 8, 8, 1);
    // These bits survive the mode mask and match no listed mode, so the sprite is left out
    // altogether and not drawn upright.
    for (uint32_t flags : {FLIP_HORIZONTAL, FLIP_VERTICAL, FLIP_BOTH, ROTATE_90, ROTATE_180, ROTATE_270}) {
        TestTarget target(rnd, 16, 16);
        const TestTarget before = target;
        BlitJob job;
        job.flags = flags;
        job.clip = {0, 0, 16, 16};
        BlitPlainFrame(target.Surface(job.clip), image.Frame(0, false), job);
        EXPECT_EQ(target.pixels, before.pixels) << std::hex << flags;
    }
}
