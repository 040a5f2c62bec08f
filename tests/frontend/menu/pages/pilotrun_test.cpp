// The pilot page in the whole program through the game runner: from the main menu to the
// pilot page, a new pilot "ACE" typed with the on-screen keyboard's arrow moves (one letter
// too many deleted with '<'), hard chosen, the page left: the settings file then holds ACE as
// the active pilot.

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

int Differing(const tools::RgbPicture &a, const tools::RgbPicture &b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
        }
    return n;
}

TEST(PilotRun, NewPilotTypedWithTheKeyboardIsSavedAsTheActiveOne) {
    testing_files::ProgramFolderScope folder;
    fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
    folder.Write("gamesettings.ini", "[SETTINGS]\nFirstRun=0\nActPilot=0\n[PILOTS]\nPilot=\"MAX\",4,0,3,3,0,0,100,0,0,0,0,0,0,0\n");
    // Main menu: Profile is two rows down. On the pilot page: the empty slot below MAX, then
    // the editor from Q: down A; down Z, right X, right C; up D, up E; left W (one too many);
    // up X and six times right to '<'.
    std::string script =
        "7000 press down\n7100 press down\n7200 press return\n"
        "9000 shot slots.png\n"
        "9100 press down\n9200 press app4\n";
    int t = 9400;
    for (const char *key : {"down", "return", "down", "right", "right", "return", "up", "up", "return", "left", "return",
                            "up", "right", "right", "right", "right", "right", "right", "return"}) {
        script += std::to_string(t) + " press " + key + "\n";
        t += 60;
    }
    script += std::to_string(t) + " shot editor.png\n";
    script += std::to_string(t + 100) + " press app4\n" + std::to_string(t + 200) + " press down\n" +
              std::to_string(t + 300) + " press down\n" + std::to_string(t + 400) + " press app4\n" +
              std::to_string(t + 1000) + " shot created.png\n" + std::to_string(t + 1100) + " press left\n" +
              std::to_string(t + 3000) + " quit\n";
    tools::InputScript input;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript(script, input, error)) << error;
    tools::GameRunOptions options;
    options.programFolder = folder.Root().string();
    options.outFolder = folder.Root().string();
    const tools::GameRunResult result = tools::RunGame(ProgramGameHooks(), input, options);
    ASSERT_TRUE(result.ok) << result.error;

    std::ifstream in(folder.Root() / "gamesettings.ini");
    std::stringstream text;
    text << in.rdbuf();
    const std::string saved = text.str();
    EXPECT_NE(saved.find("ActPilot=1\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Pilot=\"MAX\",4,0,3,3,0,0,100,"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Pilot=\"ACE\",0,2,0,0,0,0,0,0,0,0,0,0,0,0\n"), std::string::npos) << saved;

    tools::RgbPicture slots, editor, created;
    ASSERT_TRUE(tools::ReadPng((folder.Root() / "slots.png").string(), slots));
    ASSERT_TRUE(tools::ReadPng((folder.Root() / "editor.png").string(), editor));
    ASSERT_TRUE(tools::ReadPng((folder.Root() / "created.png").string(), created));
    EXPECT_GT(Differing(slots, editor, 20, 290, 460, 496), 40000) << "the keyboard covers the statistics";
    EXPECT_LT(Differing(slots, created, 20, 110, 460, 280), 40000);
    EXPECT_GT(Differing(slots, created, 20, 165, 460, 200), 100) << "the second slot shows ACE";
}

}  // namespace
