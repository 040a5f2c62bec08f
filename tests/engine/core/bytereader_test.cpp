/*
 * Walks a little-endian reader over one shared seven-byte array and checks values, position and
 * failure state after each kind of access. The reader keeps a position that every access moves
 * forward, and a failed flag that stays set once a read asks for more than is left. The tests
 * cover exact reads up to the end, short reads from several starting points, and access without
 * copying.
 */
#include "engine/core/bytereader.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

const std::vector<uint8_t> BYTES = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF};

TEST(ByteReaderTest, ReadsLittleEndianValuesInOrder) {
    EXPECT_EQ(LoadLE16(BYTES.data()), 0x0201);
    EXPECT_EQ(LoadLE32(BYTES.data() + 3), 0xFF060504u);
    ByteReader in(BYTES);
    EXPECT_EQ(in.U8(), 0x01);
    EXPECT_EQ(in.U16(), 0x0302);
    EXPECT_EQ(in.U32(), 0xFF060504u);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
    // At the end a request for zero bytes still succeeds, but only while no read has failed; after
    // a short read even Has(0) is false.
    EXPECT_TRUE(in.Has(0));
    EXPECT_FALSE(in.Has(1));

    ByteReader signedValues(BYTES, 5);
    // Bytes 06 FF combine to 0xFF06, which is -250 as a signed 16-bit value.
    EXPECT_EQ(signedValues.I16(), static_cast<int16_t>(0xFF06));
}

// A read past the end takes what is left, counts the rest as 0 and leaves the reader failed
// at the end; later reads give 0 and nothing outside the bytes is touched.
TEST(ByteReaderTest, ShortReadsFailAtTheEnd) {
    struct Case {
        const char *what;
        size_t start;
        int width;  // 1, 2, 4: U8, U16, U32; 0: Bytes(3); -1: Skip(3)
        uint32_t value;
    };
    // A U32 from index 4 finds only 05 06 FF and counts the missing top byte as 0, giving
    // 0x00FF0605. The Bytes and Skip rows produce no number, so their value stays 0.
    const Case cases[] = {
        {"U8 at the end", 7, 1, 0},
        {"U16 with one byte left", 6, 2, 0xFF},
        {"U32 with three bytes left", 4, 4, 0xFF0605},
        {"U32 with nothing left", 7, 4, 0},
        {"Bytes with two left", 5, 0, 0},
        {"Skip with two left", 5, -1, 0},
        {"a start beyond the end", 99, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader in(BYTES, c.start);
        uint32_t value = 0;
        if (c.width == 1) value = in.U8();
        if (c.width == 2) value = in.U16();
        if (c.width == 4) value = in.U32();
        if (c.width == 0) {
            EXPECT_EQ(in.Bytes(3), nullptr);
        }
        if (c.width == -1) in.Skip(3);
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(in.Failed());
        EXPECT_EQ(in.Position(), BYTES.size());
        EXPECT_TRUE(in.Rest().empty());
        EXPECT_FALSE(in.Has(0));
        EXPECT_EQ(in.U32(), 0u);
    }
}

TEST(ByteReaderTest, BytesAndSkipStayInPlace) {
    ByteReader in(BYTES, 1);
    const uint8_t *p = in.Bytes(2);
    ASSERT_NE(p, nullptr);
    // The pointer leads into the caller's array, so it is usable only as long as that array lives
    // and keeps its storage.
    EXPECT_EQ(p, BYTES.data() + 1);
    in.Skip(1);
    EXPECT_EQ(in.Position(), 4u);
    EXPECT_EQ(in.Rest().size(), 3u);
    EXPECT_EQ(in.Rest()[0], 0x05);
    // Landing exactly on the end is no failure: 4 + 3 = 7, the size of the array.
    in.Skip(3);
    EXPECT_FALSE(in.Failed());
}

}  // namespace
}  // namespace engine
