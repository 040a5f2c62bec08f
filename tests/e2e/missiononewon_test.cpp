// Mission 1 won in the whole program: the committed recording (tests/fixtures/e2e/m1_win.txt,
// made by tools/recordflight) replayed through the game runner with fixed seeds walks the
// menus, flies the four drills and reaches the success page of the mission's group; the
// pilot's next mission becomes mission 2 and the settings file is saved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/textutil.h"
#include "engine/ui/menudef.h"
#include "frontend/battle/battlescreen.h"
#include "frontend/battle/resultspage.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "lib/pngfile.h"
#include "programhooks.h"
#include "support/filefixture.h"

namespace {

namespace fs = std::filesystem;

TEST(MissionOneRun, TheRecordedFlightWinsMissionOneAndBooksIt) {
    std::ifstream in(std::string(MORVANE_FIXTURES_DIR) + "/e2e/m1_win.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string recording((std::istreambuf_iterator<char>(in)), {});
    tools::InputScript script;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript(recording, script, error)) << error;
    tools::InputEvent shot;
    shot.kind = tools::InputEvent::SHOT;
    shot.atMs = script.EndMs() - 100;
    shot.file = "results.png";
    script.events.insert(script.events.end() - 1, shot);

    testing_files::ProgramFolderScope folder;
    fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
    folder.Write("gamesettings.ini", "[SETTINGS]\nFirstRun=0\n");
    std::string page;
    std::map<std::string, std::string> labels;
    tools::GameRunOptions options;
    options.programFolder = folder.Root().string();
    options.outFolder = folder.Root().string();
    options.watchPeriodMs = 50;
    options.watch = [&](uint32_t, std::vector<tools::InputEvent> &) {
        const frontend::BattleScreen *battle = frontend::TheBattleScreen();
        if (!battle || !battle->ResultsShown || !page.empty()) return;
        const engine::MenuDef *results = battle->ResultsPage.get();
        if (!results || !results->CurrentPage()) return;
        page = engine::WideToNarrow(results->CurrentPage()->name);
        for (const char *name : {"SHIPS", "LASERHIT", "MISSILEHIT", "TIME", "REPLAYED", "SCORE"})
            if (const engine::MenuControl *c = results->FindControl(engine::NarrowToWide(frontend::ResultLabelName(name, 4))))
                labels[name] = engine::WideToNarrow(c->text);
    };
    const tools::GameRunResult result = tools::RunGame(ProgramGameHooks(), script, options);
    ASSERT_TRUE(result.ok) << result.error;

    // Mission 1 is in the second group: its success page is "GOOD2", with the flight's
    // numbers: 5 checkpoints at 50, 3 rocks at 100 and the drone at 250; the lasers' hits
    // on the rocks and the drone out of every bolt fired.
    EXPECT_EQ(page, "GOOD2");
    EXPECT_EQ(labels["SCORE"], "800");
    EXPECT_EQ(labels["TIME"], "00:04:02");
    EXPECT_EQ(labels["LASERHIT"], "6/916  0%");
    EXPECT_EQ(labels["MISSILEHIT"], "0/0  0%");
    EXPECT_EQ(labels["REPLAYED"], "0");
    // The page is drawn: its panel over the battle.
    tools::RgbPicture results;
    ASSERT_TRUE(tools::ReadPng((folder.Root() / "results.png").string(), results));
    EXPECT_NE(results.At(41, 300), 0u);
    // Booked and saved: ACE's next campaign mission is 2 (index 1), one played and one
    // completed, 242 seconds flown, the bolts and hits counted, the score kept.
    std::ifstream saved(folder.Root() / "gamesettings.ini", std::ios::binary);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("ActPilot=1\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Pilot=\"ACE\",1,0,1,1,0,0,242,916,0,6,0,0,0,800\n"), std::string::npos) << text.str();
}

}  // namespace
