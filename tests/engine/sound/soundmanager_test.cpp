/*
 * Checks the sound manager against a kit that records its calls as lines of text, so a test can
 * demand the exact calls in their exact order. Files come from an in-memory map through a loader
 * that notes each request, which shows when the manager answers from its cache. The recording kit
 * hands out samples from s100, songs from m500 and channels from 7, and the expected lines use
 * those numbers. Volumes run from 0 to 256, and bringing both to 0 closes the manager. The last
 * two tests use the engine's file manager and the null kit instead.
 */
#include "engine/sound/soundmanager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/files/filemanager.h"
#include "platform/nullsoundkit.h"
#include "platform/programfolder.h"
#include "support/debuglines.h"
#include "support/recordingsoundkit.h"

using engine::SoundManager;
using platform::SongType;
using platform::SoundMixer;
using platform::SoundSample;
using platform::SoundSong;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::KitRecord;
using testsupport::RecordingKit;

namespace {

// A file source of named texts: each load is counted, and the "image" is the file's content.
struct FakeFiles {
    std::map<std::u16string, std::string> files;
    std::vector<std::u16string> loads;

    SoundManager::FileLoader Loader() {
        // The closure points back at this object, so it must outlive the manager that holds the
        // loader. A request is noted before the lookup, so misses show up in loads too. Names must
        // match a key exactly here; ignoring letter case is left to the manager's cache.
        return [this](std::u16string_view name, engine::FileData &data) {
            loads.emplace_back(name);
            auto it = files.find(std::u16string(name));
            if (it == files.end()) return false;
            data = engine::FileData(it->second.size());
            std::memcpy(data.data(), it->second.data(), it->second.size());
            return true;
        };
    }
};

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        files.files[u"sounds\\click.wav"] = "click";
        files.files[u"sounds\\boom.wav"] = "boom";
        files.files[u"music\\theme.xm"] = "theme";
        files.files[u"music\\battle.xm"] = "battle";
        manager = std::make_unique<SoundManager>(std::make_unique<RecordingKit>(record), files.Loader());
    }
    // The manager goes first, so that whatever it still holds is freed before the live sets are
    // checked; left to the usual order of destruction, it would still be alive during the checks.
    ~SoundManagerTest() override {
        manager.reset();
        EXPECT_THAT(kit->liveSamples, IsEmpty()) << "samples leaked";
        EXPECT_THAT(kit->liveSongs, IsEmpty()) << "songs leaked";
    }

    // Open at the game's start-up preset with the log cleared.
    void OpenDefault() {
        // The arguments are quality, music volume and effects volume.
        manager->Setup(2, 256, 256);
        kit->Clear();
    }

    // files and record are declared before manager because its loader and its kit refer to them,
    // and members are destroyed in reverse order.
    FakeFiles files;
    KitRecord record;
    KitRecord *kit = &record;
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, StartsClosedAtFullVolumeAndTouchesNothing) {
    EXPECT_FALSE(manager->IsOpen());
    EXPECT_EQ(manager->SfxVolume(), 256);
    EXPECT_EQ(manager->MusicVolume(), 256);
    EXPECT_EQ(manager->Quality(), 0);
    EXPECT_FALSE(manager->MusicName());

    // Closed: effects give -1, music is neither played nor remembered, pause does nothing.
    EXPECT_EQ(manager->PlaySfx(u"sounds\\click.wav", 256), -1);
    manager->PlayMusic(u"music\\theme.xm", 256);
    manager->SetChannelVolume(3, 100);
    manager->Pause();
    manager->Resume();
    manager->StopMusic();
    // Reopen on a closed manager must not open it, although both volumes are at 256.
    manager->Reopen();
    EXPECT_FALSE(manager->MusicName());
    EXPECT_THAT(kit->log, IsEmpty());
    EXPECT_THAT(files.loads, IsEmpty());
}

TEST_F(SoundManagerTest, SetupOpensWithThePresetOfItsQuality) {
    struct Case {
        int quality;
        const char *mixer;
        int rate;
    };
    const Case cases[] = {{0, "mono", 11025},   {1, "mono", 22050},   {2, "quality-mono", 22050},
                          {3, "auto", 22050},   {4, "quality-auto", 44100},
                          // Out-of-range qualities from a damaged settings file are clamped.
                          {-9999, "mono", 11025}, {5, "quality-auto", 44100}, {1 << 30, "quality-auto", 44100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quality);
        KitRecord r;
        SoundManager m(std::make_unique<RecordingKit>(r), files.Loader());
        m.Setup(c.quality, 256, 256);
        EXPECT_TRUE(m.IsOpen());
        // Mixer and buffer size reach the kit before Init. Only the mixer and the rate depend on
        // the quality.
        EXPECT_THAT(r.log, ElementsAre(std::string("SetMixer ") + c.mixer, "SetBufferSize 75",
                                       "Init " + std::to_string(c.rate) + " 48"));
    }
}

TEST_F(SoundManagerTest, SetupClampsVolumesFromTheSettingsFile) {
    // A missing setting reads as -9999 and is stored multiplied by 64.
    manager->Setup(2, -9999 * 64, 5 * 64);
    EXPECT_EQ(manager->MusicVolume(), 0);
    EXPECT_EQ(manager->SfxVolume(), 256);
    EXPECT_TRUE(manager->IsOpen());
    manager->SetSfxVolume(-9999 * 64);
    EXPECT_EQ(manager->SfxVolume(), 0);
    EXPECT_FALSE(manager->IsOpen());
    manager->SetMusicVolume(1000);
    EXPECT_EQ(manager->MusicVolume(), 256);
}

TEST_F(SoundManagerTest, SetupWithBothVolumesZeroStaysClosed) {
    manager->Setup(3, 0, 0);
    EXPECT_FALSE(manager->IsOpen());
    // The quality is kept although nothing was opened, ready for a later open.
    EXPECT_EQ(manager->Quality(), 3);
    EXPECT_THAT(kit->log, IsEmpty());
}

TEST_F(SoundManagerTest, OpenTriesTwentyTimesAndCountsAsOpenEvenWhenAllFail) {
    // Three failed tries and then a good one: four Init lines with a wait between each two, and
    // the mixer and buffer settings are not sent again.
    kit->initFailures = 3;
    manager->Setup(2, 256, 256);
    EXPECT_THAT(kit->log, ElementsAre("SetMixer quality-mono", "SetBufferSize 75", "Init 22050 48", "Sleep 100",
                                      "Init 22050 48", "Sleep 100", "Init 22050 48", "Sleep 100",
                                      "Init 22050 48"));

    manager->Close();
    kit->Clear();
    kit->initFailures = 1000;
    manager->Open();
    EXPECT_TRUE(manager->IsOpen());
    const auto inits = std::count(kit->log.begin(), kit->log.end(), "Init 22050 48");
    const auto sleeps = std::count(kit->log.begin(), kit->log.end(), "Sleep 100");
    EXPECT_EQ(inits, 20);
    EXPECT_EQ(sleeps, 19);
    // Entries 0 to 2 are the mixer, the buffer size and the first Init, so the first wait is entry
    // 3.
    EXPECT_EQ(kit->log[3], "Sleep 100");  // the wait comes before each retry, never before the first try
}

// Without any audio device the tries stop at the first: twenty of them only held the program up.
TEST_F(SoundManagerTest, OpenTriesOnceWhenThereIsNoDeviceAtAll) {
    kit->initFailures = 1000;
    kit->noDevice = true;
    manager->Setup(2, 256, 256);
    EXPECT_THAT(kit->log, ElementsAre("SetMixer quality-mono", "SetBufferSize 75", "Init 22050 48"));
    EXPECT_TRUE(manager->IsOpen());
    kit->Clear();
    manager->PlayMusic(u"music\\theme.xm", 256);  // the kit answers nothing, the manager carries on
    EXPECT_EQ(manager->MusicName(), u"music\\theme.xm");
}

TEST_F(SoundManagerTest, EffectWithVolumeZeroPlaysNothingAndLeavesTheCacheAlone) {
    OpenDefault();
    // The volume is tested before the sample is looked up, so a silent effect loads no file and
    // leaves no cache entry.
    EXPECT_EQ(manager->PlaySfx(u"sounds\\click.wav", 0), -1);
    manager->SetSfxVolume(0);
    EXPECT_TRUE(manager->IsOpen());  // the music volume keeps it open
    EXPECT_EQ(manager->PlaySfx(u"sounds\\click.wav", 256), -1);
    // 1 x 255 / 256 truncates to 0 as well.
    manager->SetSfxVolume(1);
    EXPECT_EQ(manager->PlaySfx(u"sounds\\click.wav", 255), -1);
    EXPECT_EQ(manager->CachedSampleCount(), 0u);
    EXPECT_THAT(files.loads, IsEmpty());
    EXPECT_THAT(kit->log, IsEmpty());
}

TEST_F(SoundManagerTest, EffectStartsPausedThenGetsItsVolumeAndRuns) {
    OpenDefault();
    const int channel = manager->PlaySfx(u"sounds\\click.wav", 200);
    EXPECT_EQ(channel, 7);
    // Starting paused lets the volume be set before any sound comes out. The -1 in the kit's line
    // leaves the choice of channel to the kit.
    EXPECT_THAT(kit->log, ElementsAre("LoadSample click -> s100", "PlaySound -1 s100 paused -> 7", "SetVolume 7 200",
                                      "SetPaused 7 0"));

    kit->Clear();
    // Channel 5 is asked for but the kit answers 8, and each later call has to use the channel
    // that was answered. The loop mode is set while the channel is still paused.
    EXPECT_EQ(manager->PlaySfxEx(u"sounds\\boom.wav", 256, 5, true), 8);
    EXPECT_THAT(kit->log, ElementsAre("LoadSample boom -> s101", "PlaySound 5 s101 paused -> 8", "SetLoopMode 8 loop",
                                      "SetVolume 8 256", "SetPaused 8 0"));
}

TEST_F(SoundManagerTest, EffectVolumeArithmetic) {
    struct Case {
        int stored, requested, expected;
    };
    // The volume sent is stored x requested / 256 in whole numbers: 128 x 100 / 256 = 50, 255 x
    // 255 / 256 = 65025 / 256 = 254, and 3 x 100 / 256 = 300 / 256 = 1. For 256 x 300 the formula
    // would give 300, and the volume is held at 256.
    const Case cases[] = {
        {256, 200, 200}, {128, 100, 50}, {256, 300, 256}, {255, 255, 254}, {192, 256, 192}, {3, 100, 1},
    };
    OpenDefault();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " x " + std::to_string(c.requested));
        manager->SetSfxVolume(c.stored);
        kit->Clear();
        const int channel = manager->PlaySfx(u"sounds\\click.wav", c.requested);
        ASSERT_NE(channel, -1);
        EXPECT_THAT(kit->log, Contains("SetVolume " + std::to_string(channel) + " " + std::to_string(c.expected)));
        kit->Clear();
        manager->SetChannelVolume(channel, c.requested);
        EXPECT_THAT(kit->log, ElementsAre("SetVolume " + std::to_string(channel) + " " + std::to_string(c.expected)));
    }
    // Signed division truncates toward zero.
    manager->SetSfxVolume(128);
    kit->Clear();
    // -101 x 128 / 256 is -50.5, so the result is -50; a right shift by 8 would give -51. A
    // negative volume is passed on and not raised to 0.
    manager->SetChannelVolume(9, -101);
    EXPECT_THAT(kit->log, ElementsAre("SetVolume 9 -50"));
}

TEST_F(SoundManagerTest, MissingEffectPlaysNothing) {
    OpenDefault();
    EXPECT_EQ(manager->PlaySfx(u"sounds\\nothere.wav", 256), -1);
    // The kit is still asked to play, with no sample, and its -1 ends the call: no volume or pause
    // line follows. The miss takes a cache entry of its own with a null sample.
    EXPECT_THAT(kit->log, ElementsAre("PlaySound -1 null paused -> -1"));
    EXPECT_EQ(manager->CachedSampleCount(), 1u);
    EXPECT_EQ(manager->GetSample(u"sounds\\nothere.wav").sample, nullptr);
}

TEST_F(SoundManagerTest, SampleRequestedTwiceLoadsOnceAlsoWhenMissingAndIgnoringCase) {
    OpenDefault();
    const engine::SampleEntry &first = manager->GetSample(u"sounds\\click.wav");
    const engine::SampleEntry &again = manager->GetSample(u"SOUNDS\\Click.WAV");
    EXPECT_EQ(&first, &again);
    EXPECT_NE(first.sample, nullptr);
    manager->GetSample(u"sounds\\missing.wav");
    manager->GetSample(u"Sounds\\MISSING.wav");
    manager->PlaySfx(u"sounds\\missing.wav", 256);
    EXPECT_THAT(files.loads, ElementsAre(u"sounds\\click.wav", u"sounds\\missing.wav"));
    EXPECT_EQ(manager->CachedSampleCount(), 2u);
}

TEST_F(SoundManagerTest, MusicLoadsWithItsVolumeAndLoops) {
    OpenDefault();
    manager->SetMusicVolume(192);
    kit->Clear();
    manager->PlayMusic(u"music\\theme.xm", 200);
    // 192 x 200 / 256 = 150.
    EXPECT_THAT(kit->log, ElementsAre("LoadSong theme -> m500", "SetSongVolume m500 150", "PlaySong m500"));
    EXPECT_EQ(manager->MusicName(), u"music\\theme.xm");

    // The same song in other letter case keeps playing.
    kit->Clear();
    manager->PlayMusic(u"MUSIC\\Theme.XM", 256);
    EXPECT_THAT(kit->log, IsEmpty());

    // Another song replaces it.
    manager->PlayMusic(u"music\\battle.xm", 512);
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500", "LoadSong battle -> m501",
                                      "SetSongVolume m501 256", "PlaySong m501"));
}

TEST_F(SoundManagerTest, MusicTypeDecidesVolumeAndSeparation) {
    struct Case {
        SongType type;
        std::vector<std::string> expected;
    };
    // An It song gets no volume call at all, and Mod and S3m songs also get a pan separation of
    // 85. The settings come before PlaySong, so they hold from the first note.
    const Case cases[] = {
        {SongType::Xm, {"LoadSong theme -> m500", "SetSongVolume m500 256", "PlaySong m500"}},
        {SongType::It, {"LoadSong theme -> m500", "PlaySong m500"}},
        {SongType::Mod,
         {"LoadSong theme -> m500", "SetSongVolume m500 256", "SetPanSeparation m500 85", "PlaySong m500"}},
        {SongType::S3m,
         {"LoadSong theme -> m500", "SetSongVolume m500 256", "SetPanSeparation m500 85", "PlaySong m500"}},
    };
    for (const Case &c : cases) {
        KitRecord r;
        r.songType = c.type;
        {
            SoundManager m(std::make_unique<RecordingKit>(r), files.Loader());
            m.Setup(2, 256, 256);
            r.Clear();
            m.PlayMusic(u"music\\theme.xm", 256);
            EXPECT_EQ(r.log, c.expected);
        }
        EXPECT_THAT(r.liveSongs, IsEmpty());
    }
}

TEST_F(SoundManagerTest, MissingMusicIsRememberedButPlaysNothing) {
    OpenDefault();
    manager->PlayMusic(u"music\\theme.xm", 256);
    kit->Clear();
    manager->PlayMusic(u"music\\gone.xm", 256);
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500"));
    EXPECT_FALSE(manager->HasSong());
    EXPECT_EQ(manager->MusicName(), u"music\\gone.xm");
    // Without a song, asking again tries the file again.
    manager->PlayMusic(u"music\\gone.xm", 256);
    // Unlike a missing effect, which the cache remembers, a missing song is looked up again when
    // it is requested again.
    EXPECT_EQ(std::count(files.loads.begin(), files.loads.end(), u"music\\gone.xm"), 2);
}

TEST_F(SoundManagerTest, MusicVolumeZeroAndBackRestartsTheRememberedSong) {
    OpenDefault();
    // The request's volume of 128 has to be kept along with the name, or the replay could not work
    // out 96.
    manager->PlayMusic(u"music\\theme.xm", 128);
    kit->Clear();
    manager->SetMusicVolume(0);
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500"));
    EXPECT_TRUE(manager->IsOpen());
    EXPECT_EQ(manager->MusicName(), u"music\\theme.xm");

    kit->Clear();
    manager->SetMusicVolume(192);
    // 192 x 128 / 256 = 96, set by the replay and again by the volume change.
    EXPECT_THAT(kit->log, ElementsAre("LoadSong theme -> m501", "SetSongVolume m501 96", "PlaySong m501",
                                      "SetSongVolume m501 96"));
}

TEST_F(SoundManagerTest, BothVolumesZeroCloseAndEmptyTheCacheAndRaisingOneReopens) {
    OpenDefault();
    manager->PlaySfx(u"sounds\\click.wav", 256);
    manager->PlaySfx(u"sounds\\missing.wav", 256);
    manager->PlayMusic(u"music\\theme.xm", 256);
    kit->Clear();
    manager->SetMusicVolume(0);
    manager->SetSfxVolume(0);
    EXPECT_FALSE(manager->IsOpen());
    EXPECT_EQ(manager->CachedSampleCount(), 0u);
    // The song goes first, then the samples, and Close comes last, when the kit has nothing left
    // to free. The missing effect was cached with a null sample, and that entry is released like
    // the other.
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500", "FreeSample s100", "FreeSample null", "Close"));

    kit->Clear();
    manager->SetSfxVolume(64);
    EXPECT_TRUE(manager->IsOpen());
    // Music volume 0: the remembered song waits.
    EXPECT_THAT(kit->log, ElementsAre("SetMixer quality-mono", "SetBufferSize 75", "Init 22050 48"));
    kit->Clear();
    manager->SetMusicVolume(256);
    EXPECT_THAT(kit->log, ElementsAre("LoadSong theme -> m501", "SetSongVolume m501 256", "PlaySong m501",
                                      "SetSongVolume m501 256"));
    EXPECT_NE(manager->PlaySfx(u"sounds\\click.wav", 256), -1);
    EXPECT_EQ(std::count(files.loads.begin(), files.loads.end(), u"sounds\\click.wav"), 2);
}

TEST_F(SoundManagerTest, RaisingMusicVolumeFromClosedReopensAndReplaysOnce) {
    OpenDefault();
    manager->PlayMusic(u"music\\theme.xm", 256);
    manager->Setup(2, 0, 0);
    EXPECT_FALSE(manager->IsOpen());
    kit->Clear();
    // Opening and the change of volume could both start the song; the single LoadSong line shows
    // that it is loaded once. The last line is the new volume applied to the song already playing:
    // 128 x 256 / 256 = 128.
    manager->SetMusicVolume(128);
    EXPECT_THAT(kit->log, ElementsAre("SetMixer quality-mono", "SetBufferSize 75", "Init 22050 48",
                                      "LoadSong theme -> m501", "SetSongVolume m501 128", "PlaySong m501",
                                      "SetSongVolume m501 128"));
}

TEST_F(SoundManagerTest, ReopenStartsTheRememberedMusicAgain) {
    OpenDefault();
    manager->PlaySfx(u"sounds\\click.wav", 256);
    manager->PlayMusic(u"music\\theme.xm", 256);
    kit->Clear();
    // Open passes the remembered name itself back into PlayMusic.
    manager->Reopen();
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500", "FreeSample s100", "Close",
                                      "SetMixer quality-mono", "SetBufferSize 75", "Init 22050 48",
                                      "LoadSong theme -> m501", "SetSongVolume m501 256", "PlaySong m501"));
    // PlayMusic was given its own stored name, so it must not clear or overwrite that while it
    // still needs the argument.
    EXPECT_EQ(manager->MusicName(), u"music\\theme.xm");
}

TEST_F(SoundManagerTest, StopMusicKeepsTheName) {
    OpenDefault();
    manager->StopMusic();
    EXPECT_THAT(kit->log, IsEmpty());
    manager->PlayMusic(u"music\\theme.xm", 256);
    kit->Clear();
    manager->StopMusic();
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500"));
    EXPECT_FALSE(manager->HasSong());
    EXPECT_EQ(manager->MusicName(), u"music\\theme.xm");
    // A stopped song is not "already playing": asking again loads it.
    kit->Clear();
    manager->PlayMusic(u"music\\theme.xm", 256);
    EXPECT_EQ(kit->log.front(), "LoadSong theme -> m501");
}

TEST_F(SoundManagerTest, QualityChangeReopensOnlyWhenOpenAndDifferent) {
    manager->SetQuality(3);
    // While closed the new quality is only stored; the kit learns of it at the next open.
    EXPECT_EQ(manager->Quality(), 3);
    EXPECT_THAT(kit->log, IsEmpty());

    manager->Setup(3, 256, 256);
    manager->PlayMusic(u"music\\theme.xm", 256);
    kit->Clear();
    manager->SetQuality(3);
    EXPECT_THAT(kit->log, IsEmpty());
    // 99 is cut to 4, the highest quality, and compared with the present 3; the difference closes
    // and reopens the kit and replays the song.
    manager->SetQuality(99);
    EXPECT_EQ(manager->Quality(), 4);
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500", "Close", "SetMixer quality-auto",
                                      "SetBufferSize 75", "Init 44100 48", "LoadSong theme -> m501",
                                      "SetSongVolume m501 256", "PlaySong m501"));
}

TEST_F(SoundManagerTest, SetupWhileOpenAppliesVolumesAndReopensOnlyForANewQuality) {
    OpenDefault();
    manager->PlayMusic(u"music\\theme.xm", 256);
    kit->Clear();
    manager->Setup(2, 128, 64);
    // Quality 2 is unchanged, so the playing song just gets its new volume: 128 x 256 / 256 = 128.
    EXPECT_THAT(kit->log, ElementsAre("SetSongVolume m500 128"));
    EXPECT_EQ(manager->SfxVolume(), 64);

    kit->Clear();
    manager->Setup(0, 128, 64);
    // The new quality costs a full reopen. The replay already uses 128, and the volume step that
    // follows sends it once more.
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500", "Close", "SetMixer mono", "SetBufferSize 75",
                                      "Init 11025 48", "LoadSong theme -> m501", "SetSongVolume m501 128",
                                      "PlaySong m501", "SetSongVolume m501 128"));

    kit->Clear();
    manager->Setup(0, 0, 0);
    EXPECT_FALSE(manager->IsOpen());
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m501", "Close"));
}

TEST_F(SoundManagerTest, PauseAndResumeSwitchEffectsAndMusic) {
    OpenDefault();
    manager->Pause();
    manager->Resume();
    EXPECT_THAT(kit->log,
                ElementsAre("SetSfxActive 0", "SetMusicActive 0", "SetSfxActive 1", "SetMusicActive 1"));
}

TEST_F(SoundManagerTest, DestructionReleasesEverything) {
    OpenDefault();
    manager->PlaySfx(u"sounds\\click.wav", 256);
    manager->PlayMusic(u"music\\theme.xm", 256);
    kit->Clear();
    // Ends the manager here and not in the fixture's destructor, so that the log can be read
    // afterwards. Song and sample are released before Close.
    manager.reset();
    EXPECT_THAT(kit->log, ElementsAre("StopAllSongs", "FreeSong m500", "FreeSample s100", "Close"));
}

}  // namespace

namespace {

// Without a loader of its own the manager reads through the engine's file manager.
TEST(SoundManagerFiles, LoadsThroughTheEngineFileManager) {
    namespace fs = std::filesystem;
    const std::string original = platform::ProgramFolder();
    // The process id keeps test programs that run at the same time out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("soundmanager_files_" + std::to_string(getpid()));
    fs::create_directories(folder / "sounds");
    fs::create_directories(folder / "music");
    std::ofstream(folder / "sounds" / "click.wav", std::ios::binary) << "click";
    std::ofstream(folder / "music" / "theme.xm", std::ios::binary) << "theme";
    platform::SetProgramFolder(folder.string());

    KitRecord record;
    {
        // The inner block ends the manager while the engine's file manager is still set and the
        // files still exist.
        SoundManager manager(std::make_unique<RecordingKit>(record));
        manager.Setup(2, 256, 256);
        // No engine file manager yet: nothing is found (and the miss is remembered).
        EXPECT_EQ(manager.PlaySfx(u"sounds\\nothing.wav", 256), -1);
        // The sound manager has to look for the file manager when it loads, since this one is set
        // only after Setup and must serve the next request.
        engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
        record.Clear();
        // The folder holds sounds/click.wav, so the file manager has to turn the backslash and the
        // letter case into the name on disk.
        EXPECT_NE(manager.PlaySfx(u"Sounds\\Click.WAV", 256), -1);
        manager.PlayMusic(u"music\\theme.xm", 256);
        EXPECT_THAT(record.log, Contains("LoadSample click -> s100"));
        EXPECT_THAT(record.log, Contains("LoadSong theme -> m500"));
    }
    engine::SetEngineFileManager(nullptr);
    platform::SetProgramFolder(original);
    fs::remove_all(folder);
}

// The null kit opens at once and plays nothing: the manager runs its course without a device.
TEST(SoundManagerNullKit, OpensAndPlaysNothing) {
    FakeFiles files;
    files.files[u"sounds\\click.wav"] = "click";
    files.files[u"music\\theme.xm"] = "theme";
    SoundManager manager(platform::CreateNullSoundKit(), files.Loader());
    manager.Setup(2, 256, 256);
    EXPECT_TRUE(manager.IsOpen());
    testsupport::DebugLines debug;
    EXPECT_EQ(manager.PlaySfx(u"sounds\\click.wav", 256), -1);
    manager.PlayMusic(u"music\\theme.xm", 256);
    EXPECT_FALSE(manager.HasSong());
    // What the kit does not load is told, once per name.
    EXPECT_EQ(manager.PlaySfx(u"sounds\\click.wav", 256), -1);
    EXPECT_THAT(debug.lines, ElementsAre("Refused sounds\\click.wav: not a RIFF WAV the sound kit plays\n",
                                         "Refused music\\theme.xm: not an Extended Module the sound kit plays\n"));
    manager.Pause();
    manager.Resume();
    manager.Close();
    EXPECT_FALSE(manager.IsOpen());
}

}  // namespace
