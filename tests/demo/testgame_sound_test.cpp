// The test game's sound, heard through SDL's disk driver: the title song loops from the start,
// the action key plays an effect, focus loss silences everything and focus regained brings it back.

#include <gtest/gtest.h>

#include "support/scopedenv.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "engine/shell/engine.h"
#include "engine/shell/shell.h"
#include "demo/testgame.h"
#include "engine/sound/soundmanager.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/programfolder.h"
#include "support/headlessprogram.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

using testsupport::ScopedEnv;

// The largest sample magnitude of 16-bit mono output between two byte marks, without 0.3 s at
// both ends (the file lags the mixer by a buffer or two).
int Peak(const fs::path &file, size_t from, size_t to) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t margin = 22050 * 3 / 10 * 2;
    from = (from + margin) & ~size_t(1);
    to = std::min(to - margin, bytes.size());
    EXPECT_LT(from + 1000, to) << "segment too short";
    int peak = 0;
    for (size_t i = from; i + 1 < to; i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)))));
    return peak;
}

TEST(TestGameSound, SongLoopsKeyPlaysEffectFocusLossPauses) {
    const fs::path out = fs::temp_directory_path() / ("testgame_sound_" + std::to_string(getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", out.string());
    // The program folder where the data set with the sounds is built.
    testsupport::HeadlessProgram game({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory}, MORVANE_PROGRAM_DIR);
    VirtualClock *c = &game.Clock();
    Platform &p = game.Platform();

    auto bytes = [&out] {
        std::error_code error;
        const auto size = fs::file_size(out, error);
        return error ? size_t(0) : static_cast<size_t>(size);
    };
    auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const uint32_t t0 = c->Now();
    size_t songFrom = 0, songTo = 0, pausedFrom = 0, pausedTo = 0, resumedFrom = 0, resumedTo = 0;
    int effect = -1;
    c->At(t0 + 500, [&] {
        songFrom = bytes();
        wait(1000);
        songTo = bytes();
        p.PostMessage(MSG_KEY_DOWN, VK_RETURN);
        p.PostMessage(MSG_KEY_UP, VK_RETURN);
    });
    c->At(t0 + 600, [&] {
        effect = demo::CurrentTestGame()->lastEffect;
        p.PostMessage(MSG_KILL_FOCUS);
    });
    c->At(t0 + 700, [&] {
        pausedFrom = bytes();
        wait(1000);
        pausedTo = bytes();
        p.PostMessage(MSG_SET_FOCUS);
    });
    c->At(t0 + 800, [&] {
        resumedFrom = bytes();
        wait(1000);
        resumedTo = bytes();
        p.PostMessage(MSG_CLOSE);
    });
    game.Run();

    EXPECT_NE(effect, -1);
    EXPECT_GT(Peak(out, songFrom, songTo), 1000);
    EXPECT_EQ(Peak(out, pausedFrom, pausedTo), 0);
    EXPECT_GT(Peak(out, resumedFrom, resumedTo), 1000);
    fs::remove(out);
}

// A device that fails every open (the disk driver writing into a folder that does not exist)
// keeps the sound manager trying for about two seconds: the first picture is shown before that.
TEST(TestGameSound, TheFirstPictureShowsBeforeTheSoundOpens) {
    const fs::path nowhere = fs::temp_directory_path() / ("no_such_folder_" + std::to_string(getpid())) / "out.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", nowhere.string());
    const std::string folder = ProgramFolder();
    SetProgramFolder(MORVANE_PROGRAM_DIR);
    auto clock = std::make_unique<VirtualClock>();
    VirtualClock *c = clock.get();
    Platform p(std::move(clock), CreateHeadlessVideo());
    p.useInstanceLock = false;
    engine::SetGameHooks({demo::CreateGame, demo::DestroyGame, demo::OnLowMemory});

    struct Sample {
        int frames;
        bool shown;  // the device picture is not black
        bool open;
    };
    std::vector<Sample> samples;
    const uint32_t t0 = c->Now();
    for (uint32_t t = t0 + 50; t < t0 + 400; ++t) {
        c->At(t, [&] {
            const demo::TestGameState *game = demo::CurrentTestGame();
            const engine::SoundManager *sound = demo::CurrentTestSound();
            if (!game || !sound) return;
            const uint16_t *pixels = p.Device().Pixels();
            const bool shown = std::any_of(pixels, pixels + 480 * 640, [](uint16_t px) { return px != 0; });
            samples.push_back({game->frames, shown, sound->IsOpen()});
        });
    }
    c->At(t0 + 500, [&] { p.PostMessage(MSG_CLOSE); });
    engine::WinMainBody(p);
    engine::SetGameHooks({});
    SetProgramFolder(folder);

    ASSERT_FALSE(samples.empty());
    const auto firstShown = std::find_if(samples.begin(), samples.end(), [](const Sample &s) { return s.shown; });
    ASSERT_NE(firstShown, samples.end()) << "no picture";
    EXPECT_GT(firstShown->frames, 0);
    EXPECT_FALSE(firstShown->open) << "the sound was opened before the first picture";
    EXPECT_TRUE(samples.back().open);  // after all its tries, the manager counts as open
}

}  // namespace
