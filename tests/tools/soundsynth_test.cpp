/*
 * Checks the synthesised effects and song first as plain sample data, then through the programs
 * that read them: libxmp, the platform's sound kit and the engine's sound manager. The effects
 * come from SynthesizeEffects as a path with samples and pass through WriteWav, while the song
 * goes from ComposeSong through WriteXm. The last test reads the sounds from the built program
 * folder instead, and for that it swaps the process-wide program folder and file manager and puts
 * them back afterwards.
 */
#include "lib/soundsynth.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/files/filemanager.h"
#include "engine/sound/soundmanager.h"
#include "engine/core/textutil.h"
#include "lib/wavwriter.h"
#include "lib/xmwriter.h"
#include "platform/programfolder.h"
#include "platform/soundkit.h"

namespace {

// Compares the effects with a fixed list of paths in both directions. An effect added to the
// synthesiser has to be added here as well.
TEST(SoundSynth, MakesEveryEffectTheGameNames) {
    const char *named[] = {
        "sounds/click.wav",
        "sounds/ingame/capitalship_exp.wav",
        "sounds/ingame/fighter_exp.wav",
        "sounds/ingame/hit2.wav",
        "sounds/ingame/hyperchargedown1.wav",
        "sounds/ingame/hyperchargeup1.wav",
        "sounds/ingame/hyperenter1.wav",
        "sounds/ingame/laserhit1.wav",
        "sounds/ingame/message2.wav",
        "sounds/ingame/notavailable1.wav",
        "sounds/ingame/rocket1.wav",
        "sounds/menus/menucancel.wav",
        "sounds/menus/menucancel2.wav",
        "sounds/menus/menuemailselect.wav",
        "sounds/menus/menuscreenchange.wav",
        "sounds/menus/menuscreenchange3.wav",
        "sounds/menus/menuscroll.wav",
        "sounds/menus/menuselect.wav",
        "sounds/menus/menushipselect.wav",
        "sounds/radio/messagea.wav",
        "sounds/radio/messageb.wav",
        "sounds/radio/messagec.wav",
        "sounds/radio/messaged.wav",
        "sounds/radio/messagee.wav",
        "sounds/radio/messagef.wav",
        "sounds/radio/messageg.wav",
    };
    std::set<std::string> made;
    // The insert reports false for a path already in the set, so two effects with the same path
    // fail here.
    for (const tools::SynthEffect &e : tools::SynthesizeEffects()) EXPECT_TRUE(made.insert(e.path).second) << e.path;
    for (const char *name : named) EXPECT_EQ(made.count(name), 1u) << name;
    // With the 26 names all found, an equal size leaves no room for an effect outside the list.
    EXPECT_EQ(made.size(), std::size(named));
}

TEST(SoundSynth, EffectsAreAudibleUnclippedAndEndQuietly) {
    for (const tools::SynthEffect &e : tools::SynthesizeEffects()) {
        SCOPED_TRACE(e.path);
        // Longer than 10 ms. This one is fatal because the last sample is read below, which needs
        // a sound that isn't empty.
        ASSERT_GT(e.samples.size(), static_cast<size_t>(tools::EFFECT_RATE / 100));
        EXPECT_LT(e.samples.size(), static_cast<size_t>(tools::EFFECT_RATE * 3));
        int peak = 0, clipped = 0;
        for (int16_t s : e.samples) {
            // Worked out in int, since the magnitude of -32768 is 32768 and doesn't fit in
            // int16_t.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            // Counts samples at either limit. Fewer than ten are tolerated, so a peak may touch
            // full scale but not stay there.
            clipped += (s == 32767 || s == -32768) ? 1 : 0;
        }
        EXPECT_GT(peak, 6000);
        EXPECT_LT(clipped, 10);
        EXPECT_LT(std::abs(static_cast<int>(e.samples.back())), 300);  // no click at the end
    }
}

// Makes the same sounds twice in one process, so random values or state carried from one call to
// the next would show as a difference.
TEST(SoundSynth, EffectsAreTheSameOnEveryRun) {
    const std::vector<tools::SynthEffect> a = tools::SynthesizeEffects(), b = tools::SynthesizeEffects();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].samples, b[i].samples) << a[i].path;
    EXPECT_EQ(tools::WriteXm(tools::ComposeSong()), tools::WriteXm(tools::ComposeSong()));
}

TEST(SoundSynth, TheSongLoadsInLibxmpAndLoops) {
    const tools::XmModule source = tools::ComposeSong();
    const std::vector<uint8_t> image = tools::WriteXm(source);
    xmp_context context = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(context, image.data(), static_cast<long>(image.size())), 0);
    xmp_module_info info{};
    xmp_get_module_info(context, &info);
    EXPECT_EQ(info.mod->ins, 4);
    EXPECT_EQ(info.mod->chn, 4);
    EXPECT_EQ(info.mod->len, 4);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(info.mod->xxp[p]->rows, 32);
    // A lower bound, so patterns beyond the three checked above are allowed.
    EXPECT_GE(info.mod->pat, 3);

    // Play it through once: sound all along, a loop back to the first order after 10 to 30 s.
    ASSERT_EQ(xmp_start_player(context, 22050, XMP_FORMAT_MONO), 0);
    xmp_frame_info frame{};
    double energy = 0;
    long count = 0;
    // Each frame is one tick of the player. The limit ends the test for a song that never loops:
    // at 125 BPM a tick lasts 20 ms, so 3000 of them make 60 s.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(xmp_play_frame(context), 0);
        xmp_get_frame_info(context, &frame);
        if (frame.loop_count > 0) break;
        const int16_t *pcm = static_cast<const int16_t *>(frame.buffer);
        // buffer_size counts bytes and a mono sample takes two, hence the half. The frame that
        // reports the loop is left out of the sum, because the break comes first.
        for (int k = 0; k < frame.buffer_size / 2; ++k, ++count) energy += static_cast<double>(pcm[k]) * pcm[k];
    }
    // Tells a real loop from a run that used up the frame limit, where the count would still be 0.
    EXPECT_EQ(frame.loop_count, 1);
    EXPECT_EQ(frame.pos, 0);
    EXPECT_GT(frame.total_time, 10000);
    EXPECT_LT(frame.total_time, 30000);
    // The root mean square over the whole run, on a scale that ends at 32767. A song that is
    // silent for much of its length falls below it.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(count)), 1000.0);
    // The player has to end before the module is released, and the module before its context is
    // freed.
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
}

TEST(SoundSynth, EverySoundLoadsInTheGamesKit) {
    std::unique_ptr<platform::SoundKit> kit = platform::CreateSoundKit();
    ASSERT_TRUE(kit->Init(22050, 48));
    // Each sample is freed before the next is loaded, so the kit holds one at a time.
    for (const tools::SynthEffect &e : tools::SynthesizeEffects()) {
        const std::vector<uint8_t> wav = tools::WriteWav(e.samples, tools::EFFECT_RATE);
        platform::SoundSample *sample = kit->LoadSample(wav.data(), wav.size());
        EXPECT_NE(sample, nullptr) << e.path;
        kit->FreeSample(sample);
    }
    const std::vector<uint8_t> song = tools::WriteXm(tools::ComposeSong());
    platform::SoundSong *loaded = kit->LoadSong(song.data(), song.size());
    EXPECT_NE(loaded, nullptr);
    kit->FreeSong(loaded);
}

}  // namespace

namespace {

// The built program folder's archive carries the sounds, and the sound manager finds them
// there through the engine's file manager, by the names the game uses.
TEST(SoundSynth, TheProgramFolderCarriesTheSoundsForTheManager) {
    // The program folder is shared by the whole process, so it is kept here and restored at the
    // end for the tests that follow.
    const std::string original = platform::ProgramFolder();
    platform::SetProgramFolder(MORVANE_PROGRAM_DIR);
    // Set before the sound manager is made, which gets no loader of its own here and reads through
    // this file manager.
    engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
    {
        engine::SoundManager sound(platform::CreateSoundKit());
        sound.Setup(2, 256, 256);
        for (const tools::SynthEffect &e : tools::SynthesizeEffects()) {
            std::u16string name = engine::NarrowToWide(e.path);
            // The synthesiser's paths use '/', while the game asks with '\\', so the lookup is
            // tried in the game's form.
            for (char16_t &c : name) c = c == u'/' ? u'\\' : c;
            EXPECT_NE(sound.GetSample(name).sample, nullptr) << e.path;
        }
        // Mixed case on purpose: the effect is made as menuselect.wav, so the lookup must ignore
        // case. A result of -1 means that nothing is playing.
        EXPECT_NE(sound.PlaySfx(u"sounds\\menus\\MenuSelect.wav", 70), -1);
        for (const char16_t *song : {u"music\\m2title.xm", u"music/title.xm"}) {
            sound.PlayMusic(song, 256);
            EXPECT_TRUE(sound.HasSong());
        }
    }
    // Cleared only after the block above has destroyed the sound manager that reads through it.
    engine::SetEngineFileManager(nullptr);
    platform::SetProgramFolder(original);
}

}  // namespace
