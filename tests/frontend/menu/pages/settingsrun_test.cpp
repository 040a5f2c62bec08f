// The settings and controls pages in the whole program, headless through the game runner
// over the sample data set: keys and taps change the settings, which reach the settings file
// when the page is left with a back key but not with Next; a first start lands on the
// controls page, where a binding lights its key and is saved with the settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "lib/pngfile.h"
#include "programhooks.h"
#include "support/filefixture.h"

namespace {

namespace fs = std::filesystem;

class SettingsRunTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip"); }

    // The settings file the run starts from; "Seeded" is a key no save writes.
    void Seed(int firstRun) {
        folder.Write("gamesettings.ini", "[SETTINGS]\nSeeded=1\nFirstRun=" + std::to_string(firstRun) +
                                             "\nMusicVolume=1\nSoundVolume=2\nSoundQuality=1\nDitherTextures=0\n");
    }
    tools::GameRunResult Run(const std::string &input) {
        tools::InputScript script;
        std::string error;
        EXPECT_TRUE(tools::ParseInputScript(input, script, error)) << error;
        tools::GameRunOptions options;
        options.programFolder = folder.Root().string();
        options.outFolder = folder.Root().string();
        return tools::RunGame(ProgramGameHooks(), script, options);
    }
    std::string SettingsFile() const {
        std::ifstream in(folder.Root() / "gamesettings.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool Has(const std::string &text, const std::string &line) { return text.find(line + "\n") != std::string::npos; }

    testing_files::ProgramFolderScope folder;
};

// From the main menu to the settings page, then: enter on the music row (1 -> 2), the right
// end of the quality slider (4) and the dither box (on).
constexpr const char *CHANGE_SETTINGS =
    "7100 press down\n7200 press down\n7300 press down\n7400 press return\n"
    "9000 press return\n"
    "9100 tap 439 232\n"
    "9200 tap 70 488\n"
    "9500 shot settings.png\n";

TEST_F(SettingsRunTest, ChangedSettingsAreSavedByTheBackKeyButNotByNext) {
    struct Case {
        const char *leave;
        bool saved;
    };
    for (const Case c : {Case{"9600 press right\n10800 shot next.png\n", false}, Case{"9600 press left\n10800 shot back.png\n", true}}) {
        Seed(0);
        const tools::GameRunResult result = Run(std::string(CHANGE_SETTINGS) + c.leave);
        ASSERT_TRUE(result.ok) << result.error;
        const std::string text = SettingsFile();
        EXPECT_EQ(Has(text, "Seeded=1"), !c.saved) << text;
        if (c.saved) {
            EXPECT_TRUE(Has(text, "MusicVolume=2")) << text;
            EXPECT_TRUE(Has(text, "SoundVolume=2")) << text;
            EXPECT_TRUE(Has(text, "SoundQuality=4")) << text;
            EXPECT_TRUE(Has(text, "DitherTextures=1")) << text;
        }
    }
}

TEST_F(SettingsRunTest, AFirstStartBindsOnTheControlsPageAndTheBindingIsSaved) {
    Seed(1);
    const tools::GameRunResult result = Run(
        "6800 shot first.png\n"
        "7000 press down\n7050 press down\n7100 press down\n7150 press down\n"
        "7200 press down\n7250 press down\n7300 press down\n"
        "7400 press return\n"
        "7600 press 3\n"
        "8000 shot bound.png\n"
        "8200 press left\n"
        "9600 press left\n"
        "11000 shot main.png\n");
    ASSERT_TRUE(result.ok) << result.error;
    tools::RgbPicture first, bound;
    ASSERT_TRUE(tools::ReadPng((folder.Root() / "first.png").string(), first));
    ASSERT_TRUE(tools::ReadPng((folder.Root() / "bound.png").string(), bound));
    // The third application key's cap, above its number (layout: device at 60, 444; the key at 261, 66).
    auto red = [](const tools::RgbPicture &p, int x, int y) { return p.rgb[(static_cast<size_t>(y) * p.width + x) * 3]; };
    EXPECT_LT(red(first, 335, 513), 120) << "unlit at first";
    EXPECT_GT(red(bound, 335, 513), 180) << "lit once Fire is bound to the third";
    const std::string text = SettingsFile();
    EXPECT_TRUE(Has(text, "FirstRun=0")) << text;
    EXPECT_TRUE(Has(text, "Key7=195")) << text;
    EXPECT_TRUE(Has(text, "KeyIsNormal7=10")) << text;
    EXPECT_TRUE(Has(text, "KeyIsNormal4=-1")) << "acceleration lost its key";
    EXPECT_TRUE(Has(text, "g_BattleKeyTable8=0")) << "the old key fires no more";
    EXPECT_TRUE(Has(text, "g_BattleKeyTable10=256")) << text;
}

}  // namespace
