#include "platform/songplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace {

using platform::SongPlayer;
using testsupport::Bytes;
using testsupport::Put16;
using testsupport::ReadBytes;

const std::string SOUND_DIR = std::string(MORVANE_FIXTURES_DIR) + "/sound/";

// A 104-byte module header that libxmp loads with no channels and an order naming a pattern
// that does not exist: its frames come back empty (mono output crashes inside libxmp).
Bytes NoChannels() { return ReadBytes(SOUND_DIR + "nochannels.xm"); }

TEST(SongPlayer, TellsModulesWithNothingToPlayFromRealSongs) {
    const Bytes crafted = NoChannels();
    ASSERT_EQ(crafted.size(), 104u);
    ASSERT_EQ(crafted[68] | crafted[69] << 8, 0);  // the channel count

    // One channel, but the only order names a missing pattern: libxmp loads an empty order list.
    Bytes noOrders = crafted;
    Put16(noOrders, 64, 1);
    Put16(noOrders, 68, 1);
    noOrders[80] = 1;

    struct Case {
        const char *name;
        Bytes image;
        bool playable;
    };
    const Case cases[] = {
        {"song", ReadBytes(SOUND_DIR + "song.xm"), true},
        {"no channels", crafted, false},
        {"no orders", noOrders, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SongPlayer player;
        ASSERT_TRUE(player.Load(c.image.data(), c.image.size()));
        EXPECT_EQ(player.Playable(), c.playable);
    }
    SongPlayer unloaded;
    EXPECT_FALSE(unloaded.Playable());
    EXPECT_EQ(unloaded.Render(nullptr, 0), 0);
}

TEST(SongPlayer, RendersWholeBuffersOfASongInMonoAndStereoAndRestarts) {
    const Bytes song = ReadBytes(SOUND_DIR + "song.xm");
    for (const bool mono : {true, false}) {
        SCOPED_TRACE(mono ? "mono" : "stereo");
        SongPlayer player;
        ASSERT_TRUE(player.Load(song.data(), song.size()));
        ASSERT_TRUE(player.Start(22050, mono));
        player.SetSettings(100, 100, true);
        std::vector<uint8_t> out(22050 * (mono ? 2 : 4));  // one second
        EXPECT_EQ(player.Render(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](uint8_t b) { return b != 0; }));
        EXPECT_FALSE(player.Ended());
        std::vector<uint8_t> again(out.size());
        ASSERT_TRUE(player.Start(22050, mono));
        EXPECT_EQ(player.Render(again.data(), static_cast<int>(again.size())), static_cast<int>(again.size()));
        EXPECT_EQ(again, out);  // from the beginning again
    }
}

// libxmp's own buffer filler would wait here for ever; the player ends the song instead.
TEST(SongPlayer, AnEmptyFrameEndsTheSongInsteadOfLooping) {
    const Bytes crafted = NoChannels();
    SongPlayer player;
    ASSERT_TRUE(player.Load(crafted.data(), crafted.size()));
    ASSERT_TRUE(player.Start(22050, false));  // stereo: mono output of this module crashes libxmp
    std::vector<uint8_t> out(4096, 0x55);
    EXPECT_EQ(player.Render(out.data(), static_cast<int>(out.size())), 0);
    EXPECT_TRUE(player.Ended());
    EXPECT_EQ(player.Render(out.data(), static_cast<int>(out.size())), 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0x55; }));  // left as it was
}

}  // namespace
