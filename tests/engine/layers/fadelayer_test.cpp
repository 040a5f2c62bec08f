/*
 * Compares a 16-bit fade with a reference mix pixel by pixel, then checks its divide mode, its
 * redraw requests and its place over other layers. The pixel tests draw into a copy of the target,
 * so the original stays usable as the baseline for later draws. They size the detached layer
 * themselves, while a fade added to a stack takes the stack's size.
 */
#include "engine/layers/fadelayer.h"

#include <gtest/gtest.h>

#include "support/blitterreference.h"
#include "engine/layers/layerstack.h"

using namespace engine;
using namespace blittest;

namespace {

// Fades a copy of target's clip area and returns the resulting pixels.
std::vector<uint16_t> Faded(FadeLayer &fade, TestTarget target, const Rect &clip) {
    fade.Draw(target.Surface(clip));
    return target.pixels;
}

}  // namespace

TEST(FadeLayer, StartsTransparentWithItsLayerFlags) {
    FadeLayer fade;
    EXPECT_EQ(fade.kind, 14);
    EXPECT_EQ(fade.flags, 120u);
    EXPECT_EQ(fade.Level(), 0);
    EXPECT_EQ(fade.Color(), 0u);
    EXPECT_EQ(fade.mode, FadeLayer::FADE_TOWARD_COLOUR);
    EXPECT_EQ(fade.divisors[0] * fade.divisors[1] * fade.divisors[2], 1);
}

TEST(FadeLayer, EveryLevelMatchesThePerChannelMix) {
    Random rnd(321);
    // The last value lies above 16 bits. The expected pixels cast it to 0, so the fade has to
    // ignore the high bits and mix toward black.
    const uint32_t colours[] = {0x0000, 0xF800, 0xFFFF, 0x1234, 0x07E0, 0x10000};
    for (uint32_t colour : colours) {
        // The range runs past both ends on purpose: -1, 0, 33 and 34 must leave the target
        // unchanged, not be clamped to the nearest level.
        for (int level = -1; level <= 34; ++level) {
            FadeLayer fade;
            fade.SetSize(40, 30);
            fade.SetColor(colour);
            fade.SetLevel(level);
            TestTarget target(rnd, 40, 30);
            const Rect clip = RandomClip(rnd, 40, 30);
            // Copied before the fade and changed only inside the clip, so a write outside the clip
            // also fails the comparison.
            TestTarget expected = target;
            if (level >= 1 && level <= 32)
                for (int y = clip.top; y < clip.bottom; ++y)
                    for (int x = clip.left; x < clip.right; ++x)
                        expected.At(x, y) = RefBlend(static_cast<uint16_t>(colour), expected.At(x, y), level);
            ASSERT_EQ(Faded(fade, target, clip), expected.pixels) << std::hex << colour << std::dec << " level " << level;
        }
    }
}

TEST(FadeLayer, DocumentedValues) {
    Random rnd(5);
    TestTarget target(rnd, 4, 1);
    for (int x = 0; x < 4; ++x) target.At(x, 0) = 0xFFFF;
    FadeLayer fade;
    fade.SetSize(4, 1);
    fade.SetLevel(16);
    std::vector<uint16_t> out = Faded(fade, target, {0, 0, 4, 1});
    // Red and blue go from 31 to 15 and green from 63 to 31, which packs to 0x7800 | 0x03E0 |
    // 0x000F.
    EXPECT_EQ(out[0], 0x7BEF) << "black at 16 halves every channel";
    fade.SetColor(0xF800);
    fade.SetLevel(32);
    out = Faded(fade, target, {0, 0, 4, 1});
    EXPECT_EQ(out[3], 0xF800) << "red at 32 paints red";
    FadeLayer empty;  // width and height 0
    // Level 32 would paint solid black, so unchanged pixels show that the layer's own size limits
    // the draw even when the clip is larger.
    empty.SetLevel(32);
    EXPECT_EQ(Faded(empty, target, {0, 0, 4, 1}), target.pixels);
}

TEST(FadeLayer, DivideModeMasksEachChannel) {
    Random rnd(6);
    FadeLayer fade;
    fade.SetSize(8, 8);
    TestTarget target(rnd, 8, 8);
    fade.mode = FadeLayer::FADE_DIVIDE;
    EXPECT_EQ(Faded(fade, target, {0, 0, 8, 8}), target.pixels) << "divisors 1, 1, 1 change nothing";
    fade.divisors[0] = 2;
    fade.divisors[1] = 3;
    fade.divisors[2] = 4;
    TestTarget expected = target;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int d = expected.At(x, y);
            // Channels are divided in place, and the masks drop the lowest red and green bits
            // along with any remainder that slid into the channel below. For 0xFFFF this gives
            // 0x7000 | 0x0280 | 0x0007 = 0x7287.
            expected.At(x, y) = static_cast<uint16_t>(((d & 0xF800) / 2 & 0xF000) | ((d & 0x7E0) / 3 & 0x7C0) | ((d & 0x1F) / 4));
        }
    EXPECT_EQ(Faded(fade, target, {0, 0, 8, 8}), expected.pixels);
    // The other divisors are still 2 and 4, so one zero cancels the whole draw, not just its own
    // channel.
    fade.divisors[1] = 0;
    EXPECT_EQ(Faded(fade, target, {0, 0, 8, 8}), target.pixels) << "a zero divisor draws nothing";
    fade.SetLevel(0);
    EXPECT_EQ(fade.mode, FadeLayer::FADE_TOWARD_COLOUR) << "every setter returns to the colour fade";
}

TEST(FadeLayer, SettersRedrawTheWholeStackOnlyWhileInOne) {
    LayerStack stack;
    stack.SetSize(480, 640);
    auto *fade = new FadeLayer;
    stack.AddLayer(fade, 10);
    stack.ClearDirt();
    fade->SetLevel(8);
    EXPECT_GE(stack.Grid().Area(), 480u * 640u) << "the whole stack is marked";
    stack.ClearDirt();
    fade->SetColor(0x001F);
    EXPECT_FALSE(stack.Grid().IsClean());

    stack.ClearDirt();
    ASSERT_TRUE(stack.RemoveLayer(fade));
    // After removal the test owns the fade. Its setters still store their values but must no
    // longer reach the old stack's grid.
    fade->SetColor(0xF800);
    fade->SetLevel(20);
    EXPECT_TRUE(stack.Grid().IsClean());
    EXPECT_EQ(fade->Level(), 20);
    delete fade;
}

TEST(FadeLayer, TintsWhatTheStackDrewBelowIt) {
    // A layer that paints its rectangle white, and the fade over it.
    struct White : Layer {
        void Draw(const SurfaceDesc &d) override {
            for (int y = d.clip.top; y < d.clip.bottom; ++y)
                for (int x = d.clip.left; x < d.clip.right; ++x) *d.PixelAt(x, y) = 0xFFFF;
        }
    };
    LayerStack stack;
    stack.SetSize(64, 64);
    auto *white = new White;
    white->flags = LAYER_STACK_SIZED;
    stack.AddLayer(white, 0);
    auto *fade = new FadeLayer;
    stack.AddLayer(fade, 1);
    fade->SetLevel(16);
    // The filler differs from white, so a result of half white proves that the lower layer was
    // drawn first and the fade then read its pixels.
    std::vector<uint16_t> buffer(64 * 64, 0x1111);
    SurfaceDesc target;
    target.yPitch = 128;
    target.pixels = reinterpret_cast<uint8_t *>(buffer.data());
    target.clip = {0, 0, 64, 64};
    stack.Draw(target);
    for (uint16_t p : buffer) ASSERT_EQ(p, 0x7BEF);
}
