/*
 * Encodes pictures with WriteRle, loads them with the engine's image loader and expands the codes
 * again, to compare each pixel with the input. ExpandRow is the decoder of the tests and
 * ExpectRoundTrip the whole circle from pixels to pixels. Other tests look at single bytes of the
 * file and at input that is refused, for which WriteRle returns an empty vector.
 */
#include "lib/rlewriter.h"

#include <gtest/gtest.h>

#include "engine/image/image.h"

using namespace tools;

namespace {

constexpr uint16_t KEY = 0xF81F;

// Expands one stored row of a run-length image: colour per pixel, KEY where transparent,
// and the level per pixel (32 without palette alpha, 0 where transparent).
void ExpandRow(const engine::Image &image, int row, std::vector<uint16_t> &colours, std::vector<uint8_t> &levels) {
    // Each row has its own start in the code bytes. The output is appended, so rows have to be
    // expanded in order.
    size_t at = image.rows[row];
    int x = 0;
    // A negative entry stands for transparent pixels. Moving x forward here is what ends the loop
    // below.
    auto put = [&](int entry, int n) {
        for (int i = 0; i < n; ++i, ++x) {
            colours.push_back(entry < 0 ? KEY : image.PaletteColour(entry));
            levels.push_back(entry < 0 ? 0 : image.HasPaletteAlpha() ? image.PaletteAlpha(entry) : 32);
        }
    };
    while (x < image.width) {
        // For example, the bytes 255, 3, 5 give three transparent pixels and one of entry 5, while
        // 254, 5, 3 give three pixels of entry 5.
        const uint8_t code = image.rle[at];
        if (code == 0) {
            put(-1, 1);
            at += 1;
        } else if (code < 254) {
            put(code, 1);
            at += 1;
        } else if (code == 254) {
            put(image.rle[at + 1], image.rle[at + 2]);
            at += 3;
        } else {
            put(-1, image.rle[at + 1]);
            at += 2;
        }
    }
}

// A failing ASSERT leaves only this helper; the calling test goes on with its next picture.
void ExpectRoundTrip(int w, int h, const std::vector<uint16_t> &pixels, const std::vector<uint8_t> &alpha = {}) {
    const std::vector<uint8_t> file = WriteRle(w, h, pixels, alpha);
    ASSERT_FALSE(file.empty());
    const std::unique_ptr<engine::Image> image = engine::LoadImageFile(file, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, w);
    ASSERT_EQ(image->height, h);
    EXPECT_EQ(image->HasPaletteAlpha(), !alpha.empty());
    std::vector<uint16_t> colours;
    std::vector<uint8_t> levels;
    for (int r = 0; r < h; ++r) ExpandRow(*image, r, colours, levels);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t level = alpha.empty() ? 32 : alpha[i];
        // Level 0 makes a pixel transparent whatever its colour, so the input colour is lost and
        // only KEY can be expected.
        if (pixels[i] == KEY || level == 0) {
            ASSERT_EQ(colours[i], KEY) << i;
        } else {
            ASSERT_EQ(colours[i], pixels[i]) << i;
            ASSERT_EQ(levels[i], level) << i;
        }
    }
}

}  // namespace

TEST(WriteRle, RoundTripsThroughTheLoader) {
    // transparent stretches, single pixels, runs
    ExpectRoundTrip(8, 2, {KEY, KEY, KEY, 0x1111, 0x2222, 0x2222, 0x2222, 0x2222,
                           0x3333, 0x3333, KEY, 0x1111, KEY, KEY, 0x4444, 0x4444});
    // with palette alpha; level 0 is transparent
    ExpectRoundTrip(4, 1, {0x1111, 0x1111, 0x2222, 0x1111}, {32, 16, 0, 16});
    // long runs split at 255, a row longer than 254 bytes
    std::vector<uint16_t> wide(700, 0x1234);
    // Leaves 0 to 299 alternating, 300 to 599 in one colour and 600 to 699 transparent. The 300
    // equal pixels need at least two runs, as a count is one byte.
    for (int i = 0; i < 300; ++i) wide[i] = static_cast<uint16_t>(i & 1 ? 0x0F0F : 0xF0F0);
    for (int i = 600; i < 700; ++i) wide[i] = KEY;
    ExpectRoundTrip(700, 1, wide);
}

TEST(WriteRle, UsesRunsForTheEntriesSingleCodesCannotName) {
    // 256 colours: the palette fills the slots 0, 254 and 255 too.
    std::vector<uint16_t> pixels;
    // Gives 256 different colours, 0 to 765, none of them KEY.
    for (int i = 0; i < 256; ++i) pixels.push_back(static_cast<uint16_t>(i * 3));
    const std::vector<uint8_t> file = WriteRle(256, 1, pixels);
    ASSERT_FALSE(file.empty());
    // The number of palette entries is stored low byte first. Entries 0, 254 and 255 share their
    // numbers with the special codes, so even a single pixel of them needs a run: 254, entry, 1.
    EXPECT_EQ(file[8] | file[9] << 8, 256);
    ExpectRoundTrip(256, 1, pixels);
    // one more colour does not fit a palette the codes can reach
    pixels.push_back(0x7777);
    // The width grows with the pixels, so the number of colours is the only reason left to refuse.
    EXPECT_TRUE(WriteRle(257, 1, pixels).empty());
}

TEST(WriteRle, StoresLongRowLengthsHighByteFirst) {
    // 300 alternating pixels: 300 single codes, the length 300 stored as 255, 1, 44.
    std::vector<uint16_t> pixels;
    for (int i = 0; i < 300; ++i) pixels.push_back(i & 1 ? 0x1111 : 0x2222);
    const std::vector<uint8_t> file = WriteRle(300, 1, pixels);
    ASSERT_GE(file.size(), 12u + 4 + 3);
    // The row lengths follow the 12 header bytes and the palette of two bytes per entry, which
    // puts them at 16 for two entries.
    const size_t table = 12 + 2 * size_t(file[8] | file[9] << 8);
    EXPECT_EQ(file[table], 255);
    // High byte first: 1 * 256 + 44 = 300.
    EXPECT_EQ(file[table + 1], 1);
    EXPECT_EQ(file[table + 2], 44);
}

TEST(WriteRle, RefusesPicturesItCannotWrite) {
    EXPECT_TRUE(WriteRle(0, 1, std::vector<uint16_t>{}).empty());
    EXPECT_TRUE(WriteRle(2, 1, std::vector<uint16_t>{1}).empty());
    // The number of pixels matches, so the width alone is refused.
    EXPECT_TRUE(WriteRle(70000, 1, std::vector<uint16_t>(70000, 1)).empty());
    // One alpha level for two pixels; alpha has to be empty or cover the whole picture.
    EXPECT_TRUE(WriteRle(2, 1, std::vector<uint16_t>{1, 2}, std::vector<uint8_t>{1}).empty());
}
