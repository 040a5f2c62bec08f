#include "engine/image/gifdecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace render3d;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFixture(const std::string &name) {
    std::ifstream in(std::string(MORVANE_FIXTURES_DIR) + "/gif/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint16_t To565(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); }

// Header, screen descriptor with a global table of `colors` entries (a power of two, 0 for none),
// an image descriptor, then `data` as it stands (minimum code size and sub-blocks).
Bytes BuildGif(int width, int height, int colors, const Bytes &data, uint8_t imageFlags = 0) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    int bits = 0;
    while ((2 << bits) < colors) ++bits;
    gif.push_back(colors ? static_cast<uint8_t>(0x80 | bits) : 0);
    gif.push_back(0);
    gif.push_back(0);
    for (int i = 0; i < colors * 3; ++i) gif.push_back(static_cast<uint8_t>(i * 5));
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                           static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), imageFlags});
    gif.insert(gif.end(), data.begin(), data.end());
    gif.push_back(0x3B);
    return gif;
}

// Image data of minimum code size 2 (clear 4, end 5) in one sub-block, each code as wide as a
// decoder expects it: 3 bits, one more whenever the entries made reach the next power of two.
Bytes Codes(const std::vector<int> &codes) {
    Bytes packed;
    uint32_t bits = 0;
    int count = 0, width = 3, nextFree = 6;
    bool first = true;
    for (int code : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8) packed.push_back(static_cast<uint8_t>(bits));
        if (code == 4) {
            width = 3, nextFree = 6, first = true;
        } else if (first) {
            first = false;
        } else if (++nextFree >= 1 << width && width < 12) {
            ++width;
        }
    }
    if (count > 0) packed.push_back(static_cast<uint8_t>(bits));
    Bytes data = {2, static_cast<uint8_t>(packed.size())};
    data.insert(data.end(), packed.begin(), packed.end());
    data.push_back(0);
    return data;
}

struct Fixture {
    const char *name;
    int width, height;
};

// Files made by ImageMagick and giflib; NAME.idx and NAME.pal hold what giflib decodes from them.
const Fixture FIXTURES[] = {
    {"im_87a", 24, 16},          {"im_89a_ext", 40, 30},        {"im_interlaced", 37, 29},
    {"im_noise_4096", 160, 120}, {"gb_extensions", 8, 6},       {"gb_interlaced_local", 11, 13},
    {"gb_noise_4096", 128, 128}, {"gb_interlaced_h1", 3, 1},    {"gb_interlaced_h2", 3, 2},
    {"gb_interlaced_h3", 3, 3},  {"gb_interlaced_h5", 3, 5},    {"gb_interlaced_h9", 3, 9},
};

}  // namespace

TEST(GifDecoder, FilesOfOtherEncodersGiveTheirIndicesAndColours) {
    for (const Fixture &f : FIXTURES) {
        SCOPED_TRACE(f.name);
        const Bytes gif = ReadFixture(std::string(f.name) + ".gif");
        const Bytes indices = ReadFixture(std::string(f.name) + ".idx");
        const Bytes palette = ReadFixture(std::string(f.name) + ".pal");
        GifImage image;
        ASSERT_EQ(DecodeGif(gif, &image), GIF_DONE);
        EXPECT_EQ(image.width, f.width);
        EXPECT_EQ(image.height, f.height);
        EXPECT_EQ(image.indices, indices);

        const GifDecoder &decoder = GifDecoder::Shared();
        const int count = static_cast<int>(palette.size() / 3);
        ASSERT_EQ(decoder.ColorCount(), count);
        EXPECT_EQ(decoder.LastColorIndex(), count - 1);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(decoder.ColorTable()[i],
                      i < count ? To565(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]) : 0)
                << "entry " << i;
    }
}

TEST(GifDecoder, NoiseFixturesRunThroughFullCodeTables) {
    // At most 12 bits a code, so these streams hold well over one table's 4096 codes.
    for (const char *name : {"im_noise_4096.gif", "gb_noise_4096.gif"}) EXPECT_GT(ReadFixture(name).size() * 8 / 12, 3 * 4096u) << name;
}

TEST(GifDecoder, ALocalColourTableIsPassedOverAndTheGlobalOneKept) {
    GifImage image;
    ASSERT_EQ(DecodeGif(ReadFixture("gb_interlaced_local.gif"), &image), GIF_DONE);
    EXPECT_EQ(GifDecoder::Shared().ColorTable()[1], 0xFFFF);  // global white, not the local (40, 50, 60)
}

TEST(GifDecoder, StringsLongerThanTheStackAreAnError) {
    // One colour: each code is one character longer than the last, past 1024 in this image.
    GifImage image;
    EXPECT_EQ(DecodeGif(ReadFixture("im_long_run.gif"), &image), GIF_STRING_TOO_LONG);
    EXPECT_EQ(image.width, 1200);
    ASSERT_EQ(image.indices.size(), 1200u * 1000u);
    // Strings of 1 to 1024 characters were written before the one that did not fit.
    const size_t written = 1024u * 1025u / 2;
    EXPECT_TRUE(std::all_of(image.indices.begin(), image.indices.begin() + written,
                            [&](uint8_t i) { return i == image.indices[0]; }));
    EXPECT_TRUE(std::all_of(image.indices.begin() + written, image.indices.end(), [](uint8_t i) { return i == 0; }));
}

TEST(GifDecoder, HeaderAndBlockErrors) {
    const Bytes good = ReadFixture("gb_extensions.gif");
    struct Case {
        const char *what;
        Bytes file;
        int result;
    };
    std::vector<Case> cases = {
        {"empty", {}, GIF_NOT_GIF},
        {"five bytes", Bytes(good.begin(), good.begin() + 5), GIF_NOT_GIF},
        {"GIF88a", Bytes{'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C}, GIF_NOT_GIF},
        {"lower case", Bytes{'g', 'i', 'f', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C}, GIF_NOT_GIF},
        {"trailer before any image", Bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, GIF_NOT_GIF},
        {"label 0x02", ReadFixture("gb_unknown_label.gif"), GIF_UNKNOWN_EXTENSION},
        {"minimum code size 12", BuildGif(2, 2, 4, {12, 1, 0, 0}), GIF_CODE_SIZE_TOO_LARGE},
        {"minimum code size 255", BuildGif(2, 2, 4, {255, 1, 0, 0}), GIF_CODE_SIZE_TOO_LARGE},
        {"minimum code size 11, first code the end code", BuildGif(2, 2, 4, {11, 2, 0x01, 0x08, 0}), GIF_DONE},
    };
    Bytes twoLabel = good;
    twoLabel[0x2D] = 0x02;  // the comment block's label
    cases.push_back({"label 0x02 in place of 0xFE", twoLabel, GIF_UNKNOWN_EXTENSION});
    for (const Case &c : cases) {
        GifImage image;
        image.width = 99;
        EXPECT_EQ(DecodeGif(c.file, &image), c.result) << c.what;
        if (c.result == GIF_NOT_GIF || c.result == GIF_UNKNOWN_EXTENSION) {
            EXPECT_EQ(image.width, 0) << c.what;
            EXPECT_TRUE(image.indices.empty()) << c.what;
        }
    }
}

TEST(GifDecoder, ColourTableEntriesAndCounts) {
    GifImage image;
    // Size bits 7: 256 entries.
    ASSERT_EQ(DecodeGif(BuildGif(1, 1, 256, Codes({4, 0, 5})), &image), GIF_DONE);
    EXPECT_EQ(GifDecoder::Shared().ColorCount(), 256);
    EXPECT_EQ(GifDecoder::Shared().LastColorIndex(), 255);
    // Entry 1 is (15, 20, 25): bits below the 5-6-5 precision are dropped.
    EXPECT_EQ(GifDecoder::Shared().ColorTable()[1], To565(15, 20, 25));
    EXPECT_EQ(GifDecoder::Shared().ColorTable()[1], 0x08A3);
    // A file without a global table leaves none from the last decode.
    ASSERT_EQ(DecodeGif(BuildGif(1, 1, 0, Codes({4, 0, 5})), &image), GIF_DONE);
    EXPECT_EQ(GifDecoder::Shared().ColorCount(), 0);
    EXPECT_EQ(GifDecoder::Shared().LastColorIndex(), 0);
    EXPECT_EQ(GifDecoder::Shared().ColorTable()[1], 0);
}

TEST(GifDecoder, CodeStreamCases) {
    // Minimum code size 2: clear 4, end 5, the first free entry 6.
    struct Case {
        const char *what;
        std::vector<int> codes;
        int result;
        Bytes indices;  // of a 3 x 2 image
    };
    const Case cases[] = {
        {"first code the end code: buffer made, unwritten", {5}, GIF_DONE, {0, 0, 0, 0, 0, 0}},
        {"no clear code first", {1, 2, 3, 5}, GIF_DONE, {1, 2, 3, 0, 0, 0}},
        {"a string from the table", {4, 1, 2, 6, 5}, GIF_DONE, {1, 2, 1, 2, 0, 0}},
        {"the code not yet in the table", {4, 1, 6, 5}, GIF_DONE, {1, 1, 1, 0, 0, 0}},
        {"clear codes reset the table", {4, 3, 4, 4, 2, 1, 5}, GIF_DONE, {3, 2, 1, 0, 0, 0}},
        {"a code beyond the next free entry", {4, 1, 7}, GIF_DAMAGED_DATA, {1, 0, 0, 0, 0, 0}},
        {"a table code right after a clear", {4, 6}, GIF_DAMAGED_DATA, {0, 0, 0, 0, 0, 0}},
        {"the data run out without an end code", {4, 3, 3}, GIF_DONE, {3, 3, 0, 0, 0, 0}},
        {"rows wrap to the top after the last", {4, 1, 2, 3, 0, 1, 2, 3, 3, 5}, GIF_DONE, {3, 3, 3, 0, 1, 2}},
    };
    for (const Case &c : cases) {
        GifImage image;
        EXPECT_EQ(DecodeGif(BuildGif(3, 2, 4, Codes(c.codes)), &image), c.result) << c.what;
        EXPECT_EQ(image.width, 3) << c.what;
        EXPECT_EQ(image.height, 2) << c.what;
        EXPECT_EQ(image.indices, c.indices) << c.what;
    }
}

TEST(GifDecoder, CodesCrossSubBlocksAndEndAtTheTerminator) {
    // Clear, 1, 2, 3, 0, end at 3 bits: 18 bits, split into one-byte sub-blocks.
    const Bytes whole = Codes({4, 1, 2, 3, 0, 5});
    Bytes split = {2};
    for (size_t i = 2; i + 1 < whole.size(); ++i) split.insert(split.end(), {1, whole[i]});
    split.push_back(0);
    GifImage image;
    ASSERT_EQ(DecodeGif(BuildGif(2, 2, 4, split), &image), GIF_DONE);
    EXPECT_EQ(image.indices, (Bytes{1, 2, 3, 0}));
    // The block terminator ends the data (here inside the third code); what follows is not read.
    Bytes cut = {2, 1, whole[2], 0, 1, whole[3], 0};
    ASSERT_EQ(DecodeGif(BuildGif(2, 2, 4, cut), &image), GIF_DONE);
    EXPECT_EQ(image.indices, (Bytes{1, 0, 0, 0}));
}

TEST(GifDecoder, EmptyAndOversizedImages) {
    GifImage image;
    EXPECT_EQ(DecodeGif(BuildGif(0, 5, 4, Codes({4, 1, 2, 3, 5})), &image), GIF_DONE);
    EXPECT_TRUE(image.indices.empty());
    EXPECT_EQ(DecodeGif(BuildGif(7, 0, 4, Codes({4, 1, 2, 3, 5})), &image), GIF_DONE);
    EXPECT_TRUE(image.indices.empty());
    // 65535 x 65535 pixels cannot come from a few bytes of codes: refused before the buffer is made.
    EXPECT_EQ(DecodeGif(BuildGif(65535, 65535, 4, Codes({4, 1, 5})), &image), GIF_DAMAGED_DATA);
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.indices.empty());
    // A large image that its data could fill is decoded as far as the data goes.
    EXPECT_EQ(DecodeGif(BuildGif(100, 100, 4, Codes({4, 1, 5})), &image), GIF_DONE);
    EXPECT_EQ(image.indices.size(), 10000u);
    EXPECT_EQ(image.indices[0], 1);
}

TEST(GifDecoder, ImageMayBeNull) {
    EXPECT_EQ(DecodeGif(ReadFixture("im_87a.gif"), nullptr), GIF_DONE);
    EXPECT_EQ(GifDecoder::Shared().ColorCount(), 16);
}

TEST(GifDecoder, TruncatedFilesDecodeWhatTheyHold) {
    for (const char *name : {"im_87a", "im_89a_ext", "gb_extensions", "im_interlaced"}) {
        SCOPED_TRACE(name);
        const Bytes gif = ReadFixture(std::string(name) + ".gif");
        const Bytes expected = ReadFixture(std::string(name) + ".idx");
        const bool interlaced = std::string(name) == "im_interlaced";
        int cutInSize = 0;
        for (size_t size = 0; size < gif.size(); ++size) {
            GifImage image;
            const int result = DecodeGif(std::span(gif.data(), size), &image);
            // Cut before the image: the missing bytes read as 0, which is no block start (or, after
            // an extension introducer, no known label); cut inside it: the data ran out.
            ASSERT_TRUE(result == GIF_NOT_GIF || result == GIF_UNKNOWN_EXTENSION || result == GIF_DONE ||
                        result == GIF_DAMAGED_DATA)
                << size;
            if (result != GIF_DONE) continue;
            if (image.indices.size() != expected.size()) {
                // Cut inside the descriptor's width and height: they read as 0 past the end.
                ASSERT_TRUE(image.indices.empty()) << size;
                ++cutInSize;
                continue;
            }
            // What was decoded agrees with the whole file; the rest stays 0. Rows come in order
            // unless interlaced, so there the decoded part is a prefix.
            const auto mismatch = std::mismatch(image.indices.begin(), image.indices.end(), expected.begin()).first;
            if (!interlaced) {
                ASSERT_TRUE(std::all_of(mismatch, image.indices.end(), [](uint8_t v) { return v == 0; })) << size;
            } else {
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_TRUE(image.indices[i] == 0 || image.indices[i] == expected[i]) << size << " " << i;
            }
        }
        EXPECT_LE(cutInSize, 8);
    }
}

TEST(GifDecoder, DamagedFilesGiveAResultCode) {
    // Seeded corruption of real files; the sanitizers watch every access.
    uint32_t x = 12345;
    const auto next = [&x] {
        x = x * 214013 + 2531011;
        return (x >> 16) & 0x7FFF;
    };
    for (const char *name : {"im_87a.gif", "im_89a_ext.gif", "gb_extensions.gif", "gb_interlaced_local.gif",
                             "im_interlaced.gif", "im_long_run.gif"}) {
        const Bytes good = ReadFixture(name);
        for (int round = 0; round < 400; ++round) {
            Bytes bad = good;
            const int changes = 1 + next() % 4;
            for (int i = 0; i < changes; ++i) bad[next() % bad.size()] = static_cast<uint8_t>(next());
            GifImage image;
            const int result = DecodeGif(bad, &image);
            ASSERT_GE(result, GIF_DONE) << name << " round " << round;
            ASSERT_LE(result, GIF_DAMAGED_DATA) << name << " round " << round;
            ASSERT_EQ(image.indices.size(), static_cast<size_t>(image.width) * image.height);
        }
    }
}
