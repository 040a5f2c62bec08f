/*
 * Checks the arithmetic on single 16-bit pixels that the blit modes are built from. Fixed values
 * come first, then a long run compares the packed operations with reference versions that work
 * channel by channel. The last test ties mode numbers to operations: the traits are checked while
 * compiling, and ApplyPixel is then run for a set of modes and compared with RefApply.
 */
#include "engine/blit/blitterpixel_local.h"

#include <gtest/gtest.h>

#include "support/blitterreference.h"

using namespace engine;
using namespace blittest;

TEST(BlitPixel, OperationsGiveTheDocumentedValues) {
    struct Case { const char *what; uint16_t got, expected; };
    // Channels hold 5, 6 and 5 bits and alpha runs from 0 to 32: white at 16 gives 31 * 16 / 32 =
    // 15 and 63 * 16 / 32 = 31, which is 0x7BEF. Lighten and darken take the target first and drop
    // each channel's low bit before the sum, which is why 1 + 1 gives 0 and white less grey gives
    // 30 - 16 = 14 in red.
    const Case cases[] = {
        {"blend white over black at 16", BlendPixel(0xFFFF, 0x0000, 16), 0x7BEF},
        {"blend at 33 is opaque", BlendPixel(0xFFFF, 0x0000, 33), 0xFFFF},
        {"blend at 48 is opaque", BlendPixel(0x1234, 0x4321, 48), 0x1234},
        {"blend at 0 keeps the target", BlendPixel(0xFFFF, 0x1234, 0), 0x1234},
        {"blend rounds down per channel", BlendPixel(0x0821, 0x0000, 16), 0x0000},
        {"half of white and black", HalfPixel(0xFFFF, 0x0000), 0x7BEF},
        {"half drops each channel's low bit", HalfPixel(0x0821, 0x0821), 0x0000},
        {"lighten saturates each channel", LightenPixel(0x8410, 0x8410), 0xF7DE},
        {"lighten drops low bits", LightenPixel(0x0821, 0x0821), 0x0000},
        {"lighten with 0 keeps the target exactly", LightenPixel(0x0821, 0x0000), 0x0821},
        {"darken floors at 0", DarkenPixel(0x0841, 0x1082), 0x0000},
        {"darken with 0 keeps the target exactly", DarkenPixel(0xFFFF, 0x0000), 0xFFFF},
        {"darken white by grey", DarkenPixel(0xFFFF, 0x8410), 0x73CE},
        {"scaled source at 16", ScaleSourcePixel(0xFFFF, 16), 0x7BEF},
        {"scaled source at 32", ScaleSourcePixel(0x1234, 32), 0x1234},
        {"scaled source at 0", ScaleSourcePixel(0xFFFF, 0), 0x0000},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // The product of both alphas over 32: 16 * 16 / 32 = 8, and 32 is neutral.
    EXPECT_EQ(CombineAlpha(16, 16), 8u);
    EXPECT_EQ(CombineAlpha(0, 32), 0u);
    EXPECT_EQ(CombineAlpha(32, 32), 32u);
}

// The packed arithmetic against the per-channel rules over many random pixel pairs,
// including the extremes of every channel.
TEST(BlitPixel, PackedArithmeticMatchesPerChannelRules) {
    Random rnd(12345);
    const uint16_t extremes[] = {0x0000, 0xFFFF, 0xF81F, 0x07E0, 0x0821, 0xF7DE, 0x8410, 0x0001, 0x0020, 0x0800};
    for (int i = 0; i < 400000; ++i) {
        // The first 100 rounds go through every pair of the ten extremes, i % 10 for the source
        // and i / 10 for the target.
        const uint16_t s = i < 100 ? extremes[i % 10] : static_cast<uint16_t>(rnd.Next() << 1 ^ rnd.Next());
        const uint16_t d = i < 100 ? extremes[i / 10] : static_cast<uint16_t>(rnd.Next() << 1 ^ rnd.Next());
        // Runs from 0 to 48, so alphas above 32, which count as opaque, are covered too.
        const int a = i % 49;
        ASSERT_EQ(BlendPixel(s, d, a), RefBlend(s, d, a)) << std::hex << s << " " << d << " " << std::dec << a;
        ASSERT_EQ(HalfPixel(s, d), RefHalf(s, d));
        ASSERT_EQ(LightenPixel(d, s), RefLighten(d, s)) << std::hex << s << " " << d;
        ASSERT_EQ(DarkenPixel(d, s), RefDarken(d, s)) << std::hex << s << " " << d;
        ASSERT_EQ(ScaleSourcePixel(s, a), RefScale(s, a));
    }
}

TEST(BlitPixel, ModeTraitsNameTheOperation) {
    static_assert(ModeTraits<0x0>::op == PixelOp::Copy);
    static_assert(ModeTraits<0x10>::key && ModeTraits<0x10>::op == PixelOp::Copy);
    static_assert(ModeTraits<0x13>::alpha == AlphaFrom::Both && ModeTraits<0x13>::op == PixelOp::Blend);
    static_assert(ModeTraits<0x14>::op == PixelOp::Half);
    static_assert(ModeTraits<0x1002>::op == PixelOp::Lighten && ModeTraits<0x1002>::needsPixelAlpha);
    static_assert(ModeTraits<0x2011>::op == PixelOp::Darken && !ModeTraits<0x2011>::needsPixelAlpha);
    for (uint32_t mode : {0x0u, 0x1u, 0x2u, 0x3u, 0x10u, 0x11u, 0x1000u, 0x1003u, 0x2003u}) {
        uint16_t d = 0x1234;
        // Each op against the reference for one pixel.
        uint16_t expected = RefApply(mode, 0x5678, 0x1234, 20, 12);
        // The mode is a template argument and must be a constant, hence one case per mode. A mode
        // added to the loop needs its case here, or d stays at 0x1234. Pixel alpha 20 and level 12
        // differ, so mixing them up shows; combined they give 240 / 32 = 7.
        switch (mode) {
            case 0x0: ApplyPixel<0x0>(d, 0x5678, 20, 12); break;
            case 0x1: ApplyPixel<0x1>(d, 0x5678, 20, 12); break;
            case 0x2: ApplyPixel<0x2>(d, 0x5678, 20, 12); break;
            case 0x3: ApplyPixel<0x3>(d, 0x5678, 20, 12); break;
            case 0x10: ApplyPixel<0x10>(d, 0x5678, 20, 12); break;
            case 0x11: ApplyPixel<0x11>(d, 0x5678, 20, 12); break;
            case 0x1000: ApplyPixel<0x1000>(d, 0x5678, 20, 12); break;
            case 0x1003: ApplyPixel<0x1003>(d, 0x5678, 20, 12); break;
            case 0x2003: ApplyPixel<0x2003>(d, 0x5678, 20, 12); break;
        }
        EXPECT_EQ(d, expected) << std::hex << mode;
    }
    uint16_t d = 0x1234;
    // Without the key test, the level of 16 would blend the key colour into d.
    ApplyPixel<0x11>(d, COLOR_KEY, 0, 16);
    EXPECT_EQ(d, 0x1234) << "the key is skipped";
}
