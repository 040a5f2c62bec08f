/*
 * Checks the PNG writer and reader against each other and against ImageMagick, so that an error
 * shared by both sides does not go unseen. Pictures start as 16-bit 565 pixels, and Rgb565To888
 * gives the colours expected after reading. The tests need /usr/bin/convert and a shell to run it.
 */
#include "lib/pngfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace tools;

namespace {

namespace fs = std::filesystem;

// The process number keeps test programs that run at the same time from using each other's files.
fs::path TempFile(const std::string &name) {
    return fs::temp_directory_path() / ("morvane_png_" + std::to_string(getpid()) + "_" + name);
}

// What ImageMagick reads from the file: 8-bit RGB bytes, rows top to bottom.
std::string ConvertToRgb(const fs::path &png) {
    // The quotes keep a path with spaces in one piece. Error output is dropped, so a failed
    // conversion shows only as too few bytes.
    const std::string command = "/usr/bin/convert '" + png.string() + "' -depth 8 rgb:- 2>/dev/null";
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    // Appends by length, because the pixel bytes may be zero.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(Png, WidensEachChannelByItsTopBits) {
    EXPECT_EQ(Rgb565To888(0x0000), 0x000000u);
    EXPECT_EQ(Rgb565To888(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(Rgb565To888(0xF800), 0xFF0000u);
    EXPECT_EQ(Rgb565To888(0x07E0), 0x00FF00u);
    EXPECT_EQ(Rgb565To888(0x001F), 0x0000FFu);
    // The top bits are repeated below: 10 is 01010 and becomes 01010010, 0x52; 55 is 110111 and
    // becomes 11011111, 0xDF.
    EXPECT_EQ(Rgb565To888(0x56FF), 0x52DFFFu);  // r 10, g 55, b 31
    EXPECT_EQ(Rgb565To888(0x0821), 0x080408u);  // the lowest step of each
}

TEST(Png, WrittenPicturesReadBackInImageMagickAndLibpng) {
    // Odd sizes and a pitch wider than the rows: every pixel its own colour.
    const int w = 7, h = 5, pitch = 9;
    // Two filler pixels end each row. A writer that ignored the pitch would put them into the
    // picture.
    std::vector<uint16_t> pixels(pitch * h, 0xF81F);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[y * pitch + x] = static_cast<uint16_t>(x * 0x1357 + y * 0x2469);
    const fs::path file = TempFile("odd.png");
    ASSERT_TRUE(WritePng565(file.string(), pixels.data(), w, h, pitch));

    const std::string magick = ConvertToRgb(file);
    // 7 * 5 * 3 = 105 bytes; the loop below indexes the string without further checks.
    ASSERT_EQ(magick.size(), static_cast<size_t>(w * h * 3)) << "ImageMagick could not read the file";
    RgbPicture picture;
    ASSERT_TRUE(ReadPng(file.string(), picture));
    ASSERT_EQ(picture.width, w);
    ASSERT_EQ(picture.height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t expected = Rgb565To888(pixels[y * pitch + x]);
            EXPECT_EQ(picture.At(x, y), expected) << x << "," << y;
            // Uses w and not the pitch, as the output has no filler.
            const size_t i = static_cast<size_t>(y * w + x) * 3;
            // The cast to uint8_t comes first because char may be signed: 0xDF would otherwise
            // widen to 0xFFFFFFDF.
            const uint32_t seen = static_cast<uint32_t>(static_cast<uint8_t>(magick[i])) << 16 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(magick[i + 1])) << 8 |
                                  static_cast<uint8_t>(magick[i + 2]);
            EXPECT_EQ(seen, expected) << x << "," << y;
        }
    fs::remove(file);
}

TEST(Png, RefusesWhatItCannotWriteOrRead) {
    const uint16_t pixel = 0;
    EXPECT_FALSE(WritePng565((fs::temp_directory_path() / "no_such_folder_x" / "a.png").string(), &pixel, 1, 1, 1));
    EXPECT_FALSE(WritePng565(TempFile("bad.png").string(), &pixel, 0, 1, 1));
    // A pitch of 1 is shorter than the row of 2 pixels.
    EXPECT_FALSE(WritePng565(TempFile("bad.png").string(), &pixel, 2, 1, 1));
    RgbPicture picture;
    EXPECT_FALSE(ReadPng(TempFile("missing.png").string(), picture));
    const fs::path text = TempFile("text.png");
    std::FILE *f = std::fopen(text.c_str(), "wb");
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_FALSE(ReadPng(text.string(), picture));
    fs::remove(text);
    // A PNG made by ImageMagick: a palette picture comes out as RGB.
    const fs::path made = TempFile("magick.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 3x2 xc:'#102030' -type Palette '" + made.string() + "'").c_str()), 0);
    ASSERT_TRUE(ReadPng(made.string(), picture));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    // The last pixel of the last row, with red in the high byte.
    EXPECT_EQ(picture.At(2, 1), 0x102030u);
    fs::remove(made);
}

}  // namespace
