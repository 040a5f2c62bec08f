/*
 * Writes a patterned picture with WriteMaterial and parses the bytes with the game's reader, which
 * must return the same texels and two palettes that follow from the source colours. A picture that
 * cannot be stored gives an empty file.
 */
#include "lib/materialwriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/image/colorconvert.h"
#include "render3d/assets/materialfile.h"

using namespace tools;

namespace {

MaterialPicture Picture(int width, int height) {
    MaterialPicture p;
    p.width = width;
    p.height = height;
    for (uint32_t i = 0; i < 256; ++i) p.palette[i] = (i * 8 % 256) << 16 | (255 - i) << 8 | (i * 3 % 256);
    p.texels.resize(static_cast<size_t>(width) * height);
    // The row number keeps rows apart: at width 256 a row advances the pattern by 7 * 256, which
    // is 0 in a byte, so without it all rows would be equal and a flipped picture would pass.
    for (size_t i = 0; i < p.texels.size(); ++i) p.texels[i] = static_cast<uint8_t>(i * 7 + i / width);
    return p;
}

}  // namespace

TEST(MaterialWriter, EverySquareSizeReadsBackThroughTheGame) {
    for (int log2 = 4; log2 <= 8; ++log2) {
        const MaterialPicture p = Picture(1 << log2, 1 << log2);
        const std::vector<uint8_t> file = WriteMaterial(p);
        ASSERT_EQ(file.size(), 1078u + p.texels.size());
        const auto t = render3d::ParseMaterial(file, "plate");
        ASSERT_TRUE(t) << log2;
        EXPECT_EQ(t->log2Width, log2);
        EXPECT_EQ(t->texels, p.texels);  // row 0 is the first stored row
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = p.palette[i];
            const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            ASSERT_EQ(t->rgb565Palette[i], engine::PackRgb565(r, g, b)) << i;
            const uint16_t bright = engine::PackRgb565(std::min(r + 15, 255), std::min(g + 15, 255),
                                                       std::min(b + 15, 255));
            // Red moves to bit 21, green to bit 10 and blue stays at bit 0, which leaves five
            // empty bits between neighbours.
            const uint32_t spread = (bright >> 11) << 21 | ((bright >> 5) & 63) << 10 | (bright & 31);
            // In this palette the condition holds for entry 255 alone: 248, 0, 253.
            const bool key = r >= 248 && g < 9 && b >= 248;  // left unbrightened
            if (!key) {
                ASSERT_EQ(t->spreadPalette[i], spread) << i;
            }
        }
    }
}

TEST(MaterialWriter, TallTexturesAndRefusedSizes) {
    const MaterialPicture tall = Picture(16, 64);
    const auto t = render3d::ParseMaterial(WriteMaterial(tall), "tall");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->height, 64);
    EXPECT_EQ(t->texels, tall.texels);

    // 48 is no power of two, 512 is wider than the 256 accepted above, and 8 rows are fewer than
    // the 16 columns.
    EXPECT_TRUE(WriteMaterial(Picture(48, 48)).empty());
    EXPECT_TRUE(WriteMaterial(Picture(512, 16)).empty());
    EXPECT_TRUE(WriteMaterial(Picture(16, 8)).empty());
    MaterialPicture wrongCount = Picture(16, 16);
    wrongCount.texels.pop_back();
    EXPECT_TRUE(WriteMaterial(wrongCount).empty());
}
