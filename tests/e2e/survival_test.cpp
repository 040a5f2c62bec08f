// Survival in the whole program, headless through the game runner over the shipped data set
// with fixed seeds: from the main menu through Free Game and the hangar into the arena, where
// the first wave of raiders drops in around the pilot. The same seeds give the same wave.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/app/gameapp.h"
#include "frontend/app/pilotrecord.h"
#include "frontend/battle/battlescreen.h"
#include "game/scene.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "programhooks.h"
#include "support/filefixture.h"

namespace {

namespace fs = std::filesystem;

struct Raider {
    std::string name;
    double distance;
    bool operator==(const Raider &) const = default;
};

struct SurvivalStart {
    int survival = -1, lives = -1;
    std::vector<Raider> wave;  // the first wave as it arrived
};

SurvivalStart FlyIntoSurvival() {
    testing_files::ProgramFolderScope folder;
    fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
    folder.Write("gamesettings.ini", "[SETTINGS]\nFirstRun=0\n");
    // Main menu -> Free Game -> Survival (below Replay) -> the hangar -> launch.
    tools::InputScript script;
    std::string error;
    EXPECT_TRUE(tools::ParseInputScript("7000 press down\n7200 press return\n9000 press down\n9100 press return\n"
                                        "11100 press right\n40000 quit\n",
                                        script, error))
        << error;
    SurvivalStart seen;
    tools::GameRunOptions options;
    options.programFolder = folder.Root().string();
    options.outFolder = folder.Root().string();
    options.watch = [&](uint32_t, std::vector<tools::InputEvent> &) {
        const frontend::BattleScreen *battle = frontend::TheBattleScreen();
        const frontend::GameApp *app = frontend::TheGameApp();
        const frontend::PilotRecord *pilot = app ? app->ActivePilot() : nullptr;
        if (!battle || !battle->World || !pilot || !seen.wave.empty()) return;
        seen.survival = battle->Survival;
        seen.lives = pilot->Lives;
        const world::KXObject *ship = battle->World->player.Get();
        for (const world::KXObject *o : battle->World->Objects())
            if (ship && o->Name.rfind("W1R", 0) == 0) {
                const double dx = (o->position.x - ship->position.x) / 65536.0,
                             dz = (o->position.z - ship->position.z) / 65536.0;
                seen.wave.push_back({o->Name, std::sqrt(dx * dx + dz * dz)});
            }
    };
    const tools::GameRunResult result = tools::RunGame(ProgramGameHooks(), script, options);
    EXPECT_TRUE(result.ok) << result.error;
    return seen;
}

TEST(SurvivalRun, TheFirstWaveDropsInAroundThePilotTheSameWayEachRun) {
    const SurvivalStart first = FlyIntoSurvival();
    EXPECT_EQ(first.survival, 1);
    EXPECT_EQ(first.lives, 3);
    // Wave 1 is two raiders, 220 to 320 units out (sideways; the height varies).
    ASSERT_EQ(first.wave.size(), 2u);
    for (const Raider &r : first.wave) {
        EXPECT_GE(r.distance, 200.0) << r.name;
        EXPECT_LE(r.distance, 340.0) << r.name;
    }
    const SurvivalStart second = FlyIntoSurvival();
    EXPECT_EQ(second.wave, first.wave);
}

}  // namespace
