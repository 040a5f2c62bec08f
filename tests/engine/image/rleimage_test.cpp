/*
 * Builds small "RL" files byte by byte and checks what the loader makes of them. In the codes, 255
 * n skips n pixels, 254 i n draws n pixels of palette entry i, and another byte is a single pixel
 * of that entry; each row has to add up to the image width. Good files are checked for the block
 * kept after the header and for the row offsets into it. Damaged or shortened files must give
 * null, through LoadImageFile, which chooses the loader by the first bytes.
 */
#include "engine/image/rleimage.h"

#include <gtest/gtest.h>

#include "engine/image/image.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

// An "RL" file from its parts: header fields, palette, alpha bytes, length table and codes.
Bytes MakeRle(uint16_t flags, uint16_t width, uint16_t height, const std::vector<uint16_t> &palette,
              const Bytes &alpha, const Bytes &lengths, const Bytes &codes) {
    // Numbers are stored low byte first: a width of 300, 0x012C, becomes 0x2C, 0x01. The colour
    // count comes from the palette's size, so a header that claims something else has to be
    // patched afterwards, at byte 8.
    Bytes b = {'R', 'L', uint8_t(flags), uint8_t(flags >> 8), uint8_t(width), uint8_t(width >> 8),
               uint8_t(height), uint8_t(height >> 8), uint8_t(palette.size()), uint8_t(palette.size() >> 8), 0, 0};
    for (uint16_t c : palette) {
        b.push_back(c & 0xFF);
        b.push_back(c >> 8);
    }
    // Nothing here checks that the alpha bytes fit the flags or that the lengths fit the codes,
    // which is what lets the damaged cases be built.
    b.insert(b.end(), alpha.begin(), alpha.end());
    b.insert(b.end(), lengths.begin(), lengths.end());
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

}  // namespace

TEST(LoadRleImage, KeepsTheBlockAndIndexesTheRows) {
    // 8 wide, 2 rows: "255 3, 5, 254 7 4" and "254 0 8".
    const std::vector<uint16_t> palette(8, 0x1234);
    // The first row takes 2 + 1 + 3 = 6 bytes for 3 + 1 + 4 = 8 pixels, the second 3 bytes for a
    // run of 8.
    const Bytes file = MakeRle(0, 8, 2, palette, {}, {6, 3}, {255, 3, 5, 254, 7, 4, 254, 0, 8});
    const std::unique_ptr<Image> image = LoadImageFile(file, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsRle());
    EXPECT_FALSE(image->HasPaletteAlpha());
    EXPECT_EQ(image->format, IMAGE_RLE);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->colours, 8);
    EXPECT_EQ(image->rle, Bytes(file.begin() + RLE_HEADER_SIZE, file.end()));
    // Offsets count from the start of the kept block: 8 colours of 2 bytes and 2 length bytes put
    // the first row at 18, and its 6 bytes put the second at 24.
    EXPECT_EQ(image->rows, (std::vector<uint32_t>{16 + 2, 16 + 2 + 6}));
    EXPECT_EQ(image->PaletteColour(7), 0x1234);
    EXPECT_TRUE(image->pixels.empty());
    EXPECT_FALSE(image->HasAlphaPlane());
}

TEST(LoadRleImage, ReadsPaletteAlphaAndLongRowLengths) {
    // A row of 300 bytes: its length is stored as 255, 1, 44 (high byte first).
    Bytes codes;
    for (int i = 0; i < 300; ++i) codes.push_back(1);
    // A first length byte of 255 announces two more: 1 * 256 + 44 = 300. Flag 1 announces one
    // alpha byte for each palette entry.
    const Bytes file = MakeRle(1, 300, 1, {0xF800, 0x07E0}, {32, 16}, {255, 1, 44}, codes);
    const std::unique_ptr<Image> image = LoadRleImage(file, 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, IMAGE_RLE | IMAGE_RLE_ALPHA);
    EXPECT_TRUE(image->HasPaletteAlpha());
    EXPECT_EQ(image->PaletteAlpha(1), 16);
    // Two colours take 4 bytes and their alpha 2, then the long length takes 3, so the codes start
    // at 9.
    EXPECT_EQ(image->rows, (std::vector<uint32_t>{6 + 3}));
}

TEST(LoadRleImage, DoubledFlagHasNoEffect) {
    // No blitter draws a doubled run-length image, so its size stays the stored one.
    const Bytes file = MakeRle(0, 2, 1, {0}, {}, {2}, {255, 2});
    const std::unique_ptr<Image> image = LoadRleImage(file, 0x2000800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->format, IMAGE_RLE);
}

TEST(LoadRleImage, RefusesDamagedFiles) {
    const std::vector<uint16_t> palette(8, 0);
    struct Case { const char *what; Bytes file; };
    // The palette has entries 0 to 7, so index 8 is the first one beyond it. Where a row code is
    // cut by the row end, the bytes that would complete it may still exist in the next row; they
    // must not be borrowed.
    Case cases[] = {
        {"zero width", MakeRle(0, 0, 1, palette, {}, {0}, {})},
        {"header cut", Bytes{'R', 'L', 0, 0, 8, 0, 1}},
        {"palette cut", MakeRle(0, 8, 1, std::vector<uint16_t>(4, 0), {}, {}, {})},
        {"alpha bytes missing", MakeRle(1, 1, 1, palette, {}, {}, {})},
        {"length table cut", MakeRle(0, 8, 2, palette, {}, {1}, {})},
        {"long length cut", MakeRle(0, 8, 1, palette, {}, {255, 1}, {})},
        {"codes cut", MakeRle(0, 8, 1, palette, {}, {3}, {254, 1})},
        {"row longer than the file", MakeRle(0, 8, 1, palette, {}, {200}, {254, 1, 8})},
        {"run past the row width", MakeRle(0, 8, 1, palette, {}, {3}, {254, 1, 9})},
        {"skip past the row width", MakeRle(0, 8, 1, palette, {}, {2}, {255, 9})},
        {"row too short", MakeRle(0, 8, 1, palette, {}, {3}, {254, 1, 7})},
        {"run code cut by the row end", MakeRle(0, 8, 2, palette, {}, {2, 3}, {254, 1, 254, 1, 8})},
        {"skip code cut by the row end", MakeRle(0, 8, 1, palette, {}, {1}, {255, 8})},
        {"single pixel beyond the palette", MakeRle(0, 1, 1, palette, {}, {1}, {8})},
        {"run entry beyond the palette", MakeRle(0, 1, 1, palette, {}, {3}, {254, 8, 1})},
        {"empty palette", MakeRle(0, 1, 1, {}, {}, {3}, {254, 0, 1})},
    };
    // the header claims 8 colours, the file holds 4
    cases[2].file[8] = 8;
    for (const Case &c : cases) EXPECT_EQ(LoadImageFile(c.file, 0), nullptr) << c.what;
}

TEST(LoadRleImage, EveryTruncationIsSafe) {
    const Bytes file = MakeRle(1, 8, 3, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 8, 16, 24, 32, 32, 32, 32}, {6, 3, 2},
                               {255, 3, 5, 254, 7, 4, 254, 0, 8, 255, 8});
    // The whole file has to load first, or the null results below would prove nothing about the
    // cuts.
    ASSERT_NE(LoadImageFile(file, 0), nullptr);
    // The file has 12 + 16 + 8 + 3 + 11 = 50 bytes, so the lengths tried run from the empty file
    // to 49, one byte short.
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_EQ(LoadImageFile(std::span<const uint8_t>(file.data(), n), 0), nullptr) << n;
}

TEST(LoadImageFile, DispatchesOnTheMagic) {
    EXPECT_EQ(LoadImageFile(Bytes{}, 0), nullptr);
    EXPECT_EQ(LoadImageFile(Bytes{'B'}, 0), nullptr);
    EXPECT_EQ(LoadImageFile(Bytes{'G', 'I', 'F', '8', '9', 'a'}, 0), nullptr);
    // Differs from the next file only in the case of the two letters, so the magic is matched
    // exactly.
    EXPECT_EQ(LoadImageFile(Bytes{'r', 'l', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0), nullptr);
    // A height of 0 is accepted although a width of 0 is refused, and the empty palette does no
    // harm because no row refers to it.
    EXPECT_NE(LoadImageFile(Bytes{'R', 'L', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0), nullptr);  // one column, no rows
}
