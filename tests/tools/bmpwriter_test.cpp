/*
 * Tests the BMP writer against the engine's loader: pictures of each tested depth and width are
 * written, loaded again and compared pixel by pixel in RGB565. Source colours are chosen to lose
 * nothing in that format, so the comparison can be exact. Further tests check that unwritable
 * pictures give an empty result and that widening an RGB565 pixel to ARGB can be undone.
 */
#include "lib/bmpwriter.h"

#include <gtest/gtest.h>

#include "engine/image/image.h"

using namespace tools;

namespace {

// A picture whose colours are exact in RGB565 and (for 16 bits) in x1r5g5b5.
std::vector<uint32_t> TrueColours(int w, int h, bool exact555) {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The masks clear the bits a 16-bit pixel cannot hold. Green normally keeps six bits,
            // but only five for exact555: at x 1, y 0 it is 4 with 0xFC and 0 with 0xF8.
            const uint32_t r = (x * 40 + y * 8) & 0xF8, g = (y * 52 + x * 4) & (exact555 ? 0xF8 : 0xFC),
                           b = (255 - x * 24) & 0xF8;
            out.push_back(static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 24 | r << 16 | g << 8 | b);
        }
    return out;
}

uint16_t To565(uint32_t argb) {
    return engine::PackRgb565((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

TEST(WriteBmp, RoundTripsThroughTheLoader) {
    for (int bits : {4, 8, 16, 24, 32}) {
        for (int w : {1, 2, 3, 5, 7, 8}) {
            BmpPicture p;
            p.width = w;
            p.height = 3;
            p.bitsPerPixel = bits;
            std::vector<uint32_t> colours = TrueColours(w, 3, bits == 16);
            if (bits <= 8) {
                p.palette = {0x000000, 0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8, 0x808080};
                // Since 5 and 6 share no factor, the indexes run 1, 0, 5, 4, 3, 2 and use the
                // whole palette once a picture has six pixels.
                for (size_t i = 0; i < colours.size(); ++i) p.pixels.push_back((i * 5 + 1) % p.palette.size());
            } else {
                p.pixels = colours;
            }
            const std::vector<uint8_t> file = WriteBmp(p);
            ASSERT_FALSE(file.empty());
            // For example, width 3 at 24 bits has 9-byte rows padded to 12, so the file is 54 + 36
            // = 90 bytes, and 90 % 4 is 2.
            EXPECT_EQ(file.size() % 4, 2u);  // 54-byte header + whole 4-byte rows (+ palette)
            const std::unique_ptr<engine::Image> image = engine::LoadImageFile(file, 0);
            ASSERT_NE(image, nullptr) << bits << " bits, width " << w;
            ASSERT_EQ(image->width, w);
            ASSERT_EQ(image->height, 3);
            for (size_t i = 0; i < p.pixels.size(); ++i) {
                const uint32_t argb = bits <= 8 ? p.palette[p.pixels[i]] : p.pixels[i];
                ASSERT_EQ(image->pixels[i], To565(argb)) << bits << " bits, width " << w << ", pixel " << i;
                if (bits == 32) {
                    const uint32_t a = argb >> 24;
                    // Alpha is expected on a scale of 0 to 32: 37 gives 4, 250 gives 31, and
                    // anything above that gives 32.
                    ASSERT_EQ(image->alpha[i], a > 250 ? 32 : a >> 3);
                }
            }
            EXPECT_EQ(image->HasAlphaPlane(), bits == 32);
        }
    }
}

TEST(WriteBmp, RefusesPicturesItCannotWrite) {
    BmpPicture p;
    p.width = 2;
    p.height = 1;
    p.bitsPerPixel = 8;
    p.palette = {0, 0xFFFFFF};
    p.pixels = {0, 2};  // index beyond the palette
    EXPECT_TRUE(WriteBmp(p).empty());
    p.pixels = {0};  // too few pixels
    EXPECT_TRUE(WriteBmp(p).empty());
    // Makes the pixels valid again, so the next refusal can only come from the palette: 17 entries
    // are one more than a 4-bit index can reach.
    p.pixels = {0, 1};
    p.bitsPerPixel = 4;
    p.palette.resize(17);
    EXPECT_TRUE(WriteBmp(p).empty());
    p.bitsPerPixel = 12;
    EXPECT_TRUE(WriteBmp(p).empty());
}

TEST(Rgb565ToArgb, KeepsEveryBitOfThePixel) {
    // The counter is wider than the pixel because a 16-bit one would wrap before reaching 0x10000
    // and never end the loop.
    for (uint32_t v = 0; v < 0x10000; v += 7) EXPECT_EQ(To565(Rgb565ToArgb(static_cast<uint16_t>(v))), v);
}
