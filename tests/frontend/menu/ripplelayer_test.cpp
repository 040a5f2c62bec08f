#include "frontend/menu/ripplelayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/fixedsin.h"
#include "engine/image/image.h"
#include "engine/layers/layerstack.h"
#include "render3d/math/fixedmath.h"
#include "support/blitterreference.h"

using namespace engine;
using frontend::RippleLayer;

namespace {

// A stack of the given size holding one ripple layer (which takes the stack's size).
struct RippleStack {
    LayerStack stack;
    RippleLayer *ripple = new RippleLayer;
    std::vector<uint16_t> buffer;
    int w, h;

    RippleStack(int width, int height) : buffer(static_cast<size_t>(width) * height, 0x5555), w(width), h(height) {
        stack.SetSize(width, height);
        stack.AddLayer(ripple, 1);
    }
    SurfaceDesc Surface() {
        SurfaceDesc s;
        s.yPitch = w * 2;
        s.pixels = reinterpret_cast<uint8_t *>(buffer.data());
        s.clip = {0, 0, w, h};
        return s;
    }
    // One frame over the whole layer (the stack draws what was invalidated).
    void Frame() {
        stack.InvalidateAll();
        stack.Draw(Surface());
        stack.ClearDirt();
    }
};

Image RandomPicture(uint32_t seed) {
    blittest::Random rnd(seed);
    Image image;
    image.width = image.height = 512;
    image.pixels.resize(512 * 512);
    for (auto &p : image.pixels) p = static_cast<uint16_t>(rnd.Next() << 1 ^ rnd.Next());
    return image;
}

// The ripple pixel at (x, y) of a w by h layer, straight from the description: no tables,
// no maps kept, the half-resolution sample taken at the even column.
uint16_t ReferencePixel(const Image &picture, int w, int h, int phase, int x, int y) {
    if (phase < 64) x &= ~1;
    const int cx = w / 2, cy = h / 2;
    int dv = 0, dx = 0, dy = 0;
    if (x != cx || y != cy) {
        const int64_t d = render3d::FixedDistance(cx << 16, cy << 16, x << 16, y << 16);
        dv = static_cast<int>(d / 65536) * 256 / 120;
        dx = static_cast<int>(std::clamp<int64_t>((x - cx) * 128 * 65536LL / d, -128, 127));
        dy = static_cast<int>(std::clamp<int64_t>((y - cy) * 128 * 65536LL / d, -128, 127));
    }
    const int s = std::clamp(phase, 0, 128);
    int f = s - dv / 8 - 1;
    if (f <= 0) return 0;
    f = std::min(f, 32);
    const int i = std::clamp((255 - dv) * 256 / 512 + s * 4, 0, 511);
    const int envelope = i > 416 ? 0 : std::clamp((416 - i) / 8, 0, 32);
    const int a = envelope * FixedSin(static_cast<int32_t>(((8 * i) % 512) * 360LL * 65536 / 512)) / 65536;
    const int zoom = (s + 128) * 2;
    const int sx = (256 + (x - cx) * zoom / 512 + dx * a / 128) & 511;
    const int sy = (256 + (y - cy) * zoom / 512 + dy * a / 128) & 511;
    const uint16_t p = picture.pixels[static_cast<size_t>(sy) * 512 + sx];
    if (f == 32) return p;
    return static_cast<uint16_t>(((p >> 11) * f >> 5) << 11 | (((p >> 5) & 63) * f >> 5) << 5 | ((p & 31) * f >> 5));
}

}  // namespace

TEST(RippleLayer, TheAmplitudeProfile) {
    RippleLayer ripple;
    // entry: (8 i mod 512) x 360 / 512 degrees of sine, times the envelope
    struct Case {
        int i, value;
    } cases[] = {
        {0, 0},     // sine 0
        {8, 22},    // 45 degrees: 32 x 0.7071
        {16, 32},   // 90
        {32, 0},    // 180
        {48, -32},  // 270
        {160, 0},   // full height still, sine 0
        {208, 26},  // 90 degrees, envelope (416 - 208) / 8
        {400, 2},   // 90 degrees, envelope 2
        {408, 0},   // envelope 1 x 0.7071
        {416, 0},
        {500, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(ripple.Amplitude(c.i), c.value) << c.i;
    EXPECT_EQ(ripple.Phase(), 0);
    EXPECT_EQ(ripple.kind, LAYER_KIND_SPRITE);
    EXPECT_EQ(ripple.flags, LAYER_FADE | LAYER_STACK_SIZED);
}

// A 6 by 4 layer (centre (3, 2)); distances by the table square root of the 2D distance,
// whole pixels times 256 / 120; directions 128 x the unit vector, toward zero.
TEST(RippleLayer, DistanceAndDirectionMapsOfASmallLayer) {
    RippleStack s(6, 4);
    s.ripple->PrepareDraw();
    ASSERT_EQ(s.ripple->MapWidth(), 6);
    ASSERT_EQ(s.ripple->MapHeight(), 4);
    struct Case {
        int x, y;
        uint16_t distance, direction;
    } cases[] = {
        {3, 2, 0, 0x0000},  // the centre
        {4, 2, 2, 0x007E},  // 1.0147 px: (126, 0)
        {3, 0, 4, 0x8100},  // 2.0068 px straight up: (0, -127)
        {5, 3, 4, 0x3972},  // (2, 1) at 2.2422 px: (114, 57)
        {0, 0, 6, 0xBA96},  // (-3, -2) at 3.6094 px: (-106, -70)
        {0, 3, 6, 0x2887},  // (-3, 1) at 3.1670 px: (-121, 40)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        const size_t i = static_cast<size_t>(c.y) * 6 + c.x;
        EXPECT_EQ(s.ripple->DistanceMap()[i], c.distance);
        EXPECT_EQ(s.ripple->DirectionMap()[i], c.direction);
    }
    // The maps follow the layer's size.
    s.stack.SetSize(10, 2);
    s.ripple->PrepareDraw();
    EXPECT_EQ(s.ripple->MapWidth(), 10);
    EXPECT_EQ(s.ripple->DistanceMap().size(), 20u);
}

TEST(RippleLayer, TheAmplitudeIndexStaysInsideTheTable) {
    struct Case {
        int dv, s, index;
    } cases[] = {
        {0, 0, 127},
        {0, 128, 511},
        {300, 10, 18},   // (255 - 300) x 256 / 512 = -22, + 40
        {853, 0, 0},     // the far corner of a 480 by 640 layer: -299 before the clamp
        {853, 50, 0},
        {853, 128, 213},
    };
    for (const Case &c : cases) EXPECT_EQ(RippleLayer::AmplitudeIndex(c.dv, c.s), c.index) << c.dv << " " << c.s;
}

TEST(RippleLayer, PhaseLimits) {
    RippleLayer ripple;
    int steps = 0;
    while (ripple.Grow() == 0) ++steps;
    EXPECT_EQ(steps, 160);
    EXPECT_EQ(ripple.Phase(), 160);
    ripple.Reset();
    steps = 0;
    while (ripple.Shrink() == 0) ++steps;
    EXPECT_EQ(steps, 32);
    EXPECT_EQ(ripple.Phase(), -32);
    ripple.Complete();
    EXPECT_EQ(ripple.Phase(), 160);
}

// Each phase drawn over two frames (one of each row parity), against the slow reference:
// all black at 1, a few centre pixels at 2, half-resolution columns below 64, the picture at
// 1:1 from 128.
TEST(RippleLayer, EachPhaseStepDrawsLikeTheSlowReference) {
    const Image picture = RandomPicture(31);
    for (int phase : {1, 2, 3, 40, 63, 64, 100, 127, 128, 129, 160}) {
        SCOPED_TRACE(phase);
        RippleStack s(96, 70);
        s.ripple->SetPicture(&picture);
        while (s.ripple->Phase() < phase - 1) s.ripple->Grow();
        s.Frame();
        s.Frame();
        ASSERT_EQ(s.ripple->Grow(), phase > 160 ? 1 : 0);  // one phase step
        s.Frame();
        s.Frame();
        int lit = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const uint16_t want = ReferencePixel(picture, s.w, s.h, s.ripple->Phase(), x, y);
                ASSERT_EQ(s.buffer[static_cast<size_t>(y) * s.w + x], want) << x << ", " << y;
                lit += want != 0;
            }
        if (phase == 1) {
            EXPECT_EQ(lit, 0);
        }
        if (phase == 2) {
            EXPECT_GT(lit, 0);
        }
    }
}

// Two dirty rectangles in one frame are drawn with the same rows: the parity changes once a
// frame, not once per rectangle.
TEST(RippleLayer, RowsAlternateOncePerFrameNotPerRectangle) {
    const Image picture = RandomPicture(7);
    RippleStack s(480, 640);
    s.ripple->SetPicture(&picture);
    s.ripple->Complete();
    s.stack.ClearDirt();
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        std::fill(s.buffer.begin(), s.buffer.end(), 0x5555);
        s.stack.Invalidate({0, 0, 40, 40});
        s.stack.Invalidate({240, 300, 280, 340});
        s.stack.Invalidate({400, 600, 440, 640});
        const int before = s.ripple->OddFrame();
        s.stack.Draw(s.Surface());
        s.stack.ClearDirt();
        EXPECT_NE(s.ripple->OddFrame(), before);
        const int parity = s.ripple->OddFrame();
        for (const auto &[x, y] : std::vector<std::pair<int, int>>{{10, 10}, {250, 310}, {410, 610}}) {
            const bool drawnHere = s.buffer[static_cast<size_t>(y + parity) * 480 + x] != 0x5555;
            const bool drawnOther = s.buffer[static_cast<size_t>(y + 1 - parity) * 480 + x] != 0x5555;
            EXPECT_TRUE(drawnHere) << x << ", " << y;
            EXPECT_FALSE(drawnOther) << x << ", " << y;
        }
    }
}

TEST(RippleLayer, WithoutAUsablePictureNothingIsDrawn) {
    Image small;
    small.width = small.height = 256;
    small.pixels.assign(256 * 256, 0xFFFF);
    for (const Image *picture : std::vector<const Image *>{nullptr, &small}) {
        RippleStack s(32, 32);
        s.ripple->SetPicture(picture);
        s.ripple->Complete();
        s.Frame();
        EXPECT_TRUE(std::all_of(s.buffer.begin(), s.buffer.end(), [](uint16_t p) { return p == 0x5555; }));
    }
}
