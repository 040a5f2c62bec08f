#include "platform/soundkit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/scopedenv.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::CreateSoundKit;
using platform::SongType;
using platform::SoundKit;
using platform::SoundMixer;
using platform::SoundSample;
using platform::SoundSong;

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A folder of this process's files, removed at exit.
const fs::path &TempDir() {
    struct Owned {
        Owned() : path(fs::temp_directory_path() / ("soundkit_test_" + std::to_string(getpid()))) {
            fs::create_directories(path);
        }
        ~Owned() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
        fs::path path;
    };
    static const Owned dir;
    return dir.path;
}

// A WAV made by sox: `effect` is the rest of sox's command line after the output file.
std::vector<uint8_t> SoxWav(const std::string &name, const std::string &format, const std::string &effect) {
    const fs::path path = TempDir() / name;
    const std::string command = "sox -n " + format + " '" + path.string() + "' " + effect + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(path);
}

std::vector<uint8_t> Song() { return ReadFile(fs::path(MORVANE_FIXTURES_DIR) / "sound" / "song.xm"); }

using testsupport::ScopedEnv;

void WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class SoundKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit = CreateSoundKit();
        kit->SetMixer(SoundMixer::QualityMono);
        kit->SetBufferSize(75);
        tone = SoxWav("tone.wav", "-r 22050 -b 16 -c 1", "synth 0.3 sine 440");
    }

    std::unique_ptr<SoundKit> kit;
    std::vector<uint8_t> tone;
};

TEST_F(SoundKitTest, EveryCallIsAHarmlessNoOpWhileClosed) {
    const std::vector<uint8_t> song = Song();
    EXPECT_EQ(kit->LoadSample(tone.data(), tone.size()), nullptr);
    EXPECT_EQ(kit->LoadSong(song.data(), song.size()), nullptr);
    EXPECT_EQ(kit->PlaySound(-1, nullptr, false), -1);
    EXPECT_FALSE(kit->SetVolume(0, 128));
    EXPECT_FALSE(kit->SetPaused(0, false));
    EXPECT_FALSE(kit->SetLoopMode(0, true));
    EXPECT_FALSE(kit->IsPlaying(0));
    EXPECT_FALSE(kit->PlaySong(nullptr));
    EXPECT_FALSE(kit->SetSongVolume(nullptr, 10));
    kit->FreeSample(nullptr);
    kit->FreeSong(nullptr);
    kit->StopAllSongs();
    kit->SetSfxActive(false);
    kit->SetMusicActive(true);
    kit->Close();
}

TEST_F(SoundKitTest, AnOutputThatCannotOpenLeavesEveryCallANoOp) {
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        EXPECT_FALSE(kit->Init(22050, 48));
    }
    EXPECT_EQ(kit->LoadSample(tone.data(), tone.size()), nullptr);
    EXPECT_EQ(kit->PlaySound(-1, nullptr, false), -1);
    kit->SetSfxActive(false);
    kit->Close();
    // The same kit opens once the device is there.
    ASSERT_TRUE(kit->Init(22050, 48));
    SoundSample *sample = kit->LoadSample(tone.data(), tone.size());
    EXPECT_NE(sample, nullptr);
    kit->FreeSample(sample);
}

// A platform without any output device is told from one whose device fails to open (busy):
// only the second is worth trying again.
TEST_F(SoundKitTest, TellsAMissingDeviceFromOneThatFailsToOpen) {
    struct Case {
        const char *driver;
        std::string file;  // for the disk driver
        bool opens;
        bool missing;
    };
    const Case cases[] = {
        {"no-such-driver", "", false, true},
        {"disk", (TempDir() / "no-such-folder" / "out.raw").string(), false, false},
        {"disk", (TempDir() / "device.raw").string(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.file);
        ScopedEnv driver("SDL_AUDIODRIVER", c.driver), file("SDL_DISKAUDIOFILE", c.file);
        EXPECT_EQ(kit->Init(22050, 48), c.opens);
        EXPECT_EQ(kit->OutputDeviceMissing(), c.missing);
        kit->Close();
    }
}

// What the audio libraries print while the output opens (here the disk driver's warning)
// reaches stderr only with MORVANE_DEBUG set.
TEST_F(SoundKitTest, TheAudioLibrariesNoiseStaysOffStderrUnlessDebugging) {
    const char *oldDebug = std::getenv("MORVANE_DEBUG");
    const std::optional<std::string> savedDebug = oldDebug ? std::optional<std::string>(oldDebug) : std::nullopt;
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "MORVANE_DEBUG=1" : "no MORVANE_DEBUG");
        const fs::path captured = TempDir() / "stderr.txt";
        std::optional<ScopedEnv> debugEnv;
        if (debug) debugEnv.emplace("MORVANE_DEBUG", "1");
        else unsetenv("MORVANE_DEBUG");
        ScopedEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", (TempDir() / "noise.raw").string());
        std::fflush(stderr);
        const int saved = dup(2);
        FILE *sink = std::fopen(captured.c_str(), "w");
        ASSERT_NE(sink, nullptr);
        dup2(fileno(sink), 2);
        const bool opened = kit->Init(22050, 48);
        kit->Close();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(sink);
        ASSERT_TRUE(opened);
        const std::vector<uint8_t> text = ReadFile(captured);
        const bool noise = std::string(text.begin(), text.end()).find("disk") != std::string::npos;
        EXPECT_EQ(noise, debug);
    }
    if (savedDebug) setenv("MORVANE_DEBUG", savedDebug->c_str(), 1);
}

TEST_F(SoundKitTest, LoadsWavFilesMadeBySoxAndRefusesOtherBytes) {
    ASSERT_TRUE(kit->Init(22050, 48));
    struct Made {
        const char *name, *format;
    };
    const Made made[] = {{"mono16.wav", "-r 22050 -b 16 -c 1"},
                         {"mono8.wav", "-r 11025 -b 8 -c 1 -e unsigned-integer"},
                         {"stereo16.wav", "-r 44100 -b 16 -c 2"},
                         {"adpcm.wav", "-r 22050 -c 1 -e ima-adpcm"}};
    for (const Made &m : made) {
        SCOPED_TRACE(m.name);
        const std::vector<uint8_t> wav = SoxWav(m.name, m.format, "synth 0.1 square 300");
        SoundSample *sample = kit->LoadSample(wav.data(), wav.size());
        EXPECT_NE(sample, nullptr);
        kit->FreeSample(sample);
    }

    std::vector<uint8_t> notWave = tone;
    std::copy_n("AVI ", 4, notWave.begin() + 8);
    // A data chunk claiming 4 GB, and one cut short by a byte.
    const auto dataChunk = std::search(tone.begin(), tone.end(), std::begin("data"), std::end("data") - 1);
    ASSERT_NE(dataChunk, tone.end());
    std::vector<uint8_t> hugeData = tone;
    std::fill_n(hugeData.begin() + (dataChunk - tone.begin()) + 4, 4, 0xFF);
    const std::vector<uint8_t> song = Song();
    const std::vector<uint8_t> rejects[] = {
        {},
        std::vector<uint8_t>(tone.begin(), tone.begin() + 12),  // the RIFF header only
        std::vector<uint8_t>(tone.begin(), tone.begin() + 30),  // cut inside the format chunk
        notWave,
        hugeData,
        std::vector<uint8_t>(tone.begin(), tone.end() - 1),
        song,
        std::vector<uint8_t>(100, 0xFF),
    };
    for (const std::vector<uint8_t> &bytes : rejects) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(kit->LoadSample(bytes.data(), bytes.size()), nullptr);
    }
    EXPECT_EQ(kit->LoadSample(nullptr, 100), nullptr);
}

TEST_F(SoundKitTest, HandlesNameOneStartOfOneChannel) {
    ASSERT_TRUE(kit->Init(22050, 48));
    SoundSample *sample = kit->LoadSample(tone.data(), tone.size());
    ASSERT_NE(sample, nullptr);

    // 48 looping sounds take every channel; the next one finds none free.
    std::vector<int> handles;
    for (int i = 0; i < 48; ++i) {
        const int h = kit->PlaySound(-1, sample, true);
        ASSERT_NE(h, -1) << i;
        EXPECT_TRUE(kit->SetLoopMode(h, true));
        EXPECT_TRUE(kit->SetPaused(h, false));
        handles.push_back(h);
    }
    EXPECT_EQ(kit->PlaySound(-1, sample, false), -1);

    // Starting a sound on a busy channel replaces it: the old handle no longer reaches it.
    const int old = handles[5];
    const int replaced = kit->PlaySound(old, sample, false);
    ASSERT_NE(replaced, -1);
    EXPECT_NE(replaced, old);
    EXPECT_FALSE(kit->IsPlaying(old));
    EXPECT_FALSE(kit->SetVolume(old, 10));
    EXPECT_FALSE(kit->SetPaused(old, true));
    EXPECT_TRUE(kit->IsPlaying(replaced));
    EXPECT_TRUE(kit->SetVolume(replaced, 10));
    EXPECT_TRUE(kit->IsPlaying(handles[6]));

    EXPECT_EQ(kit->PlaySound(48, sample, false), -1);  // beyond the channels
    EXPECT_EQ(kit->PlaySound(-2, sample, false), -1);

    // Freeing the sample stops every channel that plays it.
    kit->FreeSample(sample);
    EXPECT_FALSE(kit->IsPlaying(handles[6]));
    EXPECT_FALSE(kit->IsPlaying(replaced));

    // Handles from before a reopen name nothing after it.
    kit->Close();
    ASSERT_TRUE(kit->Init(22050, 48));
    sample = kit->LoadSample(tone.data(), tone.size());
    const int fresh = kit->PlaySound(-1, sample, true);
    ASSERT_NE(fresh, -1);
    EXPECT_FALSE(kit->SetPaused(handles[0], false));
    EXPECT_TRUE(kit->SetPaused(fresh, false));
    kit->FreeSample(sample);
}

TEST_F(SoundKitTest, ASoundPlaysOnceUnlessLoopedBeforeItRuns) {
    ASSERT_TRUE(kit->Init(22050, 48));
    const std::vector<uint8_t> blip = SoxWav("blip.wav", "-r 22050 -b 16 -c 1", "synth 0.05 sine 880");
    SoundSample *sample = kit->LoadSample(blip.data(), blip.size());
    ASSERT_NE(sample, nullptr);

    const int once = kit->PlaySound(-1, sample, false);
    const int looped = kit->PlaySound(-1, sample, true);
    EXPECT_TRUE(kit->SetLoopMode(looped, true));
    EXPECT_TRUE(kit->SetPaused(looped, false));
    EXPECT_FALSE(kit->SetLoopMode(looped, false));  // running: its mode stays
    const int paused = kit->PlaySound(-1, sample, true);
    WaitMs(400);
    EXPECT_FALSE(kit->IsPlaying(once));
    EXPECT_TRUE(kit->IsPlaying(looped));
    EXPECT_TRUE(kit->IsPlaying(paused));  // a paused sound waits at its place
    kit->FreeSample(sample);
}

TEST_F(SoundKitTest, LoadsExtendedModulesAndRefusesDamagedOnes) {
    ASSERT_TRUE(kit->Init(22050, 48));
    const std::vector<uint8_t> song = Song();
    ASSERT_GT(song.size(), 336u);
    SoundSong *loaded = kit->LoadSong(song.data(), song.size());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(kit->GetSongType(loaded), SongType::Xm);
    EXPECT_TRUE(kit->SetSongVolume(loaded, 200));
    EXPECT_TRUE(kit->SetPanSeparation(loaded, 0.85f));
    EXPECT_TRUE(kit->PlaySong(loaded));
    EXPECT_TRUE(kit->PlaySong(loaded));  // again: from the start
    kit->FreeSong(loaded);              // while playing

    std::vector<uint8_t> badMagic = song;
    badMagic[0] = 'e';
    const std::vector<uint8_t> rejects[] = {
        {},
        std::vector<uint8_t>(song.begin(), song.begin() + 17),
        std::vector<uint8_t>(song.begin(), song.begin() + 200),  // inside the order table
        badMagic,
        tone,
    };
    for (const std::vector<uint8_t> &bytes : rejects) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(kit->LoadSong(bytes.data(), bytes.size()), nullptr);
    }
}

// The disk driver writes the mixed output to a file in real time: 16-bit mono at 22050 Hz here.
class DiskOutput {
public:
    explicit DiskOutput(const std::string &name)
        : path_(TempDir() / name), driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", path_.string()) {}

    size_t Bytes() const {
        std::error_code error;
        const auto size = fs::file_size(path_, error);
        return error ? 0 : static_cast<size_t>(size);
    }
    // The largest sample magnitude between two byte marks, leaving out `marginMs` at both ends
    // (the file lags the mixer by a buffer or two).
    int Peak(size_t from, size_t to, int marginMs = 300) const {
        const std::vector<uint8_t> bytes = ReadFile(path_);
        const size_t margin = static_cast<size_t>(marginMs) * 22050 / 1000 * 2;
        from += margin;
        to = std::min(to > margin ? to - margin : 0, bytes.size());
        int peak = 0;
        for (size_t i = from & ~size_t(1); i + 1 < to; i += 2) {
            const int v = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_LT(from, to) << "segment too short";
        return peak;
    }

private:
    fs::path path_;
    ScopedEnv driver_, file_;
};

TEST_F(SoundKitTest, EffectsAndMusicPauseSeparatelyAndNothingComesAfterClose) {
    DiskOutput out("pause.raw");
    ASSERT_TRUE(kit->Init(22050, 48));
    SoundSample *sample = kit->LoadSample(tone.data(), tone.size());
    const std::vector<uint8_t> songImage = Song();
    SoundSong *song = kit->LoadSong(songImage.data(), songImage.size());
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(song, nullptr);

    // A looping effect alone.
    const int effect = kit->PlaySound(-1, sample, true);
    kit->SetLoopMode(effect, true);
    kit->SetVolume(effect, 256);
    kit->SetPaused(effect, false);
    WaitMs(1000);
    const size_t effectEnd = out.Bytes();
    // Effects inactive: silence, also for an effect started meanwhile.
    kit->SetSfxActive(false);
    const int started = kit->PlaySound(-1, sample, false);
    EXPECT_TRUE(kit->IsPlaying(started));
    WaitMs(1000);
    const size_t silentEnd = out.Bytes();
    // Effects back, then the song alone.
    kit->SetSfxActive(true);
    WaitMs(1000);
    const size_t resumedEnd = out.Bytes();
    kit->SetPaused(effect, true);
    kit->SetPaused(started, true);
    ASSERT_TRUE(kit->PlaySong(song));
    WaitMs(1000);
    const size_t songEnd = out.Bytes();
    kit->SetMusicActive(false);
    WaitMs(1000);
    const size_t mutedEnd = out.Bytes();
    kit->Close();
    const size_t closed = out.Bytes();
    WaitMs(300);

    EXPECT_GT(out.Peak(0, effectEnd), 8000);
    EXPECT_EQ(out.Peak(effectEnd, silentEnd), 0);
    EXPECT_GT(out.Peak(silentEnd, resumedEnd), 8000);
    EXPECT_GT(out.Peak(resumedEnd, songEnd), 2000);
    EXPECT_EQ(out.Peak(songEnd, mutedEnd), 0);
    EXPECT_EQ(out.Bytes(), closed);
    kit->FreeSample(sample);
    kit->FreeSong(song);
}

// A module that loads with no channels (104 crafted bytes) is refused, and the output runs on
// for a second in mono and in stereo: before, mono output crashed in the mixer thread and
// stereo looped for ever inside the audio lock, so every later call waited.
TEST(SoundKitHostile, AModuleWithoutChannelsIsRefusedAndTheOutputRunsOn) {
    const std::vector<uint8_t> crafted = ReadFile(fs::path(MORVANE_FIXTURES_DIR) / "sound" / "nochannels.xm");
    ASSERT_EQ(crafted.size(), 104u);
    for (const SoundMixer mixer : {SoundMixer::QualityMono, SoundMixer::QualityAuto}) {
        const bool mono = mixer == SoundMixer::QualityMono;
        SCOPED_TRACE(mono ? "mono" : "stereo");
        DiskOutput out(mono ? "nochannels_mono.raw" : "nochannels_stereo.raw");
        std::unique_ptr<SoundKit> kit = CreateSoundKit();
        kit->SetMixer(mixer);
        kit->SetBufferSize(75);
        ASSERT_TRUE(kit->Init(22050, 48));
        SoundSong *song = kit->LoadSong(crafted.data(), crafted.size());
        EXPECT_EQ(song, nullptr);
        if (song) kit->PlaySong(song);
        // The kit's calls take the audio lock: done on a helper thread, so a lock held for ever
        // fails the test instead of hanging it.
        const size_t start = out.Bytes();
        std::packaged_task<size_t()> task([&] {
            WaitMs(1000);
            kit->SetMusicActive(false);
            kit->SetMusicActive(true);
            return out.Bytes();
        });
        std::future<size_t> done = task.get_future();
        std::thread(std::move(task)).detach();
        if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the audio lock stays held";
            std::_Exit(1);  // the kit cannot be freed while its mixer thread is stuck
        }
        // At least half a second of output came meanwhile (22050 frames of 2 bytes a channel).
        EXPECT_GT(done.get() - start, static_cast<size_t>(22050 * (mono ? 2 : 4) / 2));
        kit->FreeSong(song);
        kit->Close();
    }
}

TEST_F(SoundKitTest, ChannelVolumeScalesTheOutput) {
    DiskOutput out("volume.raw");
    ASSERT_TRUE(kit->Init(22050, 48));
    SoundSample *sample = kit->LoadSample(tone.data(), tone.size());
    const int h = kit->PlaySound(-1, sample, true);
    kit->SetLoopMode(h, true);
    kit->SetVolume(h, 256);
    kit->SetPaused(h, false);
    WaitMs(1000);
    const size_t full = out.Bytes();
    kit->SetVolume(h, 64);
    WaitMs(1000);
    const size_t quarter = out.Bytes();
    kit->SetVolume(h, 0);
    WaitMs(1000);
    const size_t silent = out.Bytes();
    kit->Close();
    const int fullPeak = out.Peak(0, full);
    const int quarterPeak = out.Peak(full, quarter);
    EXPECT_NEAR(quarterPeak, fullPeak / 4, fullPeak / 20);
    EXPECT_EQ(out.Peak(quarter, silent), 0);
    kit->FreeSample(sample);
}

}  // namespace
