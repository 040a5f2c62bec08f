/*
 * Encodes generated pictures with WriteGif and reads them back through the game's own decoder, so
 * the two sides check each other without stored files. Noise makes the picture, Decode checks the
 * result code, and the tests compare size, indices and colours. The colour table comes from the
 * shared decoder, so it has to be read after the Decode of the same file.
 */
#include "lib/gifwriter.h"

#include <gtest/gtest.h>

#include "engine/image/gifdecoder.h"

using namespace tools;

namespace {

// Indices drawn from a seeded generator: little repetition, so codes stay short and many.
GifPicture Noise(int width, int height, int colors, uint32_t seed) {
    GifPicture p;
    p.width = width;
    p.height = height;
    // From entry 254 on the product passes 24 bits (255 * 0x010305 = 0x10201FB), so a colour
    // comparison has to mask the channels.
    for (int i = 0; i < colors; ++i) p.palette.push_back(static_cast<uint32_t>(i * 0x010305));
    for (int i = 0; i < width * height; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same picture on every run:
        // seed 1 becomes 2745024, whose upper half is 41, which is index 1 of 4 colours.
        seed = seed * 214013 + 2531011;
        p.indices.push_back(static_cast<uint8_t>(((seed >> 16) & 0x7FFF) % colors));
    }
    return p;
}

render3d::GifImage Decode(const std::vector<uint8_t> &file, int expectedResult = render3d::GIF_DONE) {
    render3d::GifImage image;
    EXPECT_EQ(render3d::DecodeGif(file, &image), expectedResult);
    return image;
}

}  // namespace

TEST(WriteGif, RoundTripsThroughTheDecoder) {
    struct Case {
        const char *what;
        int width, height, colors;
        GifWriteOptions options;
    };
    std::vector<Case> cases = {
        {"87a", 13, 7, 16, {.version89a = false}},
        {"89a with every extension", 20, 11, 5, {.graphicControl = true, .comment = "a comment", .loopBlock = true}},
        {"two colours", 9, 9, 2, {}},
        {"a 300-byte comment", 4, 4, 4, {.comment = std::string(300, 'c')}},
        {"local colour table", 17, 5, 64, {.localColorTable = true}},
        {"one-byte sub-blocks", 31, 3, 8, {.subBlockSize = 1}},
        {"minimum code size 8 for 4 colours", 10, 10, 4, {.minCodeSize = 8}},
        {"256 colours", 64, 48, 256, {}},
        {"full tables cleared", 200, 100, 256, {}},
        {"a full table kept", 200, 100, 256, {.clearWhenFull = false}},
    };
    // These heights include interlace passes without rows: the second pass begins at row 4, so
    // pictures of up to four rows leave it empty.
    for (int h = 1; h <= 17; ++h) cases.push_back({"interlaced", 3, h, 16, {.interlaced = true}});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.width << "x" << c.height);
        const GifPicture picture = Noise(c.width, c.height, c.colors, c.width * 31 + c.height);
        const std::vector<uint8_t> file = WriteGif(picture, c.options);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), c.options.version89a ? "GIF89a" : "GIF87a");
        const render3d::GifImage image = Decode(file);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.indices, picture.indices);
        const render3d::GifDecoder &decoder = render3d::GifDecoder::Shared();
        if (c.options.localColorTable) {
            EXPECT_EQ(decoder.ColorCount(), 0);
        } else {
            // The table is padded to a power of two: 5 colours give 8 entries, and entries 5 to 7
            // must be black.
            int size = 2;
            while (size < c.colors) size *= 2;
            ASSERT_EQ(decoder.ColorCount(), size);
            for (int i = 0; i < size; ++i) {
                const uint32_t rgb = i < c.colors ? picture.palette[i] : 0;
                const uint16_t rgb565 = static_cast<uint16_t>((rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x1F));
                EXPECT_EQ(decoder.ColorTable()[i], rgb565) << "entry " << i;
            }
        }
    }
}

TEST(WriteGif, TableFullBehaviour) {
    // 20000 noise pixels fill the 4096-entry table several times over.
    const GifPicture picture = Noise(200, 100, 256, 7);
    GifLzwStats cleared, kept;
    const std::vector<uint8_t> a = WriteGif(picture, {}, &cleared);
    const std::vector<uint8_t> b = WriteGif(picture, {.clearWhenFull = false}, &kept);
    // 256 colours leave 3838 free codes (4096 less the colours and two control codes). Noise adds
    // nearly one entry a pixel, so 20000 pixels fill the table about five times; 4 leaves a
    // margin.
    EXPECT_GE(cleared.tableFulls, 4);
    EXPECT_EQ(kept.tableFulls, 1);
    EXPECT_GT(kept.codes, 2 * 4096);  // most of them written with the full table
    EXPECT_EQ(Decode(a).indices, picture.indices);
    EXPECT_EQ(Decode(b).indices, picture.indices);
}

TEST(WriteGif, RefusesPicturesThatDoNotFit) {
    GifPicture good = Noise(4, 4, 4, 1);
    ASSERT_FALSE(WriteGif(good).empty());
    GifPicture p = good;
    // Clearing the indices keeps their count equal to 0 * 4, so the zero width is the only fault
    // left to refuse.
    p.width = 0;
    p.indices.clear();
    EXPECT_TRUE(WriteGif(p).empty());
    p = good;
    p.indices.pop_back();
    EXPECT_TRUE(WriteGif(p).empty());
    p = good;
    p.indices[3] = 4;
    EXPECT_TRUE(WriteGif(p).empty());
    p = good;
    p.palette.clear();
    EXPECT_TRUE(WriteGif(p).empty());
    EXPECT_TRUE(WriteGif(good, {.minCodeSize = 1}).empty());
    EXPECT_TRUE(WriteGif(good, {.minCodeSize = 9}).empty());
    EXPECT_TRUE(WriteGif(good, {.subBlockSize = 0}).empty());
}
