/*
 * Builds a one-object, two-frame animation in memory, checks WriteY3DA's bytes at fixed offsets
 * without a reader, then breaks the set one way at a time and expects an empty result.
 */
#include "lib/y3dawriter.h"

#include <gtest/gtest.h>

using namespace tools;

namespace {

// Little-endian; the top byte is widened first because shifting an int left by 24 could reach the
// sign bit.
uint32_t ReadU32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

TEST(Y3DAWriter, HeaderObjectRecordsAndFramesInTheirPlaces) {
    Y3DAData set;
    set.objects.push_back({{"rock", "rock_m", "12345678"}, {100, 200, 300}});
    Y3DAFrameData frame;
    Y3DAPose pose;
    pose.rotation.m[4] = -5;
    pose.position = {1, -2, 3};
    frame.objects = {pose};
    frame.inScene = {1};
    frame.camera.position = {7, 8, 9};
    set.frames = {frame, frame};
    const std::vector<uint8_t> bytes = WriteY3DA(set);
    // An object takes 49 bytes per frame (nine rotation words, three position words, one inScene
    // byte) and the camera 48, so the file is 12 + 36 + 2 * 97 = 242 bytes.
    const size_t record = 49 + 48;
    ASSERT_EQ(bytes.size(), 12 + 36 + 2 * record);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Y3DA");
    EXPECT_EQ(ReadU32(bytes.data() + 4), 1u);
    EXPECT_EQ(ReadU32(bytes.data() + 8), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data() + 12)), "rock");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data() + 20)), "rock_m");
    // All eight bytes are used and no zero ends the name, so the length is given.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data() + 28), 8), "12345678");
    EXPECT_EQ(ReadU32(bytes.data() + 36), 100u);
    EXPECT_EQ(ReadU32(bytes.data() + 44), 300u);
    const uint8_t *f = bytes.data() + 48;
    EXPECT_EQ(ReadU32(f + 0), 0x40000000u);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(f + 16)), -5);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(f + 40)), -2);
    EXPECT_EQ(f[48], 1);
    EXPECT_EQ(ReadU32(f + 49 + 36 + 8), 9u);

    // Names past 8 characters and frames without a pose per object make no file.
    Y3DAData bad = set;
    bad.objects[0].models[1] = "123456789";
    EXPECT_TRUE(WriteY3DA(bad).empty());
    bad = set;
    bad.frames[1].inScene.clear();
    EXPECT_TRUE(WriteY3DA(bad).empty());
}
