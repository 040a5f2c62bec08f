// The whole program headless through the game runner over the sample data set: the splashes
// lead to the main menu; two down presses move the selection bar to "Profile"; the credits
// fade in and return to the main menu; quitting from the main menu saves the settings and
// ends the program with exit code 0. Transitions are seen moving: shots a few ticks apart
// differ.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/gamerunfixture.h"

namespace {

namespace fs = std::filesystem;

class MenuRunTest : public testsupport::GameRunTest {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
        // A player who has been here before: no controls page first. SaveSettings never
        // writes the marker key.
        folder.Write("gamesettings.ini", "[SETTINGS]\nFirstRun=0\nSeeded=1\n");
    }
    static int Blue(const tools::RgbPicture &p, int x, int y) { return Pixel(p, x, y) & 0xFF; }
    // Pixels that differ between two shots in rows [y0, y1).
    static int Differing(const tools::RgbPicture &a, const tools::RgbPicture &b, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < a.width; ++x) n += Pixel(a, x, y) != Pixel(b, x, y);
        return n;
    }
};

// The rows of the selection bar's middle on "Campaign" and on "Profile" (layout: first entry
// at 170, 44 apart, the bar 3 above its entry and 28 high).
constexpr int CAMPAIGN_ROW = 170 - 3 + 14, PROFILE_ROW = 170 + 88 - 3 + 14;

TEST_F(MenuRunTest, SplashesThenMainMenuProfileAndCreditsThereAndBack) {
    const tools::GameRunResult result = Run(
        "3000 shot splash.png\n"
        "6150 shot typing_a.png\n"
        "6250 shot typing_b.png\n"
        "6350 shot opening_a.png\n"
        "6450 shot opening_b.png\n"
        "7000 shot main.png\n"
        "7100 press down\n"
        "7200 press down\n"
        "8000 shot profile.png\n"
        "8100 press down\n8150 press down\n8200 press down\n"
        "8400 press return\n"
        "8560 shot closing_a.png\n"
        "8640 shot closing_b.png\n"
        "9100 shot credits_early.png\n"
        "10000 shot credits.png\n"
        "10100 press left\n"
        "11500 shot back.png\n");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.shots.size(), 12u);
    const tools::RgbPicture splash = Shot("splash.png"), main = Shot("main.png"), profile = Shot("profile.png");
    ASSERT_EQ(main.width, 480);
    ASSERT_EQ(main.height, 640);
    EXPECT_GT(Differing(splash, main, 0, 600), 100000) << "the splash is not the menu";
    EXPECT_GT(Differing(Shot("typing_a.png"), Shot("typing_b.png"), 150, 450), 300) << "the entries type out";
    EXPECT_GT(Differing(Shot("opening_a.png"), Shot("opening_b.png"), 600, 640), 2000) << "the bar is seen rising";
    EXPECT_GT(Differing(Shot("closing_a.png"), Shot("closing_b.png"), 0, 640), 500) << "the bar and wipe move";

    // The selection bar sits on Campaign, then on Profile.
    EXPECT_GT(Blue(main, 60, CAMPAIGN_ROW), Blue(main, 60, PROFILE_ROW) + 20);
    EXPECT_GT(Blue(profile, 60, PROFILE_ROW), Blue(profile, 60, CAMPAIGN_ROW) + 20);

    const tools::RgbPicture early = Shot("credits_early.png"), credits = Shot("credits.png"), back = Shot("back.png");
    EXPECT_GT(Differing(early, credits, 130, 480), 2000) << "the credits fade in";
    EXPECT_GT(Differing(main, credits, 0, 100), 800) << "the credits' own title";
    EXPECT_LT(Differing(main, back, 0, 100), 480 * 8) << "the main menu's title again (the scan line aside)";
}

TEST_F(MenuRunTest, QuitFromTheMainMenuSavesTheSettingsAndExitsWithZero) {
    const tools::GameRunResult result = Run(
        "7000 press app1\n"
        "7700 shot exit_splash.png\n"
        "30000 shot never.png\n");
    EXPECT_TRUE(result.closedItself) << result.error;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.shots.size(), 1u);
    // About 0.6 s of closing bar, 2 s of exit splash and an empty frame after the press.
    EXPECT_GT(result.endMs, 9000u);
    EXPECT_LT(result.endMs, 10500u);
    std::ifstream in(folder.Root() / "gamesettings.ini");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[SETTINGS]"), std::string::npos);
    EXPECT_EQ(text.str().find("Seeded"), std::string::npos) << "written again by the quit";
}

}  // namespace
