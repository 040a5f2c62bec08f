/*
 * Compares the rotating, zooming frame blit with a slow reference that maps each target pixel back
 * into the source on its own. In the random trials RefRotoZoom draws into a copy of the target and
 * BlitRotoZoomFrame into the target itself, and the two buffers must then match whole, so a write
 * outside the clip shows too. The reference also reports each pixel it covers, which ties
 * RotoZoomBounds to the same geometry. The other tests pin down the drawn area at large zooms, the
 * reach at tiny ones and the zooms that draw nothing.
 */
#include "engine/blit/blitrotozoom.h"

#include <gtest/gtest.h>

#include "support/blitterreference.h"
#include "engine/core/fixedsin.h"

using namespace engine;
using namespace blittest;

namespace {

// RefRotoZoom changes pixels only for these modes; for the rest it reports coverage and leaves the
// target alone, and the blit must do the same.
const std::vector<uint32_t> ROTO_MODES = {0x0,    0x1,    0x2,    0x3,    0x10,   0x11,  0x12,
                                          0x13,   0x1000, 0x1001, 0x1010, 0x2000, 0x2010};
const std::vector<uint32_t> OTHER_MODES = {0x14, 0x1002, 0x1011, 0x2001, 0x2003, 0x4000, 0x10000, 0x4};

// Every target pixel tested on its own, u and v in 64 bits straight from the sine.
// Calls drawn (x, y) for each pixel the rotated blit draws, whatever the mode.
template <class Drawn>
void RefRotoZoom(TestTarget &t, const PixelFrame &f, const BlitJob &job, Drawn drawn) {
    if (job.zoom == 0) return;
    // Source step per target pixel. At zoom 1024 it is 65536 >> 8 = 256, which times a full sine
    // of 256 gives 65536, one source pixel in 16.16; at zoom 2048 it is 128, half a pixel.
    const int64_t inv = (0x4000000u / static_cast<uint32_t>(job.zoom)) >> 8;
    // Zooms so large (or negative) that the step vanishes would map every pixel onto the
    // centre; such a sprite is drawn nowhere.
    if (inv == 0) return;
    const auto q = [inv](int32_t angle) { return static_cast<int64_t>(FixedSin(angle) / 256) * inv; };
    // Angles are degrees in 16.16: adding 0x5A0000 (90) gives the cosine, adding 0xB40000 (180)
    // the negated sine.
    const int64_t c = q(job.angle + 0x5A0000), sn = q(job.angle), m = q(job.angle + 0xB40000);
    const int64_t hw = f.width / 2, hh = f.height / 2;
    uint32_t flags = job.flags;
    if (!f.alpha) flags &= ~ALPHA_PIXEL;
    const uint32_t mode = flags & 0xFFF0F7;
    for (int y = job.clip.top; y < job.clip.bottom; ++y)
        for (int x = job.clip.left; x < job.clip.right; ++x) {
            const int64_t dx = x - job.x, dy = y - job.y;
            const int64_t u = dx * c + dy * m, v = dx * sn + dy * c;
            // Strict on both sides and based on halved sizes: a frame 1 pixel wide has hw = 0, so
            // no u passes and nothing is drawn.
            if (!(-hw * 65536 < u && u < hw * 65536 && -hh * 65536 < v && v < hh * 65536)) continue;
            drawn(x, y);
            if (!Listed(ROTO_MODES, mode)) continue;
            // Division truncates toward zero, so u = -65535 and u = 65535 both land on column hw.
            // Rounding down would move the first one column left.
            const int i = f.frameOffset + static_cast<int>((hh + v / 65536) * f.stride + hw + u / 65536);
            t.At(x, y) = RefApply(mode, f.image[i], t.At(x, y), f.alpha ? f.alpha[i] : 0, job.level);
        }
}

int RandomAngle(Random &rnd) {
    const int angles[] = {0, 90 << 16, 30 << 16, 45 << 16, -45 << 16, 180 << 16, 270 << 16, 5 << 16, -1};
    return rnd.Next() % 2 ? angles[rnd.Next() % 9] : (rnd.Next() << 16 ^ rnd.Next() << 4);
}

int RandomZoom(Random &rnd) {
    const int zooms[] = {0, 1, 7, 50, 300, 512, 1000, 1024, 1024, 1500, 2048, 3000, 4096, 9000, -100};
    return zooms[rnd.Next() % 15];
}

}  // namespace

TEST(BlitRotoZoomFrame, EveryModeMatchesTheReferenceInsideTheClip) {
    Random rnd(77);
    int drawn = 0;
    const int trials = 2500;
    for (int trial = 0; trial < trials; ++trial) {
        TestImage image(rnd, rnd.Range(1, 30), rnd.Range(1, 24), rnd.Range(1, 3));
        TestTarget target(rnd, 64, 48);
        const Rect clip = RandomClip(rnd, target.width, target.height);
        BlitJob job;
        const uint32_t mode = rnd.Next() % 8 == 0 ? OTHER_MODES[rnd.Next() % OTHER_MODES.size()]
                                                  : ROTO_MODES[rnd.Next() % ROTO_MODES.size()];
        job.flags = mode | RZ_ROTOZOOMED | (rnd.Next() % 3 == 0 ? GRAB_RIGHT : 0);  // anchors do not count
        job.zoom = RandomZoom(rnd);
        job.angle = RandomAngle(rnd);
        job.x = rnd.Range(clip.left - 10, clip.right + 10);
        job.y = rnd.Range(clip.top - 10, clip.bottom + 10);
        const int levels[] = {0, 1, 16, 31, 32, 40, 9};
        job.level = levels[rnd.Next() % 7];
        job.clip = clip;
        const PixelFrame frame = image.Frame(rnd.Range(0, image.height / image.frameHeight - 1), rnd.Next() % 3 != 0);

        Rect bounds;
        const bool any = RotoZoomBounds(frame.width, frame.height, job.angle, job.zoom, job.x, job.y, bounds);
        TestTarget expected = target;
        RefRotoZoom(expected, frame, job, [&](int x, int y) {
            // A fatal assertion in a lambda leaves only the lambda, so the reference still
            // finishes. Bounds may be larger than the drawn area; a drawn pixel outside them is
            // what fails.
            ASSERT_TRUE(any && InRect(bounds, x, y)) << "trial " << trial << " pixel " << x << "," << y << " any " << any << " bounds " << bounds.left << "," << bounds.top << "," << bounds.right << "," << bounds.bottom << " zoom " << job.zoom << " angle " << job.angle << " size " << frame.width << "x" << frame.height << " at " << job.x << "," << job.y;
        });
        const TestTarget before = target;
        BlitRotoZoomFrame(target.Surface(clip), frame, job);
        ASSERT_EQ(target.pixels, expected.pixels) << "trial " << trial << " mode " << std::hex << job.flags << std::dec
                                                  << " zoom " << job.zoom << " angle " << job.angle;
        drawn += target.pixels != before.pixels;
    }
    // Keeps the test from passing on empty draws: more than 833 of the 2500 trials must change the
    // target.
    EXPECT_GT(drawn, trials / 3);
}

// Above zoom 1.0 the whole rotated and zoomed picture is drawn, not the part a box of the
// unzoomed size would hold.
TEST(BlitRotoZoomFrame, LargeZoomsDrawTheWholePicture) {
    Random rnd(8);
    std::vector<uint16_t> white(16 * 16, 0xFFFF);
    PixelFrame frame{white.data(), nullptr, 16, 256, 0, 16, 16};
    struct Case { int zoom; int angle; };
    for (const Case c : {Case{2048, 45 << 16}, Case{4096, 30 << 16}, Case{3072, 0}, Case{1024, 45 << 16}}) {
        TestTarget target(rnd, 200, 200);
        for (auto &p : target.pixels) p = 0;
        BlitJob job;
        job.zoom = c.zoom;
        job.angle = c.angle;
        job.x = 100;
        job.y = 100;
        job.clip = {0, 0, 200, 200};
        BlitRotoZoomFrame(target.Surface(job.clip), frame, job);
        int count = 0;
        for (auto p : target.pixels) count += p == 0xFFFF;
        // The drawn area is the source square of side 2 * (16 / 2) pixels, zoomed.
        const double side = 16.0 * c.zoom / 1024;
        // Zoom 2048 gives side 32, so 1024 pixels are expected, give or take 32 * 4 + 8 = 136. The
        // tolerance follows the outline, where rounding decides.
        EXPECT_NEAR(count, side * side, side * 4 + 8) << c.zoom << " " << c.angle;
    }
}

TEST(BlitRotoZoomFrame, SmallZoomsDoNotOverflow) {
    // At zoom 1 a step is 1024 source pixels; 32-bit coordinates would wrap within a few
    // pixels and draw garbage far from the centre.
    Random rnd(10);
    TestImage image(rnd, 2048, 4, 1);
    for (auto &p : image.pixels) p = 0xFFFF;
    TestTarget target(rnd, 64, 64);
    for (auto &p : target.pixels) p = 0;
    BlitJob job;
    job.zoom = 1;
    job.angle = 30 << 16;
    job.x = 32;
    job.y = 32;
    job.clip = {0, 0, 64, 64};
    BlitRotoZoomFrame(target.Surface(job.clip), image.Frame(0, false), job);
    // One column off the centre already moves v by about 512 source pixels, far past the half
    // height of 2.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (target.At(x, y)) {
                EXPECT_TRUE(std::abs(x - 32) <= 1 && std::abs(y - 32) <= 1) << x << "," << y;
            }
}

TEST(BlitRotoZoomFrame, ZeroOrHugeZoomDrawsNothing) {
    Random rnd(12);
    TestImage image(rnd, 8, 8, 1);
    // The middle value is 263172: 0x4000000 divided by it is 254, and 254 >> 8 is a step of 0.
    // Cast to unsigned, -5 is huge and ends the same way.
    for (int zoom : {0, 0x4000000 / 255 + 1, -5}) {
        TestTarget target(rnd, 16, 16);
        const TestTarget before = target;
        BlitJob job;
        job.zoom = zoom;
        job.x = 8;
        job.y = 8;
        job.clip = {0, 0, 16, 16};
        BlitRotoZoomFrame(target.Surface(job.clip), image.Frame(0, false), job);
        EXPECT_EQ(target.pixels, before.pixels) << zoom;
        Rect r;
        EXPECT_FALSE(RotoZoomBounds(8, 8, 0, zoom, 8, 8, r)) << zoom;
    }
}
