// The whole program headless through the game runner over the shipped data set, with fixed
// seeds: a new pilot made on the pilot page, the first e-mail read, the first ship launched
// from the hangar into mission 1, and the autopilot flying at the mission's first checkpoint.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/battle/battlescreen.h"
#include "game/scene.h"
#include "objects/player.h"
#include "lib/autopilot.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "lib/pngfile.h"
#include "programhooks.h"
#include "support/filefixture.h"

namespace {

namespace fs = std::filesystem;

// Main menu -> Profile; the empty second slot; "ACE" on the on-screen keyboard (from Q: down
// A; down Z, right X, right C; up D, up E); easy; back to the main menu and up to Campaign;
// the first e-mail opened; the hangar; launch.
constexpr const char *MENU_WALK =
    "7000 press down\n7100 press down\n7200 press return\n"
    "9100 press down\n9200 press app4\n"
    "9400 press down\n9460 press return\n9520 press down\n9580 press right\n9640 press right\n"
    "9700 press return\n9760 press up\n9820 press up\n9880 press return\n"
    "10000 press app4\n10200 press app4\n"
    "10800 press left\n"
    "12600 press up\n12700 press up\n12800 press return\n"
    "14500 shot hq.png\n"
    "14600 press return\n"
    "15300 shot email.png\n"
    "15400 press right\n"
    "17300 shot hangar.png\n"
    "17400 press right\n";

class CampaignStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
        folder.Write("gamesettings.ini", "[SETTINGS]\nFirstRun=0\n");
    }
    tools::GameRunResult Run(const std::string &input, tools::GameRunOptions options = {}) {
        tools::InputScript script;
        std::string error;
        EXPECT_TRUE(tools::ParseInputScript(input, script, error)) << error;
        options.programFolder = folder.Root().string();
        options.outFolder = folder.Root().string();
        return tools::RunGame(ProgramGameHooks(), script, options);
    }
    tools::RgbPicture Shot(const std::string &name) {
        tools::RgbPicture picture;
        EXPECT_TRUE(tools::ReadPng((folder.Root() / name).string(), picture)) << name;
        return picture;
    }
    std::string Saved() {
        std::ifstream in(folder.Root() / "gamesettings.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static int Differing(const tools::RgbPicture &a, const tools::RgbPicture &b) {
        int n = 0;
        for (int y = 0; y < 640; y += 4)
            for (int x = 0; x < 480; x += 4) n += a.At(x, y) != b.At(x, y);
        return n;
    }
    testing_files::ProgramFolderScope folder;
};

TEST_F(CampaignStartTest, NewPilotEmailHangarAndTheFirstCheckpointFlownByTheAutopilot) {
    tools::Autopilot pilot({{tools::AutopilotGoal::FLY_THROUGH, "CP", 0, 0, 0, 0}});
    double startDistance = -1, closest = 1e9;
    bool gone = false, autoFireOff = false;
    int64_t frames = 0;
    tools::GameRunOptions options;
    options.watch = [&](uint32_t ms, std::vector<tools::InputEvent> &post) {
        const frontend::BattleScreen *battle = frontend::TheBattleScreen();
        if (ms < 18000 || !battle || !battle->World) return;
        const world::KXScene &scene = *battle->World;
        frames = battle->FramesPlayed;
        const world::KXObject *ship = scene.player.Get();
        const world::KXObject *cp1 = scene.FindObjectByName("CP1");
        if (ship && cp1 && !cp1->exploding) {
            const double dx = (cp1->position.x - ship->position.x) / 65536.0,
                         dy = (cp1->position.y - ship->position.y) / 65536.0,
                         dz = (cp1->position.z - ship->position.z) / 65536.0;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (startDistance < 0) startDistance = d;
            closest = std::min(closest, d);
        } else if (startDistance >= 0) {
            gone = true;
        }
        const frontend::StylusZoneRect &zone = battle->StylusZone[frontend::ZONE_AUTOFIRE - 1];
        pilot.SetAutoFireSwitch((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
        if (!gone) pilot.Step(&scene, ms, post);
        autoFireOff = autoFireOff || (ship && ms > 20000 && !dynamic_cast<const world::KXPlayer &>(*ship).autoFire);
    };
    const tools::GameRunResult result =
        Run(std::string(MENU_WALK) + "19500 shot battle.png\n45000 quit\n", options);
    ASSERT_TRUE(result.ok) << result.error;

    // The new pilot is saved as the active one when the pilot page is left.
    const std::string saved = Saved();
    EXPECT_NE(saved.find("ActPilot=1\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Pilot=\"ACE\",0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"), std::string::npos) << saved;
    // Each step shows another page; the battle has its cockpit.
    const tools::RgbPicture hq = Shot("hq.png"), email = Shot("email.png"), hangar = Shot("hangar.png"),
                            battle = Shot("battle.png");
    EXPECT_GT(Differing(hq, email), 2000) << "the e-mail opened";
    EXPECT_GT(Differing(email, hangar), 5000);
    EXPECT_GT(Differing(hangar, battle), 5000);
    EXPECT_NE(battle.At(240, 600), 0u) << "the cockpit";

    // The autopilot switches the auto-fire off (the gun would shoot the checkpoint down),
    // turns and accelerates toward the first checkpoint from the arrival point and flies into it.
    EXPECT_TRUE(autoFireOff);
    EXPECT_GT(frames, 500);
    EXPECT_GT(startDistance, 150.0);
    EXPECT_LT(closest, 10.0);
    EXPECT_FALSE(pilot.Recorded().empty());
}

}  // namespace
