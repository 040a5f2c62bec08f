// The whole game flying the first sample mission with the data set's player ship and cockpit:
// a script puts a fighter and an asteroid ahead, talks on the radio and writes a ticker line;
// the screenshot shows the cockpit, the gauges, the crosshair, the radar markers and the
// speaker's face at their places.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/textutil.h"
#include "frontend/app/gameapp.h"
#include "frontend/battle/battlescreen.h"
#include "frontend/battle/hud/cockpithud.h"
#include "game/mission.h"
#include "lib/gamerun.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/missionwriter.h"
#include "lib/pngfile.h"

namespace {

using namespace frontend;
namespace fs = std::filesystem;

constexpr const char *HUD_SCRIPT =
    "resource rock;\n"
    "resource raider;\n"
    "void Init() {\n"
    "    LoadBackground(\"Nebula\");\n"
    "    rock = CreateObject(\"Asteroid\", \"Rock\");\n"
    "    SetPosition(rock, -4.0, 2.0, -330.0);\n"
    "    raider = CreateObject(\"Raider\", \"Raider\");\n"
    "    SetPosition(raider, 6.0, -3.0, -300.0);\n"
    "    SetProperty(raider, \"TargetType\", 1);\n"
    "    SetProperty(raider, \"HUDIcon\", 1);\n"
    "    RegisterTimeEvent(10, \"Talk\");\n"
    "}\n"
    "int Talk() {\n"
    "    WriteMsg(1, \"Corsair two, the raider is yours.\", \"\");\n"
    "    WriteLog(\"Raider sighted\");\n"
    "    return 0;\n"
    "}\n"
    "int Done_GetStatus(int died) {\n"
    "    return died;\n"
    "}\n";

std::string Loose(std::string name) {
    for (char &c : name)
        if (c == '\\') c = '/';
    return name;
}

const char *g_ship = "";

int CreateGameInBattle() {
    InstallBattleScreenMaker();
    CreateGame();
    GameApp *app = TheGameApp();
    std::snprintf(app->SelectedShipName, sizeof app->SelectedShipName, "%s", g_ship);
    app->Mission = std::make_unique<world::Mission>();
    app->Mission->Load(engine::NarrowToWide(tools::SampleMissions()[0].missionFile));
    app->Mission->ReadSettings();
    app->Mission->SetDifficulty(1);
    app->SwitchTo(BATTLE_SCREEN_NAME, GAME_MODE_CAMPAIGN);
    return 1;
}

// The sample templates with the player ship flying the cockpit definition file.
std::string TemplatesWithCockpit(const std::string &file) {
    std::vector<tools::TemplateData> templates = tools::SampleTemplates();
    for (tools::TemplateData &t : templates)
        for (tools::DefLine &line : t.properties)
            if (line.key == "Cockpit") line.values = {tools::DefItem::Text(file)};
    return tools::WriteTemplateFile(templates);
}

void FlyWithCockpit(const char *ship, const std::string &cockpitFile) {
    SCOPED_TRACE(cockpitFile);
    g_ship = ship;
    const fs::path out = fs::temp_directory_path() / ("morvane_hudrun_" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", out / "data.zip");
    const fs::path templates = out / Loose(tools::SAMPLE_TEMPLATE_FILE);
    fs::create_directories(templates.parent_path());
    std::ofstream(templates, std::ios::binary) << TemplatesWithCockpit(cockpitFile);
    const tools::CompiledMissionScript compiled = tools::CompileMissionScript(HUD_SCRIPT, "hud.msc");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const fs::path script = out / Loose(tools::SampleMissions()[0].scriptFile);
    fs::create_directories(script.parent_path());
    std::ofstream(script, std::ios::binary)
        .write(reinterpret_cast<const char *>(compiled.bytes.data()), static_cast<std::streamsize>(compiled.bytes.size()));

    tools::InputScript input;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript("1500 shot hud.png\n1600 quit\n", input, error)) << error;
    tools::GameRunOptions options;
    options.programFolder = out.string();
    options.outFolder = out.string();
    const tools::GameRunResult result = tools::RunGame({CreateGameInBattle, DestroyGame, OnLowMemory}, input, options);
    ASSERT_TRUE(result.ok) << result.error;
    if (!result.ok) return;
    if (const char *keep = std::getenv("MORVANE_KEEP_SHOTS"))
        fs::copy_file(out / "hud.png", fs::path(keep) / (std::string(ship) + ".png"), fs::copy_options::overwrite_existing);
    tools::RgbPicture shot;
    if (!tools::ReadPng((out / "hud.png").string(), shot) || shot.width != 480) {
        ADD_FAILURE() << "no screenshot";
        return;
    }

    auto green = [&](int x, int y) { return (shot.At(x, y) >> 8) & 0xFF; };
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += shot.At(x, y) != 0;
        return n;
    };
    // the cockpit panel and the console are drawn over the whole bottom and the console's rim
    EXPECT_EQ(lit(0, 520, 480, 640), 480 * 120);
    EXPECT_GT(lit(200, 480, 280, 512), 80 * 32 - 10);
    // the gauges: the shield ring at full level over the fire button, the speed gauge's
    // bottom segment lit (brighter than the dark segments above it)
    auto brightness = [&](int x, int y) {
        const uint32_t p = shot.At(x, y);
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    };
    EXPECT_GT(brightness(413, 541), 300);
    EXPECT_GT(brightness(20, 626), brightness(20, 530) + 100);
    // the crosshair's arms beside the centre of the 3D view
    EXPECT_GT(green(240 - 10, 256), 0x80);
    // the target's icon and name on the console's displays
    EXPECT_GT(lit(110, 424, 170, 450), 30);
    EXPECT_GT(lit(300, 416, 390, 440), 30);
    // the radio face (after the script's message) and its text beside it
    EXPECT_GT(lit(10, 68, 54, 112), 40 * 40);
    EXPECT_GT(lit(66, 66, 300, 80), 50);
    // the radar: its dark disc with the red mark of the raider (which flies about: ahead or
    // behind, bright or blinking)
    int marks = 0;
    for (int y = 380; y < 476; ++y)
        for (int x = 192; x < 288; ++x) {
            const uint32_t p = shot.At(x, y);
            marks += ((p >> 16) & 0xFF) > 0x30 && ((p >> 8) & 0xFF) < 0x10 && (p & 0xFF) < 0x10;
        }
    EXPECT_GE(marks, 4);
    fs::remove_all(out);
}

TEST(HudBattleRunTest, EachCockpitShowsTheShipTheTargetAndTheRadio) {
    FlyWithCockpit("Player_Scarab", "ui\\cockpit.def");
    FlyWithCockpit("Player_Falcon", "ui\\fed_ship_cockpit.def");
    FlyWithCockpit("Player_Frigate", "ui\\pir_ship_cockpit.def");
}

}  // namespace
