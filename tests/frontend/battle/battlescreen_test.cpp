// The battle screen flying the sample campaign's first mission headless: entered, ticked,
// paused, restarted and left; the stylus steering; the fade, pause and forced-jump services;
// the statistics; a mission that cannot be flown; and the whole game run to the battle with a
// screenshot.

#include "frontend/battle/battlescreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/layers/display.h"
#include "engine/layers/fadelayer.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screenmanager.h"
#include "engine/ui/menudef.h"
#include "frontend/app/controls.h"
#include "frontend/app/gameapp.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/player.h"
#include "engine/sprite/spritelayer.h"
#include "lib/cockpitgenerator.h"
#include "lib/gamerun.h"
#include "lib/missiongenerator.h"
#include "lib/pngfile.h"
#include "platform/platform.h"
#include "programhooks.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/scene/view3delement.h"
#include "support/filefixture.h"

#include "battlefixture.h"

namespace {

using namespace frontend;
using namespace battle_testing;

TEST_F(BattleScreenTest, EnteredTickedAndLeftWithTheSampleMission) {
    Fly();
    BattleScreen &b = Battle();
    PilotRecord &pilot = *app_.ActivePilot();
    EXPECT_EQ(b.periodA, BattleScreen::TickPeriodFor(pilot.Difficulty));
    EXPECT_EQ(pilot.MissionsPlayed, 1);
    EXPECT_EQ(pilot.Lives, 1);
    EXPECT_EQ(b.Survival, 0);
    ASSERT_NE(b.World->player.Get(), nullptr);
    EXPECT_EQ(b.World->camera, b.Camera.get());
    EXPECT_EQ(b.World->backdrop, b.View->Backdrop());
    EXPECT_EQ(b.World->battle, &b);
    EXPECT_EQ(b.View->Height(), 512);
    ASSERT_NE(b.Fade, nullptr);
    EXPECT_EQ(b.Fade->Level(), 0);
    // The player ship flies with the laser gun and the mission's default units, the first
    // usable bay selected.
    auto *ship = dynamic_cast<world::KXPlayer *>(b.World->player.Get());
    ASSERT_NE(ship, nullptr);
    EXPECT_NE(ship->bays[0], nullptr);
    EXPECT_NE(ship->bays[1], nullptr);
    EXPECT_EQ(b.Bays[0], nullptr);
    EXPECT_GE(ship->selectedBay, 0);

    const int64_t before = b.World->frameCounter;
    Ticks(100);
    EXPECT_EQ(b.World->frameCounter, before + 100);
    EXPECT_EQ(b.FramesPlayed, 100);
    engine::RenderFrame();

    app_.ReturnToMenu(0);
    EXPECT_EQ(b.World, nullptr);
    EXPECT_EQ(b.Stack, nullptr);
    EXPECT_EQ(b.StackCount(), 0);
    EXPECT_EQ(app_.Mission->Scene(), nullptr);
    EXPECT_EQ(g_menuEnters, std::vector<std::string>{"0"});
}

// A cockpit definition without a cockpit picture or overlay: nothing of what the back buffer
// held before the battle shows, neither in the 3D view nor in the rows below it; after a
// respawn the rows that the death view's full-screen picture covered are drawn anew.
TEST_F(BattleScreenTest, AShipWithoutACockpitPictureLeavesNoStalePixels) {
    for (const tools::CockpitStyle &style : tools::CockpitStyles()) {
        std::istringstream lines(tools::CockpitDefinitionText(style));
        std::string text, line;
        while (std::getline(lines, line))
            if (line.rfind("cockpit", 0) != 0 && line.rfind("tubes", 0) != 0) text += line + "\n";
        folder_.Write(LoosePath(style.file), text);
    }
    Fly(GAME_MODE_SURVIVAL);
    BattleScreen &b = Battle();
    ASSERT_EQ(b.CockpitLayer->Sprites().Count(), 0);
    ASSERT_EQ(b.Tubes, nullptr);
    constexpr uint16_t STALE = 0x4A69;
    auto staleRows = [&](int top, int bottom) {
        int stale = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 480; ++x) stale += display_.pixels[y * 480 + x] == STALE;
        return stale;
    };
    std::fill_n(display_.pixels, 480 * 640, STALE);
    b.Stack->InvalidateAll();
    engine::RenderFrame();
    EXPECT_EQ(staleRows(0, 512), 0);
    EXPECT_EQ(staleRows(512, 640), 0);

    b.SetFullScreenView();
    b.HideCockpitLayers();
    engine::RenderFrame();
    std::fill_n(display_.pixels + 512 * 480, 480 * 128, STALE);  // the death view's picture
    b.OnMissionOver(2);
    ASSERT_EQ(b.ResultsShown, 0);
    engine::RenderFrame();
    EXPECT_EQ(staleRows(512, 640), 0);
}

TEST_F(BattleScreenTest, TickPeriodByDifficulty) {
    EXPECT_EQ(BattleScreen::TickPeriodFor(0), 35u);
    EXPECT_EQ(BattleScreen::TickPeriodFor(1), 32u);
    EXPECT_EQ(BattleScreen::TickPeriodFor(2), 30u);
    EXPECT_EQ(BattleScreen::TickPeriodFor(-5), 35u);
    EXPECT_EQ(BattleScreen::TickPeriodFor(9), 30u);
}

TEST_F(BattleScreenTest, SurvivalStartsWithThreeLives) {
    Fly(GAME_MODE_SURVIVAL);
    EXPECT_EQ(app_.ActivePilot()->Lives, 3);
    EXPECT_EQ(Battle().Survival, 1);
    EXPECT_EQ(app_.ActivePilot()->MissionsPlayed, 0);  // only campaign battles count
}

TEST_F(BattleScreenTest, ReplayTwiceRebuildsTheBattleAndCountsIt) {
    Fly();
    Ticks(5);
    Battle().RunPageCommand(u"*REPLAY", false);
    ASSERT_NE(Battle().World, nullptr);
    EXPECT_EQ(Battle().FramesPlayed, 0);
    Ticks(5);
    Battle().RunPageCommand(u"*REPLAY", true);
    ASSERT_NE(Battle().World, nullptr);
    Ticks(5);
    // One at the start, then per replay one for the replay and one for the new battle.
    EXPECT_EQ(app_.ActivePilot()->MissionsPlayed, 5);
    EXPECT_EQ(app_.ActivePilot()->Replays, 2);
    EXPECT_EQ(app_.Current(), &Battle());
}

TEST_F(BattleScreenTest, AFadeClearsOneLevelEveryPeriod) {
    Fly();
    BattleScreen &b = Battle();
    b.SetFadeLayer(255, 0, 0, 32, 10);
    EXPECT_EQ(b.Fade->Color(), 0xF800u);
    EXPECT_EQ(b.Fade->Level(), 32);
    Ticks(10);
    EXPECT_EQ(b.Fade->Level(), 31);
    Ticks(309);
    EXPECT_EQ(b.Fade->Level(), 1);
    Ticks(1);
    EXPECT_EQ(b.Fade->Level(), 0);
    Ticks(50);
    EXPECT_EQ(b.Fade->Level(), 0);

    // Colour packing of every channel; a period of 0 or 1 clears a level every tick.
    b.SetFadeLayer(0x12, 0xFF, 0xFF, 3, 0);
    EXPECT_EQ(b.Fade->Color(), 0x17FFu);
    Ticks(3);
    EXPECT_EQ(b.Fade->Level(), 0);
    b.SetFadeLayer(0, 0, 0, 99, 1);
    EXPECT_EQ(b.Fade->Level(), 32);
}

TEST_F(BattleScreenTest, PauseGameFreezesTheWorldForItsTicks) {
    Fly();
    BattleScreen &b = Battle();
    const int64_t start = b.World->frameCounter;
    b.PauseGame(5);
    Ticks(5);
    EXPECT_EQ(b.World->frameCounter, start);
    Ticks(1);
    EXPECT_EQ(b.World->frameCounter, start + 1);
}

// The scene's jump requests, as the calls of the script's jump callback.
int JumpRequests(const std::vector<std::string> &calls) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), "cb_HyperSpaceJumpPressed"));
}

TEST_F(BattleScreenTest, PressJumpForcesTheJumpWhenItsCountdownEnds) {
    Fly(GAME_MODE_SURVIVAL);
    BattleScreen &b = Battle();
    std::vector<std::string> calls;
    b.World->onScriptCall = [&](const world::ScriptCallRecord &r) { calls.push_back(r.name); };
    ASSERT_EQ(b.World->hyperjumpEnabled, 0);  // forced: the script need not allow jumps
    b.PressJump(3);
    Ticks(2);
    EXPECT_EQ(JumpRequests(calls), 0);
    EXPECT_EQ(app_.ActivePilot()->Lives, 3);
    Ticks(1);
    EXPECT_EQ(JumpRequests(calls), 1);
    EXPECT_EQ(app_.ActivePilot()->Lives, 1);
    Ticks(10);
    EXPECT_EQ(JumpRequests(calls), 1);
}

TEST(BattleSteerTest, StylusPointsToSteeringVector) {
    struct Case {
        int x, y;
        bool reverse;
        int32_t sx, sy;
    } cases[] = {
        {240, 256, false, 0, 0},          // the centre
        {0, 0, false, -65536, -65536},    // the corner: clamped to -1.0 before shaping
        {479, 511, false, 65536, 65536},  // the far corner: 1.25 x the offset saturates
        {360, 256, false, 31720, 0},      // half way right: s = 0.625, q = 0.390625
        {240, 128, false, 0, -31720},     // half way up
        {240, 128, true, 0, 31720},       // reversed: up steers down
        {216, 256, false, -3880, 0},      // a little left: s = -0.125, q = -0.015625
    };
    for (const Case &c : cases) {
        int32_t steer[2] = {7, 7};
        ASSERT_TRUE(ComputeSteer(c.x, c.y, 0, 0, 480, 512, c.reverse, steer)) << c.x << "," << c.y;
        EXPECT_EQ(steer[0], c.sx) << c.x << "," << c.y;
        EXPECT_EQ(steer[1], c.sy) << c.x << "," << c.y;
    }
    // A degenerate area steers nothing instead of dividing by zero; a huge one does not overflow.
    int32_t steer[2] = {7, 7};
    EXPECT_FALSE(ComputeSteer(5, 5, 10, 0, 10, 100, false, steer));
    EXPECT_FALSE(ComputeSteer(5, 5, 0, 10, 100, 10, false, steer));
    EXPECT_EQ(steer[0], 7);
    ASSERT_TRUE(ComputeSteer(2000000000, 1, -2000000000, 0, 2000000000, 2, false, steer));
    EXPECT_EQ(steer[0], 65536);
    EXPECT_EQ(steer[1], 0);
}

TEST_F(BattleScreenTest, StylusSteersWhileHeldAndStopsOnRelease) {
    Fly();
    BattleScreen &b = Battle();
    const int area[4] = {0, 0, 480, 512};
    std::copy(area, area + 4, b.SteerArea);
    b.OnStylus(engine::STYLUS_DOWN, 240, 256);
    EXPECT_EQ(b.Steering, 1);
    EXPECT_EQ(b.Steer[0], 0);
    b.OnStylus(engine::STYLUS_MOVE, 360, 128);
    EXPECT_EQ(b.Steer[0], 31720);
    EXPECT_EQ(b.Steer[1], -31720);
    EXPECT_EQ(b.SteerOffset[0], 120);
    EXPECT_EQ(b.SteerOffset[1], -128);
    const world::StylusSteering seen = b.GetStylusSteering();
    EXPECT_EQ(seen.steerX, 31720);
    EXPECT_EQ(seen.offsetY, -128);
    // Leaving the area keeps steering, saturated.
    b.OnStylus(engine::STYLUS_MOVE, 240, 630);
    EXPECT_EQ(b.Steer[1], 65536);
    b.OnStylus(engine::STYLUS_UP, 240, 630);
    EXPECT_EQ(b.Steering, 0);
    EXPECT_EQ(b.Steer[0], 0);
    EXPECT_EQ(b.Steer[1], 0);
    EXPECT_EQ(b.SteerOffset[1], 0);
    // A move without a press steers nothing.
    b.OnStylus(engine::STYLUS_MOVE, 360, 128);
    EXPECT_EQ(b.Steer[0], 0);
}

TEST_F(BattleScreenTest, StylusZonesJumpAndPause) {
    Fly();
    BattleScreen &b = Battle();
    std::vector<std::string> calls;
    b.World->onScriptCall = [&](const world::ScriptCallRecord &r) { calls.push_back(r.name); };
    b.OnStylus(engine::STYLUS_DOWN, 60, 10);  // not forced: nothing while the script allows no jump
    b.OnStylus(engine::STYLUS_UP, 60, 10);
    EXPECT_EQ(JumpRequests(calls), 0);
    b.World->EnableHyperJump(1);
    world::AsPlayerShip(b.World->player.Get())->jumpFlag = 0;  // as the script's SetJumpFlag
    b.OnStylus(engine::STYLUS_DOWN, 60, 10);  // the jump zone acts on down and on up
    b.OnStylus(engine::STYLUS_UP, 60, 10);
    EXPECT_EQ(JumpRequests(calls), 2);
    b.OnStylus(engine::STYLUS_DOWN, 400, 20);
    EXPECT_EQ(b.PageShown, 0);
    b.OnStylus(engine::STYLUS_UP, 400, 20);  // pause on the release
    EXPECT_EQ(b.PageShown, 1);
    const int64_t frames = b.World->frameCounter;
    Ticks(10);
    EXPECT_EQ(b.World->frameCounter, frames);
    b.RunPageCommand(u"*RETURN", false);
    EXPECT_EQ(b.PageShown, 0);
    Ticks(1);
    EXPECT_EQ(b.World->frameCounter, frames + 1);
}

TEST_F(BattleScreenTest, KeysDriveTheControlMaskAndAreClearedWhenAPageOpens) {
    Fly();
    BattleScreen &b = Battle();
    b.OnKey(engine::KEY_DOWN, 0, 0);
    b.OnKey(engine::KEY_DOWN, 6, 0);
    EXPECT_EQ(b.Keys, g_BattleKeyTable[0] | g_BattleKeyTable[6]);
    b.OnKey(engine::KEY_UP, 0, 0);
    EXPECT_EQ(b.Keys, g_BattleKeyTable[6]);
    for (int ignored : {4, 5, 12, -1, 40}) {
        b.OnKey(engine::KEY_DOWN, ignored, 0);
        EXPECT_EQ(b.Keys, g_BattleKeyTable[6]) << ignored;
    }
    b.OpenPauseMenu();
    EXPECT_EQ(b.PageShown, 1);
    EXPECT_EQ(b.Keys, 0);
    b.RunPageCommand(u"*RETURN", false);
    b.OnKey(engine::KEY_UP, 6, 0);  // the release of a key held over the page changes nothing
    EXPECT_EQ(b.Keys, 0);
}

TEST_F(BattleScreenTest, VolumeSlidersApplyOnlyTheSliderTouched) {
    Fly();
    BattleScreen &b = Battle();
    app_.SetSoundVolume(3);
    app_.SetMusicVolume(1);
    b.OpenPauseMenu();
    ASSERT_NE(b.PausePage, nullptr);
    // The page shows the settings when it opens.
    EXPECT_EQ(b.PausePage->GetVariable(u"SOUNDVOLUME"), 3);
    EXPECT_EQ(b.PausePage->GetVariable(u"MUSICVOLUME"), 1);
    *b.PausePage->GetVariableSlot(u"SOUNDVOLUME") = 0;
    *b.PausePage->GetVariableSlot(u"MUSICVOLUME") = 4;
    b.RunPageCommand(u"*SVOLUME", true);
    EXPECT_EQ(app_.SoundVolume, 0);
    EXPECT_EQ(app_.MusicVolume, 1);
    b.RunPageCommand(u"*MVOLUME", true);
    EXPECT_EQ(app_.MusicVolume, 4);
    // Keys move a slider but do not apply it.
    *b.PausePage->GetVariableSlot(u"MUSICVOLUME") = 2;
    b.RunPageCommand(u"*MVOLUME", false);
    EXPECT_EQ(app_.MusicVolume, 4);
}

TEST_F(BattleScreenTest, StatisticsCountAndSaturate) {
    Fly();
    BattleScreen &b = Battle();
    PilotRecord &p = *app_.ActivePilot();
    b.CountLasersFired(3);
    b.CountMissileFired();
    b.CountLaserHit();
    b.CountMissileHit();
    b.CountMissileHit();
    b.CountLaserKill();
    b.CountMissileKill();
    EXPECT_EQ(p.LasersFired, 3);
    EXPECT_EQ(p.MissilesFired, 1);
    EXPECT_EQ(p.LaserHits, 1);
    EXPECT_EQ(p.MissileHits, 2);
    EXPECT_EQ(p.LaserKills, 1);
    EXPECT_EQ(p.MissileKills, 1);
    EXPECT_EQ(p.MissionCounts[0], 3);
    EXPECT_EQ(p.MissionCounts[3], 2);
    p.LaserKills = INT_MAX;
    b.CountLaserKill();
    EXPECT_EQ(p.LaserKills, INT_MAX);
}

TEST_F(BattleScreenTest, FogColoursByMissionAndState) {
    Fly();
    BattleScreen &b = Battle();
    folder_.Write("FogColors.ini", "[MISSION1]\nstate1=8,16,24,32,40,48\nstate2=1,2,3,4,5\n");
    b.FogColors.Reset();
    b.FogColors.Load(*engine::EngineFileManager(), "FogColors.ini");
    const render3d::Y3DBackground &backdrop = *b.View->Backdrop();
    app_.ActivePilot()->Mission = 0;
    b.SetFogColor2(1);
    EXPECT_EQ(backdrop.fog1[0], 8 >> 3);
    EXPECT_EQ(backdrop.fog1[1], 16 >> 2);
    EXPECT_EQ(backdrop.fog2[2], 48 >> 3);
    b.SetFogColor2(2);  // five values: black
    EXPECT_EQ(backdrop.fog1[0], 0);
    EXPECT_EQ(backdrop.fog2[2], 0);
    b.SetFogColor2(1);
    app_.ActivePilot()->Mission = 1;  // no [MISSION2]: black
    b.SetFogColor2(1);
    EXPECT_EQ(backdrop.fog2[2], 0);
}

TEST_F(BattleScreenTest, WarpColoursHideTheBackdropSprites) {
    Fly();
    BattleScreen &b = Battle();
    b.SetWarpColors();
    EXPECT_NE(b.View->Backdrop()->flags & render3d::BACKDROP_PLASMA, 0u);
    b.EndWarpColors();
    EXPECT_EQ(b.View->Backdrop()->flags & render3d::BACKDROP_PLASMA, 0u);
    EXPECT_EQ(b.GetResolution(), 1);
    app_.ModLod = 2;
    EXPECT_EQ(b.GetDetailLevel(), 2);
    app_.Mission->SetDifficulty(2);
    EXPECT_EQ(b.GetDifficulty(), 2);
}

// Missions that cannot be flown are refused with a reason and the program goes back to the menus.
TEST_F(BattleScreenTest, UnflyableMissionsReturnToTheMenu) {
    app_.SwitchTo(BATTLE_SCREEN_NAME, GAME_MODE_CAMPAIGN);  // none chosen
    EXPECT_NE(Battle().LastRefusal(), "");
    EXPECT_EQ(app_.Current(), app_.MenuScreen);

    for (const std::vector<int32_t> &units : {std::vector<int32_t>{99, 1, 0}, {1, 0, 0}, {1, 2, 77}}) {
        g_menuEnters.clear();
        tools::MissionFileData data = tools::SampleMissions()[0].data;
        data.defaultUnits = units;
        ChooseMission(&data);
        app_.SwitchTo(BATTLE_SCREEN_NAME, GAME_MODE_CAMPAIGN);
        EXPECT_NE(Battle().LastRefusal(), "") << units[0] << "," << units[1] << "," << units[2];
        EXPECT_EQ(Battle().World, nullptr);
        EXPECT_EQ(Battle().StackCount(), 0);
        EXPECT_EQ(g_menuEnters, std::vector<std::string>{"0"});
    }

    // A player template that makes no object.
    folder_.Write(LoosePath(tools::SampleMissions()[0].missionFile), tools::WriteMissionFile(tools::SampleMissions()[0].data));
    std::vector<tools::TemplateData> templates = tools::SampleTemplates();
    for (tools::TemplateData &t : templates)
        if (t.className == "KXPlayer") t.className = "KXNoSuchClass";
    folder_.Write(LoosePath(tools::SAMPLE_TEMPLATE_FILE), tools::WriteTemplateFile(templates));
    InstallEngineFiles();
    ChooseMission();
    app_.SwitchTo(BATTLE_SCREEN_NAME, GAME_MODE_CAMPAIGN);
    EXPECT_NE(Battle().LastRefusal().find("makes no object"), std::string::npos) << Battle().LastRefusal();
    EXPECT_EQ(app_.Current(), app_.MenuScreen);
}

// ---- the whole game -----------------------------------------------------------------------

// The program's own game, switched straight into the first sample mission.
int CreateGameInBattle() {
    InstallBattleScreenMaker();
    ProgramGameHooks().createGame();
    GameApp *app = TheGameApp();
    app->Mission = std::make_unique<world::Mission>();
    app->Mission->Load(engine::NarrowToWide(tools::SampleMissions()[0].missionFile));
    app->Mission->ReadSettings();
    app->SwitchTo(BATTLE_SCREEN_NAME, GAME_MODE_CAMPAIGN);
    return 1;
}

TEST(BattleGameRunTest, TheGameReachesTheBattleAndShowsIt) {
    const fs::path out = fs::temp_directory_path() / ("morvane_battlerun_" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    MakeProgramFolder(out);
    tools::InputScript script;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript("1500 shot battle.png\n1600 quit\n", script, error)) << error;
    tools::GameRunOptions options;
    options.programFolder = out.string();
    options.outFolder = out.string();
    const tools::GameRunResult result = tools::RunGame({CreateGameInBattle, DestroyGame, OnLowMemory}, script, options);
    ASSERT_TRUE(result.ok) << result.error;
    tools::RgbPicture shot;
    ASSERT_TRUE(tools::ReadPng((out / "battle.png").string(), shot));
    ASSERT_EQ(shot.width, 480);
    ASSERT_EQ(shot.height, 640);
    // The 3D view shows the scene: the sample script's asteroid ahead in the centre and the
    // stars around it over the black of space, between the cockpit's top frame and its panel.
    EXPECT_NE(shot.At(240, 256), 0u);
    int lit = 0, white = 0, asteroid = 0;
    for (int y = 60; y < 360; ++y)
        for (int x = 0; x < 480; ++x) {
            const uint32_t p = shot.At(x, y);
            lit += p != 0;
            white += (p & 0xF0F0F0) == 0xF0F0F0;
            asteroid += p != 0 && std::abs(x - 240) < 20 && std::abs(y - 256) < 20;
        }
    EXPECT_GT(white, 6);
    EXPECT_GT(asteroid, 150);
    EXPECT_LT(lit, 480 * 300 / 10);
    for (const auto &[x, y] : {std::pair{240, 600}, {20, 470}, {460, 470}})
        EXPECT_NE(shot.At(x, y), 0u) << "the cockpit at " << x << "," << y;
    SetGameScreenMakers({});
    fs::remove_all(out);
}

// A mission that ends by its own timer: the results page over the battle, its first
// button ("Continue") back to the menu screen.
TEST(BattleGameRunTest, ABattleEndsOnTheResultsPageAndContinuesToTheMenus) {
    const fs::path out = fs::temp_directory_path() / ("morvane_battleend_" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    MakeProgramFolder(out);
    std::ofstream(out / SETTINGS_FILE) << "[SETTINGS]\nFirstRun=0\n";
    WriteBattleScript(out, "void Init() {\n    LoadBackground(\"Nebula\");\n    RegisterTimeEvent(60, \"End\");\n}\n"
                           "int End() {\n    return 1;\n}\n"
                           "int Done_GetStatus(int died) {\n    return died;\n}\n");
    tools::InputScript script;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript("1200 shot flying.png\n4000 shot results.png\n4100 press return\n"
                                        "5000 shot menus.png\n5100 quit\n",
                                        script, error))
        << error;
    tools::GameRunOptions options;
    options.programFolder = out.string();
    options.outFolder = out.string();
    const tools::GameRunResult result = tools::RunGame({CreateGameInBattle, DestroyGame, OnLowMemory}, script, options);
    ASSERT_TRUE(result.ok) << result.error;
    tools::RgbPicture flying, results, menus;
    ASSERT_TRUE(tools::ReadPng((out / "flying.png").string(), flying));
    ASSERT_TRUE(tools::ReadPng((out / "results.png").string(), results));
    ASSERT_TRUE(tools::ReadPng((out / "menus.png").string(), menus));
    // The results page's panel edge and its heading over the battle.
    EXPECT_EQ(flying.At(41, 300) & 0xF0F0F0, 0u);
    EXPECT_NE(results.At(41, 300), 0u);
    int yellow = 0;
    for (int y = 125; y < 150; ++y)
        for (int x = 150; x < 330; ++x) {
            const uint32_t p = results.At(x, y);
            yellow += (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) < 0x80;
        }
    EXPECT_GT(yellow, 40);
    // The settings were saved with the result; the menus show something else again.
    std::ifstream saved(out / SETTINGS_FILE);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("Pilot="), std::string::npos);
    int same = 0;
    for (int y = 0; y < 640; y += 8)
        for (int x = 0; x < 480; x += 8) same += menus.At(x, y) == results.At(x, y);
    EXPECT_LT(same, 60 * 80 / 2);
    SetGameScreenMakers({});
    fs::remove_all(out);
}

}  // namespace
