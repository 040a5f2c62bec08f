// The whole program through the game runner, headless on the virtual clock: main menu ->
// Campaign -> e-mail page -> hangar -> launch -> the battle, which its script ends by a timer
// -> the results page -> Continue -> the menus -> the hangar -> the next campaign mission.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "battlefixture.h"
#include "support/gamerunfixture.h"

namespace {

using namespace battle_testing;

class BattleRunTest : public testsupport::GameRunTest {
protected:
    void SetUp() override {
        MakeProgramFolder(folder.Root());
        folder.Write(SETTINGS_FILE, "[SETTINGS]\nFirstRun=0\n");
    }
};

TEST_F(BattleRunTest, HangarBattleResultsMenusAndTheNextMission) {
    WriteBattleScript(folder.Root(), "void Init() {\n    LoadBackground(\"Nebula\");\n    RegisterTimeEvent(120, \"End\");\n}\n"
                                     "int End() {\n    return 1;\n}\n"
                                     "int Done_GetStatus(int died) {\n    return died;\n}\n");
    const tools::GameRunResult result = Run(
        "6600 press return\n"  // Campaign: the e-mail page
        "8100 press right\n"   // Next: the hangar
        "11100 press right\n"  // launch
        "13000 shot battle.png\n"
        "17000 shot results.png\n"
        "17100 press return\n"  // Continue
        "19000 shot menus.png\n"
        "19100 press right\n"
        "21000 shot hangar2.png\n"
        "21100 press right\n"
        "23000 shot battle2.png\n");
    ASSERT_TRUE(result.ok) << result.error;
    const tools::RgbPicture battle = Shot("battle.png"), results = Shot("results.png"), menus = Shot("menus.png"),
                            hangar = Shot("hangar2.png"), battle2 = Shot("battle2.png");
    // Both battles: stars in the 3D view above the cockpit.
    for (const tools::RgbPicture *b : {&battle, &battle2}) {
        int stars = 0;
        for (int y = 40; y < 360; ++y)
            for (int x = 0; x < 480; ++x) {
                const uint32_t c = b->At(x, y);
                stars += (c >> 16) > 0x80 && ((c >> 8) & 0xFF) > 0x80 && (c & 0xFF) > 0x80;
            }
        EXPECT_GT(stars, 3);
        EXPECT_NE(b->At(240, 600), 0u) << "the cockpit";
    }
    // The results page: its panel's edge and the yellow heading of a success.
    EXPECT_EQ(battle.At(41, 300) & 0xF0F0F0, 0u);
    EXPECT_NE(results.At(41, 300), 0u);
    int yellow = 0;
    for (int y = 125; y < 150; ++y)
        for (int x = 150; x < 330; ++x) {
            const uint32_t c = results.At(x, y);
            yellow += (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) < 0x80;
        }
    EXPECT_GT(yellow, 40);
    // Each step shows another picture.
    auto differing = [](const tools::RgbPicture &a, const tools::RgbPicture &b) {
        int n = 0;
        for (int y = 0; y < 640; y += 4)
            for (int x = 0; x < 480; x += 4) n += a.At(x, y) != b.At(x, y);
        return n;
    };
    EXPECT_GT(differing(results, menus), 5000);
    EXPECT_GT(differing(menus, hangar), 5000);
    EXPECT_GT(differing(hangar, battle2), 5000);
    // The success was booked and saved: campaign mission 1 next, one played, one completed.
    std::ifstream in(folder.Root() / SETTINGS_FILE);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Pilot=\"PLAYER1\",1,0,1,1,"), std::string::npos) << text.str();
}

}  // namespace
