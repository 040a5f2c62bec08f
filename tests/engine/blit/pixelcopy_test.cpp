/*
 * Checks the 16-bit pixel fill and the rectangle copy against buffers that start with a known
 * background value, so a write outside the expected area shows up as well as a missing one. Source
 * pixels carry distinct values, which makes a misplaced pixel recognisable. The copy is driven
 * with equal pitches, with different pitches and with swapped axes.
 */
#include "engine/blit/pixelcopy.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

TEST(ArmFillPixels16, FillsWholeBlocksOnly) {
    std::vector<uint16_t> buffer(1000, 0);
    // One count stands for 384 pixels, so a count of 2 covers indices 1 to 768. Starting at index
    // 1 leaves a guard pixel on both sides.
    ArmFillPixels16(buffer.data() + 1, 0xABCD, 2);
    EXPECT_EQ(buffer[0], 0);
    for (int i = 1; i <= 768; ++i) ASSERT_EQ(buffer[i], 0xABCD) << i;
    EXPECT_EQ(buffer[769], 0);
    ArmFillPixels16(buffer.data(), 0x1111, 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST(CopyRect16, CopiesOnlyTheRectangle) {
    // Same pitches (row path) and different ones (pixel path) give the same pixels.
    std::vector<uint16_t> src(64 * 48);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(i);
    const SurfaceDesc s{16, 2, 128, reinterpret_cast<uint8_t *>(src.data()), {}};
    for (int dstPitch : {128, 200}) {
        std::vector<uint16_t> dst(100 * 48, 0xFFFF);
        const SurfaceDesc d{16, 2, dstPitch, reinterpret_cast<uint8_t *>(dst.data()), {}};
        CopyRect16(s, d, {5, 6, 20, 30}, false);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= 5 && x < 20 && y >= 6 && y < 30;
                ASSERT_EQ(dst[y * dstPitch / 2 + x], inside ? src[y * 64 + x] : 0xFFFF) << x << "," << y;
            }
        CopyRect16(s, d, {5, 6, 5, 30}, false);  // empty: nothing
    }
    // a transposed target through the general copy, larger than one 96 x 96 tile
    std::vector<uint16_t> big(200 * 150);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint16_t>(i * 3);
    std::vector<uint16_t> turned(150 * 200, 0);
    const SurfaceDesc bs{16, 2, 400, reinterpret_cast<uint8_t *>(big.data()), {}};
    // Steps of 300 bytes per x and 2 bytes per y turn rows into columns: pixel (3, 2) lands at
    // byte 904, which is index 3 * 150 + 2 = 452.
    const SurfaceDesc td{16, 300, 2, reinterpret_cast<uint8_t *>(turned.data()), {}};
    CopyRect16(bs, td, {0, 0, 200, 150}, false);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(turned[x * 150 + y], big[y * 200 + x]);
}
