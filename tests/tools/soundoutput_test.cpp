// The whole audio path: the sound manager on the real kit, playing the synthesised data set's
// effect and song, with SDL's disk driver writing the mixed output to a file that sox measures.

#include <gtest/gtest.h>

#include "support/scopedenv.h"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "engine/sound/soundmanager.h"
#include "engine/core/textutil.h"
#include "lib/soundsynth.h"
#include "lib/wavwriter.h"
#include "lib/xmwriter.h"
#include "platform/soundkit.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

// The data files by their names in lower case with '/' separators.
std::map<std::string, std::vector<uint8_t>> DataFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const tools::SynthEffect &e : tools::SynthesizeEffects())
        files[e.path] = tools::WriteWav(e.samples, tools::EFFECT_RATE);
    files["music/m2title.xm"] = tools::WriteXm(tools::ComposeSong());
    return files;
}

std::string DataKey(std::u16string_view name) {
    std::string key = engine::WideToNarrow(name);
    for (char &c : key) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

class SoundOutputTest : public ::testing::Test {
protected:
    SoundOutputTest()
        : dir_(fs::temp_directory_path() / ("soundoutput_test_" + std::to_string(getpid()))),
          driver_("SDL_AUDIODRIVER", "disk"),
          file_("SDL_DISKAUDIOFILE", (dir_ / "out.raw").string()) {
        fs::create_directories(dir_);
    }
    ~SoundOutputTest() override { fs::remove_all(dir_); }

    size_t Bytes() const {
        std::error_code error;
        const auto size = fs::file_size(dir_ / "out.raw", error);
        return error ? 0 : static_cast<size_t>(size);
    }

    // sox's RMS amplitude (0 to 1) of the output between two byte marks, leaving out 0.3 s
    // at both ends: the file lags the mixer by a buffer or two.
    double Rms(size_t from, size_t to) const {
        std::ifstream in(dir_ / "out.raw", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        const size_t margin = 22050 * 3 / 10 * 2;
        from = (from + margin) & ~size_t(1);
        to = std::min(to - margin, bytes.size()) & ~size_t(1);
        EXPECT_LT(from + 2000, to) << "segment too short";
        if (from + 2000 >= to) return -1;
        const fs::path segment = dir_ / "segment.raw";
        std::ofstream(segment, std::ios::binary).write(bytes.data() + from, static_cast<std::streamsize>(to - from));
        const std::string command =
            "sox -t raw -r 22050 -e signed-integer -b 16 -c 1 -L '" + segment.string() + "' -n stat 2>&1";
        FILE *pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char line[256];
        double rms = -1;
        while (std::fgets(line, sizeof(line), pipe))
            if (std::sscanf(line, "RMS amplitude: %lf", &rms) == 1) break;
        pclose(pipe);
        return rms;
    }

    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    fs::path dir_;
    ScopedEnv driver_, file_;
};

TEST_F(SoundOutputTest, AnEffectAndTheSongAreHeardSilenceWhilePausedNothingAfterClose) {
    const std::map<std::string, std::vector<uint8_t>> files = DataFiles();
    engine::SoundManager sound(platform::CreateSoundKit(), [&files](std::u16string_view name, engine::FileData &data) {
        auto it = files.find(DataKey(name));
        if (it == files.end()) return false;
        data = engine::FileData(it->second.size());
        std::memcpy(data.data(), it->second.data(), it->second.size());
        return true;
    });

    sound.Setup(2, 256, 256);  // the game's start-up: 22050 Hz mono
    ASSERT_TRUE(sound.IsOpen());
    const size_t start = Bytes();
    const int channel = sound.PlaySfxEx(u"sounds\\ingame\\HyperChargeUp1.wav", 256, -1, true);
    ASSERT_NE(channel, -1);
    Wait(1000);
    const size_t effectEnd = Bytes();
    sound.SetChannelVolume(channel, 0);
    sound.PlayMusic(u"music\\m2title.xm", 256);
    ASSERT_TRUE(sound.HasSong());
    Wait(1200);
    const size_t songEnd = Bytes();
    sound.Pause();
    Wait(1000);
    const size_t pausedEnd = Bytes();
    sound.Resume();
    Wait(1000);
    const size_t resumedEnd = Bytes();
    sound.Setup(2, 0, 0);
    EXPECT_FALSE(sound.IsOpen());
    const size_t closed = Bytes();
    Wait(300);

    EXPECT_GT(Rms(start, effectEnd), 0.05);
    EXPECT_GT(Rms(effectEnd, songEnd), 0.02);
    EXPECT_EQ(Rms(songEnd, pausedEnd), 0.0);
    EXPECT_GT(Rms(pausedEnd, resumedEnd), 0.02);
    EXPECT_EQ(Bytes(), closed);
    // The output ran all along (the disk driver runs a little slower than real time).
    EXPECT_GT(static_cast<double>(closed) / (22050 * 2), 3.5);
}

}  // namespace
