#pragma once
// The battle tests' program folder and fixture: the built data set with a script of the test's
// own for the sample mission, a game application with a stand-in menu screen, and the battle screen flying
// the first sample mission headless.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/shell/engine.h"
#include "engine/sprite/spritedefcache.h"
#include "engine/layers/display.h"
#include "frontend/app/gameapp.h"
#include "frontend/battle/battlescreen.h"
#include "game/mission.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/missionwriter.h"
#include "platform/platform.h"
#include "support/filefixture.h"

namespace battle_testing {

using namespace frontend;
namespace fs = std::filesystem;


inline std::string LoosePath(std::string name) {
    for (char &c : name)
        if (c == '\\') c = '/';
    return name;
}

// The script of the first sample mission as the battle tests fly it: the nebula backdrop, an
// asteroid ahead of the player, and a status of 1 (ship lost) when the player died, else 0.
inline constexpr const char *BATTLE_SCRIPT =
    "resource rock;\n"
    "void Init() {\n"
    "    LoadBackground(\"Nebula\");\n"
    "    rock = CreateObject(\"Asteroid\", \"Rock\");\n"
    "    SetPosition(rock, 0.0, 0.0, 0.0);\n"
    "}\n"
    "int Done_GetStatus(int died) {\n"
    "    return died;\n"
    "}\n";

// Compiles source as the first sample mission's script into the program folder (a loose
// file, found before the data set's); a mission loaded afterwards runs it.
inline void WriteBattleScript(const fs::path &root, const std::string &source) {
    const tools::SampleMission &sample = tools::SampleMissions()[0];
    const tools::CompiledMissionScript compiled = tools::CompileMissionScript(source, "battle.msc");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const fs::path path = root / LoosePath(sample.scriptFile);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(compiled.bytes.data()),
                                                static_cast<std::streamsize>(compiled.bytes.size()));
}

// The built data set with the battle script beside it.
inline void MakeProgramFolder(const fs::path &root) {
    fs::copy_file(fs::path(MORVANE_PROGRAM_DIR) / "data.zip", root / "data.zip", fs::copy_options::overwrite_existing);
    WriteBattleScript(root, BATTLE_SCRIPT);
}

inline std::vector<std::string> g_menuEnters;

class MenuStandIn final : public GameScreen {
public:
    explicit MenuStandIn(engine::DisplaySurface *d) : GameScreen(d, MENU_SCREEN_NAME) {}
    void Enter(int arg) override { g_menuEnters.push_back(std::to_string(arg)); }
};

class BattleScreenTest : public ::testing::Test {
protected:
    BattleScreenTest() {
        platform::SetCurrent(&platform_);
        MakeProgramFolder(folder_.Root());
        InstallEngineFiles();
        GameApp::SetDefaultControls();
        g_menuEnters.clear();
        SetGameScreenMakers({[](engine::DisplaySurface *d) -> GameScreen * { return new MenuStandIn(d); }, nullptr,
                             nullptr});
        InstallBattleScreenMaker();
        engine::DisplayOpen(&display_, engine::DISPLAY_UPRIGHT, 480, 640);
        app_.Init(&display_);
        g_menuEnters.clear();
    }
    ~BattleScreenTest() override {
        app_.Shutdown();
        app_.Mission.reset();
        engine::DisplayClose(&display_);
        SetGameScreenMakers({});
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(nullptr);
    }

    // A fresh file manager over the program folder with the image and sprite caches on it, as
    // the engine's start-up makes them.
    static void InstallEngineFiles() {
        engine::InstallEngineFiles();
    }

    // The first sample mission, optionally written anew with changed data.
    void ChooseMission(const tools::MissionFileData *changed = nullptr) {
        const tools::SampleMission &sample = tools::SampleMissions()[0];
        if (changed) folder_.Write(LoosePath(sample.missionFile), tools::WriteMissionFile(*changed));
        app_.Mission = std::make_unique<world::Mission>();
        ASSERT_EQ(app_.Mission->Load(engine::NarrowToWide(sample.missionFile)), 1);
        app_.Mission->ReadSettings();
        app_.Mission->SetDifficulty(app_.ActivePilot()->Difficulty);
    }
    BattleScreen &Battle() { return *static_cast<BattleScreen *>(app_.BattleScreen()); }
    // Into the battle in a game mode; the battle must be built.
    void Fly(int mode = GAME_MODE_CAMPAIGN) {
        ChooseMission();
        app_.SwitchTo(BATTLE_SCREEN_NAME, mode);
        ASSERT_EQ(Battle().LastRefusal(), "");
        ASSERT_NE(Battle().World, nullptr);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Battle().TickA();
    }

    testing_files::ProgramFolderScope folder_;
    platform::Platform platform_{std::make_unique<platform::VirtualClock>(), platform::CreateHeadlessVideo()};
    engine::DisplaySurface display_;
    GameApp app_;
};

}  // namespace battle_testing
