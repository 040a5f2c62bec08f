// The hangar in the whole program through the game runner, headless on the virtual clock:
// main menu -> Campaign -> the e-mail page -> Next -> the hangar (the ship turning in its
// preview, the flight to another ship) -> Launch -> the battle; the pause page's Abort back
// to the e-mail page, into the hangar again and into a second battle, all in one run. And a
// mission that its script wins at once: its results page's Continue leads back to the
// e-mails and the hangar of the next mission.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hangartestdata.h"
#include "lib/missioncompiler.h"
#include "support/gamerunfixture.h"

namespace {

namespace fs = std::filesystem;

class HangarRunTest : public testsupport::GameRunTest {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
        folder.Write("gamesettings.ini", "[SETTINGS]\nFirstRun=0\n");
        hangar_data::WriteHangarFiles([this](const std::string &name, const std::string &text) { folder.Write(name, text); });
    }

    // Pixels that differ between two shots in the rectangle [x0, x1) x [y0, y1).
    static int Differing(const tools::RgbPicture &a, const tools::RgbPicture &b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Pixel(a, x, y) != Pixel(b, x, y);
        return n;
    }

    // The first mission with a script that wins it 40 frames after the start.
    void WinTheFirstMissionAtOnce() {
        const tools::CompiledMissionScript script = tools::CompileMissionScript(
            "void Init() {\n    RegisterTimeEvent(40, \"Won\");\n}\n"
            "int Won() {\n    return 1;\n}\n"
            "int Done_GetStatus(int died) {\n    return died;\n}\n",
            "missions\\hangartest\\won.nbc");
        ASSERT_TRUE(script.ok) << script.error;
        folder.Write("missions/hangartest/won.nbc", std::string(script.bytes.begin(), script.bytes.end()));
        folder.Write(hangar_data::FOUR_SHIPS_FILE, hangar_data::FourShipsText() +
                                                       "[$$Settings]\nScript = \"missions\\\\hangartest\\\\won.nbc\"\n");
    }
};

TEST_F(HangarRunTest, IntoTheHangarOutToBattleBackAndOutAgain) {
    const tools::GameRunResult result = Run(
        "6600 press return\n"   // Campaign: the e-mail page
        "8100 press right\n"    // Next: the hangar
        "10000 shot turn_a.png\n"
        "10200 shot turn_b.png\n"
        "10300 press down\n"    // the flight to the Owl (the Falcon is locked)
        "10400 shot away.png\n"
        "11000 shot owl.png\n"
        "11100 press right\n"   // launch
        "13000 shot battle.png\n"
        "13100 tap 420 20\n"    // the pause zone
        "13700 press down\n13800 press down\n13900 press return\n"  // Abort the mission
        "15500 shot hq.png\n"
        "15600 press right\n"
        "17500 shot again.png\n"
        "17600 press return\n"  // launch once more
        "19500 shot battle2.png\n");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.shots.size(), 8u);
    const tools::RgbPicture turnA = Shot("turn_a.png"), turnB = Shot("turn_b.png"), away = Shot("away.png"),
                            owl = Shot("owl.png"), battle = Shot("battle.png"), hq = Shot("hq.png"),
                            again = Shot("again.png"), battle2 = Shot("battle2.png");
    // The preview turns in the 3D area (below the title strip) while the panels stand still.
    EXPECT_GT(Differing(turnA, turnB, 0, 42, 480, 298), 1500) << "the ship turns";
    EXPECT_LT(Differing(turnA, turnB, 250, 420, 480, 600), 40) << "the bays stand still";
    // Flying away the ship shrinks toward the centre: the bay's back wall shows again.
    EXPECT_GT(Differing(turnB, away, 0, 42, 480, 298), 3000);
    // The Owl's panels: other stats and other bays.
    EXPECT_GT(Differing(turnB, owl, 100, 430, 240, 540), 200) << "the sliders";
    EXPECT_GT(Differing(turnB, owl, 250, 420, 480, 600), 300) << "the bays";
    // The battle is a different picture from top to bottom; so is the e-mail page after it.
    EXPECT_GT(Differing(owl, battle, 0, 0, 480, 300), 100000);
    EXPECT_GT(Differing(battle, hq, 0, 0, 480, 600), 100000);
    // Back in the hangar the first ship is shown again, with its panels as at the start.
    EXPECT_GT(Differing(hq, again, 0, 0, 480, 600), 50000);
    EXPECT_LT(Differing(turnA, again, 250, 420, 480, 600), 40) << "the Merlin's bays again";
    EXPECT_GT(Differing(again, battle2, 0, 0, 480, 300), 100000) << "and into battle once more";
}

TEST_F(HangarRunTest, TheResultsPagesContinueLeadsToTheNextMissionsHangar) {
    WinTheFirstMissionAtOnce();
    const tools::GameRunResult result = Run(
        "6600 press return\n"
        "8000 press return\n"   // open the e-mail
        "8600 shot email.png\n"
        "8700 press right\n"    // the hangar
        "10500 shot first.png\n"
        "10600 press right\n"   // launch; the script wins the mission 40 frames in
        "15000 shot results.png\n"
        "15100 press return\n"  // Continue
        "17000 shot hq.png\n"
        "17100 press right\n"
        "19000 shot second.png\n"
        "19100 press return\n"
        "21000 shot battle.png\n");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.shots.size(), 6u);
    const tools::RgbPicture email = Shot("email.png"), first = Shot("first.png"), results = Shot("results.png"),
                            hq = Shot("hq.png"), second = Shot("second.png"), battle = Shot("battle.png");
    EXPECT_GT(Differing(email, first, 0, 0, 480, 600), 100000) << "from the e-mails to the hangar";
    EXPECT_GT(Differing(first, results, 0, 0, 480, 600), 100000) << "the results page";
    EXPECT_GT(Differing(results, hq, 0, 0, 480, 600), 100000) << "back at the e-mails";
    // The next mission offers two ships: the two lower rows of the list are empty now, and
    // the Merlin flies with other bays.
    EXPECT_GT(Differing(first, second, 40, 360, 470, 416), 500) << "fewer rows";
    EXPECT_GT(Differing(first, second, 250, 420, 480, 600), 300) << "other bays";
    EXPECT_GT(Differing(second, battle, 0, 0, 480, 300), 100000) << "and into battle again";
}

}  // namespace
