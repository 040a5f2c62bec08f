/*
 * Generates each material kind at widths 16 to 256, writes it and loads it with the game's parser,
 * then checks that the texels survive, that the picture uses enough of its palette and that a
 * second generation gives the same texels.
 */
#include "lib/materialgenerator.h"

#include <gtest/gtest.h>

#include <set>

#include "render3d/assets/materialfile.h"

using namespace tools;

TEST(MaterialGenerator, EveryKindInEveryWidthLoadsInTheGame) {
    for (MaterialKind kind : {MaterialKind::Hull, MaterialKind::Panel, MaterialKind::Rock})
        for (int log2 = 4; log2 <= 8; ++log2) {
            const int width = 1 << log2;
            const MaterialPicture picture = GenerateMaterial(kind, width);
            const std::vector<uint8_t> file = WriteMaterial(picture);
            const auto texture = render3d::ParseMaterial(file, MaterialName(kind, width));
            ASSERT_TRUE(texture) << MaterialName(kind, width);
            EXPECT_EQ(texture->log2Width, log2);
            EXPECT_EQ(texture->texels, picture.texels);
            // A picture, not a flat fill: many palette entries in use, distinct colours.
            const std::set<uint8_t> used(picture.texels.begin(), picture.texels.end());
            EXPECT_GE(used.size(), 8u) << MaterialName(kind, width);
            // Counted after the reduction to 16 bits, where close shades fall together, and over
            // the whole palette, not just the entries in use.
            const std::set<uint16_t> colours(texture->rgb565Palette.begin(), texture->rgb565Palette.end());
            EXPECT_GE(colours.size(), 32u);
            EXPECT_EQ(GenerateMaterial(kind, width).texels, picture.texels);  // repeatable
        }
    EXPECT_EQ(MaterialName(MaterialKind::Hull, 64), "hull_64.bmp");
    EXPECT_EQ(MaterialName(MaterialKind::Rock, 256), "rock_256.bmp");
}
