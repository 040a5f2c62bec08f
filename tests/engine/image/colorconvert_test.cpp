#include "engine/image/colorconvert.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Restores the neutral correction however a test ends.
struct CorrectionGuard {
    ~CorrectionGuard() {
        SetColorBrightness(128);
        SetColorContrast(128);
    }
};

}  // namespace

TEST(ConvertColor, PacksAndFiltersChannels) {
    struct Case { uint32_t flags; int r, g, b; uint16_t expected; };
    const Case cases[] = {
        {0x800, 255, 255, 255, 0xFFFF},
        {0x800, 0, 0, 0, 0x0000},
        {0x800, 0x1FF, 0x100, 0x107, 0xF800},              // only the low 8 bits count
        {0x800, 8, 4, 8, 0x0821},
        {0x10800, 100, 200, 50, PackRgb565(137, 137, 137)},  // grey (r + 2g + b) >> 2
        {0x400, 255, 0, 0, 0x7C00},
        {0x400, 0, 255, 0, 0x03E0},
        {0x400, 0, 0, 255, 0x001F},
        {0x200, 255, 255, 255, 0x0FFF},
        {0x200, 0x12, 0x34, 0x56, 0x0135},
        {0x20800, 255, 0, 10, PackRgb565(0, 255, 245)},    // invert
        {0x40800, 200, 100, 50, PackRgb565(0, 100, 50)},   // no red
        {0x80800, 200, 100, 50, PackRgb565(200, 0, 50)},   // no green
        {0x100800, 200, 100, 50, PackRgb565(200, 100, 0)},  // no blue
        // invert comes before the masks, the masks before grey
        {0x60800, 0, 0, 0, PackRgb565(0, 255, 255)},
        {0x50800, 100, 200, 60, PackRgb565(115, 115, 115)},
        {0x000, 255, 255, 255, 0},                          // no pixel format
        {0x1000, 255, 255, 255, 0},
        {0xA00, 255, 0, 0, 0xF800},                          // 0x800 wins over 0x200
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertColor(c.flags, c.r, c.g, c.b), c.expected)
            << std::hex << c.flags << " " << c.r << "," << c.g << "," << c.b;
}

TEST(ConvertColor, NeutralCorrectionChangesNothing) {
    for (int v = 0; v < 256; v += 17)
        EXPECT_EQ(ConvertColor(0xA00800, v, 255 - v, v / 2), PackRgb565(v, 255 - v, v / 2));
}

TEST(ConvertColor, BrightnessAndContrast) {
    CorrectionGuard guard;
    SetColorBrightness(143);
    // brightness only: +15, limited to 255
    EXPECT_EQ(ConvertColor(0x200800, 0, 100, 250), PackRgb565(15, 115, 255));
    SetColorBrightness(128);
    SetColorContrast(64);
    // (c - 128) * 64 / 128 + 128, truncating toward zero: 0 -> 64, 7 -> 68 (-60.5 -> -60), 255 -> 191
    EXPECT_EQ(ConvertColor(0x200800, 0, 7, 255), PackRgb565(64, 68, 191));
    SetColorContrast(256);
    SetColorBrightness(100);
    // contrast doubles the distance from 128, then -28, limited to 0..255: 10 -> 0, 128 -> 100, 200 -> 244
    EXPECT_EQ(ConvertColor(0x200800, 10, 128, 200), PackRgb565(0, 100, 244));
    // the key magenta and its neighbours pass unchanged
    EXPECT_EQ(ConvertColor(0x200800, 255, 0, 255), 0xF81F);
    EXPECT_EQ(ConvertColor(0x200800, 248, 8, 248), PackRgb565(248, 8, 248));
    // without COLORCORRECT the correction is not applied
    EXPECT_EQ(ConvertColor(0x000800, 10, 128, 200), PackRgb565(10, 128, 200));
    // correction applies to the RGB555 output too
    EXPECT_EQ(ConvertColor(0x200400, 10, 128, 200), static_cast<uint16_t>((0 & 0xF8) << 7 | (100 & 0xF8) << 2 | 244 >> 3));
}
