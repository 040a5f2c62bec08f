/*
 * Checks how ParseMaterial turns the bytes of a palette bitmap into a PalettedTexture or refuses
 * them with a null pointer. The tests take a fixture bitmap or a blank buffer, patch bytes at
 * fixed header offsets and parse the result through one small helper. Pictures are compared by
 * colour, through the texture's own 565 palette, so the order of the palette entries does not
 * matter. The palette test also changes the engine's colour brightness, which is shared state and
 * has to be back at 128 afterwards.
 */
#include "render3d/assets/materialfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/image/colorconvert.h"
#include "support/render3d_fixtures.h"

using namespace render3d;
using namespace render3d_fixtures;

namespace {

// The parser gets a view into the vector, not a copy, so the bytes must live until the call
// returns; a temporary passed as the argument does.
std::unique_ptr<PalettedTexture> Parse(const Bytes &file, std::string_view name = "grid") {
    return ParseMaterial({file.data(), file.size()}, name);
}

// Every texel of the first width x height shows the picture's colour: row 0 is the bitmap's
// bottom row, as stored.
void ExpectGridTexels(const PalettedTexture &t) {
    // Only the rows of the picture itself are compared; rows added to fill the square are outside
    // this loop.
    for (int row = 0; row < t.height; ++row)
        for (int x = 0; x < t.width; ++x) {
            const uint8_t texel = t.texels[static_cast<size_t>(row) * t.width + x];
            // GridColor counts rows from the top, so in a picture 32 high stored row 0 is compared
            // with picture row 31. A failed ASSERT here leaves just this helper; the calling test
            // goes on.
            ASSERT_EQ(t.rgb565Palette[texel], GridColor(x, t.height - 1 - row)) << x << "," << row;
        }
}

}  // namespace

TEST(MaterialFile, ReadsAnImageMagickBitmapBottomRowFirst) {
    const auto t = Parse(ReadFixture("grid32.bmp"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "grid");
    EXPECT_EQ(t->log2Width, 5);
    EXPECT_EQ(t->width, 32);
    EXPECT_EQ(t->height, 32);
    ASSERT_EQ(t->texels.size(), 32u * 32u);
    ExpectGridTexels(*t);
}

TEST(MaterialFile, WiderThanHighRepeatsItsRowsToTheSquare) {
    const auto t = Parse(ReadFixture("grid64x32.bmp"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->log2Width, 6);
    EXPECT_EQ(t->height, 32);
    ExpectGridTexels(*t);
    // The fillers address 64 rows of 64: rows 32..63 repeat rows 0..31.
    ASSERT_EQ(t->texels.size(), 64u * 64u);
    for (size_t i = 64 * 32; i < t->texels.size(); ++i) ASSERT_EQ(t->texels[i], t->texels[i - 64 * 32]) << i;
}

TEST(MaterialFile, BuildsBothPalettesThroughTheColourBuilder) {
    Bytes file = ReadFixture("grid32.bmp");
    // Palette entry 0 becomes (red 100, green 150, blue 200), entry 1 the key magenta.
    file[54] = 200, file[55] = 150, file[56] = 100;
    // Entries are four bytes long, in the order blue, green, red, unused, so entry 1 starts at 54
    // + 4 = 58.
    file[58] = 255, file[59] = 0, file[60] = 255;
    // The expected colours below hold only at brightness 128, where the 565 palette shows the
    // file's colours unchanged.
    ASSERT_EQ(engine::ColorBrightness(), 128);
    auto t = Parse(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(engine::ColorBrightness(), 128);  // restored after the spread palette
    EXPECT_EQ(t->rgb565Palette[0], engine::PackRgb565(100, 150, 200));
    // The spread palette is built with brightness 143: every channel + 15.
    EXPECT_EQ(t->spreadPalette[0], (115u >> 3) << 21 | (165u >> 2) << 10 | (215u >> 3));
    EXPECT_EQ(t->rgb565Palette[1], 0xF81F);
    EXPECT_EQ(t->spreadPalette[1], 31u << 21 | 0u << 10 | 31u);  // the key colour is not brightened

    // 100 is 28 below 128, so 100, 150, 200 become 72, 122, 172. The spread palette still adds its
    // 15 on top: 87, 137, 187.
    engine::SetColorBrightness(100);
    t = Parse(file);
    // Restored before the next ASSERT, which could otherwise leave the test with the brightness
    // still at 100.
    engine::SetColorBrightness(128);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rgb565Palette[0], engine::PackRgb565(72, 122, 172));
    EXPECT_EQ(t->spreadPalette[0], (87u >> 3) << 21 | (137u >> 2) << 10 | (187u >> 3));
}

TEST(MaterialFile, KeepsTwentyCharactersOfTheName) {
    const auto t = Parse(ReadFixture("grid32.bmp"), "abcdefghijklmnopqrstuvwxyz");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "abcdefghijklmnopqrst");
}

TEST(MaterialFile, SizesOfTheFileHeader) {
    struct Case { uint32_t width, height; bool loads; };
    const Case cases[] = {
        {16, 16, true},   {32, 16, true},    {16, 1024, true}, {256, 16, true},
        {48, 48, false},  {32, 48, false},   {0, 32, false},   {8, 8, false},
        {512, 16, false}, {1024, 16, false}, // wider than the fillers can address
        {16, 2048, false},
    };
    for (const Case &c : cases) {
        // A bare header, a palette and exactly width x height texels.
        Bytes file(1078 + c.width * c.height, 7);
        // 1078 is 54 header bytes plus 256 palette entries of 4. The bytes not set here stay 7, so
        // the high halves of the size fields are not zero either.
        Put16(file, 10, 1078);
        Put16(file, 18, c.width);
        Put16(file, 22, c.height);
        const auto t = Parse(file);
        EXPECT_EQ(t != nullptr, c.loads) << c.width << " x " << c.height;
        if (t) {
            // Rows are added only up to the width: 256 x 16 grows to 256 x 256, while 16 x 1024
            // keeps its 16 * 1024 texels.
            EXPECT_EQ(t->texels.size(), c.width * std::max(c.width, c.height));
        }
    }
}

TEST(MaterialFile, RefusesDamagedFiles) {
    const Bytes good = ReadFixture("grid32.bmp");
    // The untouched file must load, or the refusals below would prove nothing about the damage.
    ASSERT_TRUE(Parse(good));
    struct Case { const char *what; Bytes file; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 54)});
    cases.push_back({"palette cut short", Bytes(good.begin(), good.begin() + 1077)});
    cases.push_back({"last texel missing", Bytes(good.begin(), good.end() - 1)});
    Bytes offset = good;
    Put16(offset, 10, 0xFFFF);
    cases.push_back({"data offset past the end", offset});
    // Leaves 1023 bytes after the offset, one fewer than the 32 x 32 texels need.
    Put16(offset, 10, static_cast<uint32_t>(good.size() - 1023));
    cases.push_back({"texels run past the end", offset});
    Bytes width = good;
    Put16(width, 18, 48);
    cases.push_back({"width 48", width});
    Bytes tall = good;
    // 32 x 64 needs 2048 texels, twice what the 32 x 32 picture holds.
    Put16(tall, 22, 64);
    cases.push_back({"height larger than the texels", tall});
    for (const Case &c : cases) EXPECT_FALSE(Parse(c.file)) << c.what;
}

TEST(MaterialFile, IgnoresTheFieldsItDoesNotRead) {
    // Signature, bit depth, compression and the high halves of the 32-bit fields.
    Bytes file = ReadFixture("grid32.bmp");
    file[0] = 'X';
    Put16(file, 28, 24);
    Put32(file, 30, 1);
    // Offsets 12, 20 and 24 are the upper halves of the data offset, the width and the height.
    Put16(file, 12, 0x7777);
    Put16(file, 20, 0x1234);
    Put16(file, 24, 0xFFFF);
    const auto t = Parse(file);
    ASSERT_TRUE(t);
    ExpectGridTexels(*t);
}

TEST(MaterialFile, ImageMagickSizeThatIsNoPowerOfTwoIsRefused) {
    EXPECT_FALSE(Parse(ReadFixture("grid48.bmp")));
}
