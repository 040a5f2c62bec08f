#include "engine/image/bmp.h"

#include <gtest/gtest.h>

#include "engine/image/image.h"
#include "support/image_fixtures.h"

using namespace engine;
using namespace image_fixtures;

namespace {

struct Rgb { int r, g, b; };

// The pictures of tests/fixtures/images/make_fixtures.sh, top row first.
const Rgb COLOURS[15] = {
    {248, 0, 0},   {0, 252, 0},     {0, 0, 248},    {248, 248, 248}, {0, 0, 0},
    {248, 0, 248}, {128, 64, 32},   {64, 128, 192}, {200, 100, 8},   {16, 32, 48},
    {8, 4, 8},     {240, 252, 232}, {96, 160, 224}, {40, 80, 120},   {24, 28, 32},
};

std::vector<uint16_t> Expected565(const Rgb *colours, size_t count) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < count; ++i) out.push_back(PackRgb565(colours[i].r, colours[i].g, colours[i].b));
    return out;
}

// ImageMagick scales each channel to its field width, c x (2^bits - 1) / 255 rounded down.
std::vector<uint16_t> Scaled565(const Rgb *colours, size_t count) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<uint16_t>(colours[i].r * 31 / 255 << 11 | colours[i].g * 63 / 255 << 5 |
                                            colours[i].b * 31 / 255));
    return out;
}

std::vector<uint16_t> GradientPixels() {
    std::vector<uint16_t> out;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) out.push_back(PackRgb565(x * 32 + 8, y * 64 + x * 8, 248 - x * 16 - y * 8));
    return out;
}

}  // namespace

TEST(LoadBmp, ReadsImageMagickFiles) {
    struct Case { const char *file; int width, height; std::vector<uint16_t> pixels; };
    const std::vector<uint16_t> colours = Expected565(COLOURS, 15);
    const uint16_t B = 0x0000, W = 0xFFFF;
    const Case cases[] = {
        {"colours24.bmp", 5, 3, colours},
        {"colours4.bmp", 5, 3, colours},
        {"colours565.bmp", 5, 3, Scaled565(COLOURS, 15)},  // 124-byte header, bit fields, data offset 138
        {"colours24_v5.bmp", 5, 3, colours},                 // 124-byte header, data offset 138
        {"colours4_v5.bmp", 5, 3, colours},                  // 124-byte header, palette after it
        {"gradient8.bmp", 7, 3, GradientPixels()},
        {"mono1.bmp", 5, 3, {B, W, B, B, W, W, B, W, W, B, B, B, B, W, W}},
    };
    for (const Case &c : cases) {
        const Bytes file = ReadFixture(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        const std::unique_ptr<Image> image = LoadImageFile(file, 0);
        ASSERT_NE(image, nullptr) << c.file;
        EXPECT_EQ(image->width, c.width) << c.file;
        EXPECT_EQ(image->height, c.height) << c.file;
        EXPECT_EQ(image->format, 0u) << c.file;
        EXPECT_EQ(image->pixels, c.pixels) << c.file;
        EXPECT_FALSE(image->HasAlphaPlane()) << c.file;
    }
}

TEST(LoadBmp, ReadsThe32BitAlphaPlane) {
    const std::unique_ptr<Image> image = LoadImageFile(ReadFixture("alpha32.bmp"), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, Expected565(COLOURS, 15));
    // 255 -> 32, 0 -> 0, 250 -> 31, 251 -> 32, 7 -> 0; others alpha >> 3
    const std::vector<uint8_t> alpha = {32, 0, 31, 32, 0, 16, 8, 24, 0, 32, 2, 4, 30, 1, 0};
    EXPECT_EQ(image->alpha, alpha);
}

TEST(LoadBmp, RefusesWhatItDoesNotRead) {
    for (const char *file : {"colours_os2.bmp", "gradient8_rle.bmp"}) {
        const Bytes bytes = ReadFixture(file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(LoadImageFile(bytes, 0), nullptr) << file;
    }
}

TEST(LoadBmp, PadsRowsAndStoresThemBottomUp) {
    // 3 x 2 at 24 bits: 9 bytes of pixels and 3 of padding a row; the first stored row is row 1.
    const Bytes rows = {
        0, 0, 248,  0, 252, 0,  248, 0, 0,  0xAA, 0xAA, 0xAA,           // image row 1: red, green, blue
        8, 8, 8,    16, 16, 16, 24, 24, 24, 0xAA, 0xAA, 0xAA,           // image row 0: greys
    };
    std::unique_ptr<Image> image = LoadBmp(MakeBmp(24, 3, 2, {}, rows), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<uint16_t>{PackRgb565(8, 8, 8), PackRgb565(16, 16, 16),
                                                    PackRgb565(24, 24, 24), 0xF800, 0x07E0, 0x001F}));

    // 5 pixels at 4 bits: 3 bytes (the last low nibble unused) and 1 padding byte a row.
    const std::vector<uint32_t> palette = {0x000000, 0xF80000, 0x00FC00, 0x0000F8};
    image = LoadBmp(MakeBmp(4, 5, 1, palette, {0x12, 0x30, 0x1F, 0xEE}, 4), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0x0000, 0xF800}));

    // 2 bits: four pixels a byte, the leftmost in the high bits.
    image = LoadBmp(MakeBmp(2, 6, 1, palette, {0x1B, 0xE0, 0, 0}), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<uint16_t>{0x0000, 0xF800, 0x07E0, 0x001F, 0x001F, 0x07E0}));
}

TEST(LoadBmp, Reads16BitPixelsAsX1R5G5B5) {
    // 0x7FFF white, 0x7C00 red, 0x03E0 green, 0x001F blue, 0x8000 (top bit ignored) black; odd width pads 2 bytes.
    const Bytes rows = {0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x00, 0x80, 0, 0};
    const std::vector<uint16_t> expected = {0xFFDF, 0xF800, 0x07C0, 0x001F, 0x0000};
    std::unique_ptr<Image> image = LoadBmp(MakeBmp(16, 5, 1, {}, rows), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, expected);
    // through ConvertColor the same pixels come out (the new lowest green bit stays 0)
    image = LoadBmp(MakeBmp(16, 5, 1, {}, rows), 0x100800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<uint16_t>{0xFFC0, 0xF800, 0x07C0, 0x0000, 0x0000}));
}

TEST(LoadBmp, ConvertsThroughTheLoadFlags) {
    const Bytes rows = {50, 200, 100, 0};  // one pixel r 100, g 200, b 50
    struct Case { uint32_t flags; uint16_t expected; };
    const Case cases[] = {
        {0x800, PackRgb565(100, 200, 50)},
        {0x10800, PackRgb565(137, 137, 137)},
        {0x20800, PackRgb565(155, 55, 205)},
        {0x400, static_cast<uint16_t>((100 & 0xF8) << 7 | (200 & 0xF8) << 2 | 50 >> 3)},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<Image> image = LoadImageFile(MakeBmp(24, 1, 1, {}, rows), c.flags);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixels[0], c.expected) << std::hex << c.flags;
    }
    // without a pixel-format bit the image is RGB565
    EXPECT_EQ(LoadImageFile(MakeBmp(24, 1, 1, {}, rows), 0x10000)->pixels[0], PackRgb565(137, 137, 137));
    // the palette goes through the same conversion
    const std::unique_ptr<Image> indexed = LoadImageFile(MakeBmp(8, 1, 1, {0x64C832}, {0, 0, 0, 0}, 1), 0x10800);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->pixels[0], PackRgb565(137, 137, 137));
}

TEST(LoadBmp, AppliesColourCorrectionOnlyWhenItChangesSomething) {
    const Bytes rows = {50, 200, 100, 0};
    std::unique_ptr<Image> image = LoadBmp(MakeBmp(24, 1, 1, {}, rows), 0x200800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], PackRgb565(100, 200, 50));
    SetColorBrightness(148);
    image = LoadBmp(MakeBmp(24, 1, 1, {}, rows), 0x200800);
    SetColorBrightness(128);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], PackRgb565(120, 220, 70));
}

TEST(LoadBmp, RefusesDamagedFiles) {
    const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
    const Bytes good = MakeBmp(8, 2, 1, two, {0, 1, 0, 0}, 2);
    ASSERT_NE(LoadBmp(good, 0x800), nullptr);

    struct Case { const char *what; Bytes file; };
    std::vector<Case> cases = {
        {"index beyond the colours used", MakeBmp(8, 2, 1, two, {0, 2, 0, 0}, 2)},
        {"4-bit index beyond the colours used", MakeBmp(4, 2, 1, two, {0x05, 0, 0, 0}, 2)},
        {"zero width", MakeBmp(24, 0, 1, {}, {0, 0, 0, 0})},
        {"zero height", MakeBmp(24, 1, 0, {}, {0, 0, 0, 0})},
        {"negative width", MakeBmp(24, -1, 1, {}, {0, 0, 0, 0})},
        {"top-down (negative height)", MakeBmp(24, 1, -1, {}, {0, 0, 0, 0})},
        {"huge size", MakeBmp(24, 0x7FFFFFFF, 0x7FFFFFFF, {}, {0, 0, 0, 0})},
        {"rows missing", MakeBmp(24, 2, 2, {}, {0, 0, 0, 0, 0, 0, 0, 0})},
        {"palette missing", MakeBmp(8, 1, 1, {}, {0, 0, 0, 0}, 0)},
        {"huge colours used", MakeBmp(8, 1, 1, two, {0, 0, 0, 0}, 0xFFFFFFFF)},
        {"bits per pixel 12", MakeBmp(12, 1, 1, {}, {0, 0, 0, 0})},
        {"bits per pixel 0", MakeBmp(0, 1, 1, {}, {0, 0, 0, 0})},
    };
    Bytes compressed = good;
    Put32(compressed, 30, 1);
    cases.push_back({"RLE8 compression", compressed});
    Bytes fields24 = MakeBmp(24, 1, 1, {}, {0, 0, 0, 0});
    Put32(fields24, 30, 3);
    cases.push_back({"bit fields at 24 bits", fields24});
    Bytes smallHeader = good;
    Put32(smallHeader, 14, 12);
    cases.push_back({"12-byte header", smallHeader});
    Bytes fieldsBigHeader = MakeBmp(16, 2, 1, {}, {0, 0xF8, 0, 0xF8});
    Put32(fieldsBigHeader, 30, 3);
    Put32(fieldsBigHeader, 14, 108);
    cases.push_back({"bit fields with the header beyond the file", fieldsBigHeader});
    Bytes offsetPastRows = good;
    Put32(offsetPastRows, 10, static_cast<uint32_t>(good.size()));  // and no rows after the palette either
    offsetPastRows.resize(good.size() - 1);
    cases.push_back({"rows cut short, data offset at the end", offsetPastRows});

    for (const Case &c : cases) EXPECT_EQ(LoadImageFile(c.file, 0x800), nullptr) << c.what;
}

TEST(LoadBmp, HonoursTheDataOffset) {
    // Two bytes of junk between the palette and the rows, pointed over by the offset.
    Bytes file = MakeBmp(8, 2, 1, {0xF80000, 0x0000F8}, {0xEE, 0xEE, 0, 1, 0, 0}, 2);
    Put32(file, 10, 54 + 8 + 2);
    const std::unique_ptr<Image> image = LoadBmp(file, 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<uint16_t>{0xF800, 0x001F}));
}

TEST(LoadBmp, ReadsTheBareHeaderLayoutWhenTheSizeFieldsDoNotFitTheFile) {
    // A header size or data offset that the file cannot hold is wrong: the rows follow the
    // palette of a 40-byte header.
    const Bytes red = MakeBmp(24, 1, 1, {}, {0, 0, 0xF8, 0});
    const std::vector<uint32_t> two = {0xF80000, 0x0000F8};
    const Bytes indexed = MakeBmp(8, 2, 1, two, {1, 0, 0, 0}, 2);
    struct Case { const char *what; const Bytes &file; uint32_t headerSize, dataOffset; std::vector<uint16_t> pixels; };
    const Case cases[] = {
        {"V4 header size and data offset beyond a 58-byte file", red, 108, 0x400, {0xF800}},
        {"header size far beyond the file", indexed, 0xFFFFFF00, 0, {0x001F, 0xF800}},
        {"data offset beyond the file", indexed, 40, 0x7FFFFFF0, {0x001F, 0xF800}},
        {"data offset inside the header", indexed, 40, 20, {0x001F, 0xF800}},
        {"data offset inside the palette", indexed, 40, 54 + 4, {0x001F, 0xF800}},
        {"data offset whose rows would run past the end", indexed, 40, 54 + 8 + 1, {0x001F, 0xF800}},
    };
    for (const Case &c : cases) {
        Bytes file = c.file;
        Put32(file, 14, c.headerSize);
        Put32(file, 10, c.dataOffset);
        const std::unique_ptr<Image> image = LoadImageFile(file, 0);
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->width, static_cast<int>(c.pixels.size())) << c.what;
        EXPECT_EQ(image->height, 1) << c.what;
        EXPECT_EQ(image->pixels, c.pixels) << c.what;
    }
}

TEST(LoadBmp, EveryTruncationOfARealFileIsSafe) {
    for (const char *name : {"colours24.bmp", "colours4.bmp", "colours565.bmp", "gradient8.bmp", "alpha32.bmp",
                             "mono1.bmp"}) {
        const Bytes file = ReadFixture(name);
        for (size_t n = 0; n < file.size(); ++n) {
            const std::unique_ptr<Image> image =
                LoadImageFile(std::span<const uint8_t>(file.data(), n), 0x800);
            EXPECT_EQ(image, nullptr) << name << " cut at " << n;
        }
    }
    // A cut into a 124-byte header leaves a header size the file cannot hold, so the bytes
    // may be read the bare-header way; once the header is whole, missing rows are refused.
    for (const char *name : {"colours24_v5.bmp", "colours4_v5.bmp"}) {
        const Bytes file = ReadFixture(name);
        ASSERT_FALSE(file.empty()) << name;
        for (size_t n = 0; n < file.size(); ++n) {
            const std::unique_ptr<Image> image =
                LoadImageFile(std::span<const uint8_t>(file.data(), n), 0x800);
            if (n >= 14 + 124) {
                EXPECT_EQ(image, nullptr) << name << " cut at " << n;
            } else if (image) {
                EXPECT_EQ(image->pixels.size(), 15u) << name << " cut at " << n;
            }
        }
    }
}

TEST(LoadBmp, ReadsBitFieldsAfterABareHeader) {
    // A 40-byte header with BI_BITFIELDS: the three masks follow it, then the rows.
    auto withMasks = [](int bpp, const std::vector<uint32_t> &masks, const Bytes &rows) {
        Bytes file = MakeBmp(bpp, 2, 1, {}, {});
        Put32(file, 30, masks.size() == 4 ? 6 : 3);
        for (uint32_t m : masks)
            for (int i = 0; i < 4; ++i) file.push_back((m >> (8 * i)) & 0xFF);
        file.insert(file.end(), rows.begin(), rows.end());
        return file;
    };
    // RGB565 masks: the pixels are taken as they are
    std::unique_ptr<Image> image = LoadBmp(withMasks(16, {0xF800, 0x07E0, 0x001F}, {0x34, 0x12, 0x1F, 0xF8}), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<uint16_t>{0x1234, 0xF81F}));
    // 32 bits with red and blue exchanged and no alpha mask: opaque
    image = LoadBmp(withMasks(32, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0xF8, 0, 0, 0x55, 0, 0, 0xF8, 0x55}), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<uint16_t>{0xF800, 0x001F}));
    EXPECT_EQ(image->alpha, (std::vector<uint8_t>{32, 32}));
    // with an alpha mask (BI_ALPHABITFIELDS)
    image = LoadBmp(withMasks(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0, 0, 0xF8, 0x40, 0, 0, 0xF8, 0xFF}), 0x800);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->alpha, (std::vector<uint8_t>{8, 32}));
    // masks cut off by the end of the file
    Bytes cut = MakeBmp(16, 2, 1, {}, {0, 0});
    Put32(cut, 30, 3);
    EXPECT_EQ(LoadBmp(cut, 0x800), nullptr);
}
