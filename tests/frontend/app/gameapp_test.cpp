// The game application: mission results in the pilot record, the transitions between its two
// screens (stand-ins until the real ones exist), focus and power to the sound, and the whole
// start-up and shut-down through the engine's hooks on the virtual clock.

#include "frontend/app/gameapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/filemanager.h"
#include "engine/input/keyid.h"
#include "engine/layers/display.h"
#include "engine/shell/engine.h"
#include "engine/shell/shell.h"
#include "frontend/app/controls.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "settingsfixture.h"
#include "support/recordingsoundkit.h"

namespace {

using namespace frontend;
using apptest::SettingsTest;

// What the stand-in screens saw, in order: "MENUSCREEN Enter 0", "Battle Leave", ...
std::vector<std::string> g_events;
int g_ticks = 0;

// Logs under its own name and puts the Enter argument into the text, so a test can compare a whole
// transition, order and arguments included, with one vector.
class StandInScreen final : public GameScreen {
public:
    StandInScreen(engine::DisplaySurface *display, const char *name) : GameScreen(display, name) {}
    void Enter(int arg) override { g_events.push_back(Name() + " Enter " + std::to_string(arg)); }
    void Leave() override { g_events.push_back(Name() + " Leave"); }
    void TickA() override { ++g_ticks; }
};

GameScreen *MakeMenu(engine::DisplaySurface *d) { return new StandInScreen(d, MENU_SCREEN_NAME); }
GameScreen *MakeBattle(engine::DisplaySurface *d) { return new StandInScreen(d, BATTLE_SCREEN_NAME); }

// Scope guard for the global screen makers. It has to exist before GameApp::Init runs, because
// Init builds its screens from whatever makers are installed at that moment.
class StandInScreens {
public:
    StandInScreens() {
        g_events.clear();
        g_ticks = 0;
        // The third entry gets the battle screen after it is made. Its "Battle Init" line shows
        // when that happens relative to the first Enter.
        SetGameScreenMakers({MakeMenu, MakeBattle, [](GameScreen *b) { g_events.push_back(b->Name() + " Init"); }});
    }
    // The makers are global, so they are emptied here. Otherwise a later test would build these
    // screens without asking for them.
    ~StandInScreens() { SetGameScreenMakers({}); }
};

// A game application with the stand-in screens and a sound manager over a recording kit.
class GameAppTest : public SettingsTest {
protected:
    // Init runs first and the sound manager is replaced afterwards, so the tests talk to the
    // recording kit and not to whatever Init set up.
    GameAppTest() {
        display_.width = 480;
        display_.height = 640;
        app_.Init(&display_);
        // The manager owns the kit object, but the kit writes into kit_, which the tests can still
        // read. The loader refuses every name, so no sound file is needed.
        app_.Sound = std::make_unique<engine::SoundManager>(std::make_unique<testsupport::RecordingKit>(kit_),
                                                            [](std::u16string_view, engine::FileData &) { return false; });
        app_.Sound->Setup(2, 256, 256);
        // Drops what the set-up itself logged, so a test sees only the calls and events it causes.
        kit_.Clear();
        g_events.clear();
    }

    bool Logged(const std::string &line) const {
        return std::find(kit_.log.begin(), kit_.log.end(), line) != kit_.log.end();
    }

    // The platform member is initialized before the constructor body runs, so SetCurrent gets a
    // finished object. As the first member of the fixture it is also there before app_.Init and
    // outlives the application.
    struct CurrentPlatform {
        platform::Platform platform{std::make_unique<platform::VirtualClock>(), platform::CreateHeadlessVideo()};
        CurrentPlatform() { platform::SetCurrent(&platform); }
    } platform_;  // the screen switches read its clock
    StandInScreens screens_;
    testsupport::KitRecord kit_;
    engine::DisplaySurface display_;
    // Declared last so that it is destroyed first: its sound manager still refers to kit_, and it
    // holds a pointer to display_.
    GameApp app_;
};

TEST_F(GameAppTest, InitRegistersTheScreensLoadsSettingsAndEntersTheMenu) {
    // (the fixture ran Init; its events were cleared, so look at the result)
    EXPECT_EQ(app_.ScreenCount(), 2);
    // Lookup ignores case: "menuscreen" finds the screen named "MENUSCREEN", and "BATTLE" finds
    // "Battle".
    EXPECT_EQ(app_.MenuScreen, app_.FindScreen("menuscreen"));
    EXPECT_EQ(app_.BattleScreen(), app_.FindScreen("BATTLE"));
    EXPECT_EQ(app_.Current(), app_.MenuScreen);
    EXPECT_EQ(engine::CurrentScreen(), app_.MenuScreen);
    EXPECT_EQ(app_.Display, &display_);
    ASSERT_EQ(app_.Pilots.Count(), 1);  // no settings file yet
    EXPECT_STREQ(app_.ActivePilot()->Name, "PLAYER1");

    // The same from the start, in order.
    GameApp second;
    g_events.clear();
    second.Init(&display_);
    // The battle screen is initialized before the menu is entered, and the menu gets 0 as its
    // argument at start-up.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Battle Init", "MENUSCREEN Enter 0"}));
}

TEST_F(GameAppTest, InitWithoutScreensStillLoadsTheSettings) {
    // Replaces the makers the fixture installed. The new application below gets no screens, while
    // app_ keeps the two it already has.
    SetGameScreenMakers({});
    WriteSettings("[SETTINGS]\nMusicVolume=2\nSoundVolume=1\nSoundQuality=3\n");
    GameApp app;
    app.Init(&display_);
    EXPECT_EQ(app.ScreenCount(), 0);
    EXPECT_EQ(app.Current(), nullptr);
    EXPECT_EQ(app.MusicVolume, 2);
    ASSERT_TRUE(app.Sound);
    // A volume level is multiplied by 64 on its way to the sound manager: level 2 gives 128 and
    // level 1 gives 64. The quality is passed on unscaled.
    EXPECT_EQ(app.Sound->MusicVolume(), 128);
    EXPECT_EQ(app.Sound->SfxVolume(), 64);
    EXPECT_EQ(app.Sound->Quality(), 3);
}

TEST_F(GameAppTest, TransitionsBetweenMenuAndBattle) {
    app_.SwitchTo(BATTLE_SCREEN_NAME, GAME_MODE_SURVIVAL);
    app_.BattleScreen()->GameMode = GAME_MODE_SURVIVAL;
    g_events.clear();
    app_.RestartBattle();
    EXPECT_EQ(g_events, (std::vector<std::string>{"Battle Leave", "Battle Enter 3"}));
    EXPECT_EQ(app_.Current(), app_.BattleScreen());
    EXPECT_EQ(engine::CurrentScreen(), app_.BattleScreen());

    g_events.clear();
    // The argument of ReturnToMenu is not the one the menu is entered with: the log shows 0 here,
    // while EndBattle below enters the menu with 1.
    app_.ReturnToMenu(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Battle Leave", "MENUSCREEN Enter 0"}));
    ASSERT_TRUE(app_.Sound->MusicName().has_value());
    EXPECT_TRUE(*app_.Sound->MusicName() == u"music/title.xm");  // the title music comes back

    app_.SwitchTo(BATTLE_SCREEN_NAME, GAME_MODE_CAMPAIGN);
    g_events.clear();
    app_.EndBattle();
    EXPECT_EQ(g_events, (std::vector<std::string>{"Battle Leave", "MENUSCREEN Enter 1"}));
    EXPECT_EQ(Saved(), app_.SettingsText());  // the end of a battle saves
}

// Losing focus silences effects and music, and getting it back turns both on. Suspending leaves
// the kit alone; it is resuming that closes the kit and initializes it again.
TEST_F(GameAppTest, FocusAndPowerReachTheSound) {
    app_.OnDeactivate();
    EXPECT_TRUE(Logged("SetSfxActive 0"));
    EXPECT_TRUE(Logged("SetMusicActive 0"));
    kit_.Clear();
    app_.OnActivate();
    EXPECT_TRUE(Logged("SetSfxActive 1"));
    EXPECT_TRUE(Logged("SetMusicActive 1"));
    kit_.Clear();
    app_.OnPowerSuspend();
    EXPECT_TRUE(kit_.log.empty());
    app_.OnPowerResume();
    EXPECT_TRUE(Logged("Close"));
    // The "Init" line carries arguments after the space, so only its start is compared; rfind with
    // position 0 matches nowhere but at the beginning.
    EXPECT_TRUE(std::any_of(kit_.log.begin(), kit_.log.end(), [](const std::string &l) { return l.rfind("Init ", 0) == 0; }));
}

// Each setter stores the level in the application and hands it on at once, with volumes scaled by
// 64: 3 becomes 192 and 1 becomes 64.
TEST_F(GameAppTest, SettersFollowThroughToTheSound) {
    app_.SetMusicVolume(3);
    app_.SetSoundVolume(1);
    app_.SetAudioQuality(4);
    EXPECT_EQ(app_.MusicVolume, 3);
    EXPECT_EQ(app_.SoundVolume, 1);
    EXPECT_EQ(app_.SoundQuality, 4);
    EXPECT_EQ(app_.Sound->MusicVolume(), 192);
    EXPECT_EQ(app_.Sound->SfxVolume(), 64);
    EXPECT_EQ(app_.Sound->Quality(), 4);
}

// The mode comes from the menu screen's GameMode. In mode 1, status 0 completes the mission, 1
// loses a ship, 2 fails it, and other values change the scores only.
TEST_F(GameAppTest, MissionResultsInThePilotRecord) {
    struct Case {
        int mode, status, mission, score, hiscore;
        // expected afterwards
        int missionAfter, completed, lost, failed, totalScore, hiscoreAfter;
    };
    // Read a row as input, then result. {1, 0, 14, 50, 100, ...} completes mission 14: the pilot
    // moves to 15, MissionsCompleted becomes 1, TotalScore 50, and Hiscore stays at 100 because 50
    // does not beat it.
    const Case cases[] = {
        // campaign: the status counts
        {1, 0, 3, 500, 100, 4, 1, 0, 0, 500, 500},
        {1, 0, 14, 50, 100, 15, 1, 0, 0, 50, 100},
        {1, 0, 15, 700, 100, 15, 0, 0, 0, 700, 700},  // the last mission: no progress, score still counts
        {1, 1, 5, 10, 0, 5, 0, 1, 0, 10, 10},
        {1, 2, 5, 0, 20, 5, 0, 0, 1, 0, 20},
        {1, 7, 5, 30, 20, 5, 0, 0, 0, 30, 30},
        {1, -1, 5, 30, 40, 5, 0, 0, 0, 30, 40},
        // replay and survival, and no mode: only the scores
        {2, 0, 3, 80, 90, 3, 0, 0, 0, 80, 90},
        {3, 1, 3, 95, 90, 3, 0, 0, 0, 95, 95},
        {0, 0, 3, 10, 5, 3, 0, 0, 0, 10, 10},
        // a negative score is no score, and never a high score
        {1, 0, 3, -5, 0, 4, 1, 0, 0, 0, 0},
        {3, 0, 3, -2147483647 - 1, 100, 3, 0, 0, 0, 0, 100},
        {2, 2, 14, 2147483647, 2147483646, 14, 0, 0, 0, 2147483647, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " status " + std::to_string(c.status) + " mission " +
                     std::to_string(c.mission) + " score " + std::to_string(c.score));
        // Without the removal, a file left by the previous row could satisfy the check that this
        // result was saved.
        std::filesystem::remove(SettingsPath());
        app_.MenuScreen->GameMode = c.mode;
        PilotRecord &pilot = *app_.ActivePilot();
        // Assigns into the existing record, so the reference and the application's pointer stay
        // valid while the counters start again from 0.
        pilot = PilotRecord("CASE");
        pilot.Mission = c.mission;
        pilot.Score = c.score;
        pilot.Hiscore = c.hiscore;
        app_.OnMissionResult(c.status);
        EXPECT_EQ(pilot.Mission, c.missionAfter);
        EXPECT_EQ(pilot.MissionsCompleted, c.completed);
        EXPECT_EQ(pilot.ShipsLost, c.lost);
        EXPECT_EQ(pilot.MissionsFailed, c.failed);
        EXPECT_EQ(pilot.TotalScore, c.totalScore);
        EXPECT_EQ(pilot.Hiscore, c.hiscoreAfter);
        // A negative score is also raised to 0 in the record itself, not just left out of the
        // total.
        EXPECT_GE(pilot.Score, 0);
        EXPECT_EQ(Saved(), app_.SettingsText()) << "every result is saved";
    }
    // Totals saturate instead of wrapping.
    app_.MenuScreen->GameMode = GAME_MODE_CAMPAIGN;
    PilotRecord &pilot = *app_.ActivePilot();
    // 2147483000 + 1000 would be 353 above the largest 32-bit value, so the total stops at
    // 2147483647. ShipsLost is already there, and the lost ship must not push it over.
    pilot.TotalScore = 2147483000;
    pilot.ShipsLost = 2147483647;
    pilot.Score = 1000;
    app_.OnMissionResult(1);
    EXPECT_EQ(pilot.TotalScore, 2147483647);
    EXPECT_EQ(pilot.ShipsLost, 2147483647);
}

// What the world reads and books through the application as its pilot host.
TEST_F(GameAppTest, ServesTheWorldAsItsPilotHost) {
    // The calls go through the interface, the way the world makes them, so the test covers the
    // overrides and not just GameApp's own members.
    world::PilotHost &host = app_;
    // ActPilot=1 picks the second pilot line, whose two numbers are mission 4 and difficulty 2.
    // Loading replaces the PLAYER1 record that Init had made.
    WriteSettings("[SETTINGS]\nReverseControl=1\nAutoTarget=0\nActPilot=1\n[PILOTS]\nPilot=\"First\",0,0\n"
                  "Pilot=\"Second\",4,2\n");
    app_.LoadSettings();
    EXPECT_TRUE(host.ReverseControl());
    EXPECT_FALSE(host.AutoTarget());
    EXPECT_EQ(host.PilotDifficulty(), 2);
    EXPECT_EQ(host.PilotName(), "Second");

    PilotRecord &pilot = *app_.Pilots[1];
    // Bookings go to the active pilot and stop at 0: 250 - 100 leaves 150, and taking 1000 more
    // gives 0, not -850.
    host.AddScore(250);
    host.AddScore(-100);
    EXPECT_EQ(pilot.Score, 150);
    host.AddScore(-1000);
    EXPECT_EQ(pilot.Score, 0);
    pilot.Lives = 1;
    // The return value is the new number of lives: 1 + 2 gives 3, and 3 - 5 is held at 0.
    EXPECT_EQ(host.AddLives(2), 3);
    EXPECT_EQ(host.AddLives(-5), 0);
    host.CountLasersFired(4);
    host.CountLasersFired(3);
    // One call feeds two counters, the pilot's running total and the count for the current
    // mission. The inactive pilot stays untouched.
    EXPECT_EQ(pilot.LasersFired, 7);
    EXPECT_EQ(pilot.MissionCounts[0], 7);
    EXPECT_EQ(app_.Pilots[0]->LasersFired, 0);

    // The host reads the global setting at each call, so a change counts without loading the
    // settings again.
    frontend::AutoTarget = 1;
    EXPECT_TRUE(host.AutoTarget());
    app_.CampaignPack = std::make_unique<world::CampaignPack>();  // the application frees both
    app_.Mission = std::make_unique<world::Mission>();

    GameApp empty;  // before any settings: no pilot to book into
    EXPECT_EQ(empty.PilotName(), "");
    EXPECT_EQ(empty.PilotDifficulty(), 0);
    EXPECT_EQ(empty.AddLives(1), 0);
    // Nothing can be checked afterwards; these two calls just have to return although there is no
    // record to write to.
    empty.AddScore(5);
    empty.CountLasersFired(1);
}

TEST(PilotRecord, FieldsByIndexAndSaturatingCounters) {
    PilotRecord pilot("A NAME THAT IS FAR TOO LONG");
    // A name holds 15 characters plus the terminator, so the cut falls just after "IS " and the
    // trailing space stays.
    EXPECT_STREQ(pilot.Name, "A NAME THAT IS ");
    // Every field gets its own index as its value, so the named members below show which index
    // each one belongs to and that no two share storage.
    for (int index = PILOT_FIRST_FIELD; index <= PILOT_LAST_FIELD; ++index) pilot.Field(index) = index;
    EXPECT_EQ(pilot.Mission, 4);
    EXPECT_EQ(pilot.MissileKills, 16);
    EXPECT_EQ(pilot.Replays, 17);
    EXPECT_EQ(pilot.MissionTime, 18);
    EXPECT_EQ(pilot.MissionCounts[0], 19);
    EXPECT_EQ(pilot.MissionCounts[5], 24);
    EXPECT_EQ(pilot.TotalScore, 25);
    EXPECT_EQ(pilot.Score, 26);
    EXPECT_EQ(pilot.Lives, 27);
    EXPECT_EQ(pilot.Hiscore, 28);

    pilot.LasersFired = 2147483600;
    // The total would pass the limit by 53 and is capped, while the mission count simply goes from
    // 19 to 119. Missile kills pair with MissionCounts[5] in the same way: 24 + 2 = 26.
    pilot.CountStatistic(PILOT_LASERS_FIRED, 100);
    EXPECT_EQ(pilot.LasersFired, 2147483647);
    EXPECT_EQ(pilot.MissionCounts[0], 119);
    pilot.CountStatistic(PILOT_MISSILE_KILLS, 2);
    EXPECT_EQ(pilot.MissileKills, 18);
    EXPECT_EQ(pilot.MissionCounts[5], 26);

    pilot.Score = 10;
    pilot.AddScore(-25);
    EXPECT_EQ(pilot.Score, 0);
    // The amount is 64 bits wide, so a value no int can hold arrives whole and is capped only when
    // it is stored.
    pilot.AddScore(int64_t{1} << 40);
    EXPECT_EQ(pilot.Score, 2147483647);

    // A long mission: 30 million frames of 35 ms overflow 32 bits in the product.
    pilot.PlayTime = 100;
    // Frames times milliseconds, divided by 1000, gives seconds: 30000000 * 35 / 1000 = 1050000.
    // The mission time is replaced, since the 18 from above is gone, while the play time is added
    // to.
    pilot.BookMissionTime(30000000, 35);
    EXPECT_EQ(pilot.MissionTime, 1050000);
    EXPECT_EQ(pilot.PlayTime, 1050100);
    pilot.PlayTime = 2147483000;
    // The product is about 4.6e18, which still fits in 64 bits. The seconds from it do not fit in
    // 32, so both fields end at the largest value.
    pilot.BookMissionTime(2147483647, 2147483647);
    EXPECT_EQ(pilot.PlayTime, 2147483647);
    EXPECT_EQ(pilot.MissionTime, 2147483647);
}

// Push takes over the record and returns its index. The storage grows only when full: from 2 to 4
// at the third push, to 7 at the fifth and to 10 at the eighth.
TEST(PilotVector, GrowsAndOwnsItsRecords) {
    PilotVector pilots;
    std::vector<int> capacities;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pilots.Push(new PilotRecord("P")), i);
        capacities.push_back(pilots.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{2, 2, 4, 4, 7, 7, 7, 10}));
    pilots.FreeAll();  // ASan sees any record left behind
    EXPECT_EQ(pilots.Count(), 0);
    EXPECT_EQ(pilots.Capacity(), 0);
}

TEST(Controls, DefaultsAndRebinding) {
    SetDefaultControlTables();
    // Listed in row order. Each row leads to a key id, and the key id leads to the bit the battle
    // reads from g_BattleKeyTable.
    const int bits[] = {CONTROL_UP, CONTROL_DOWN, CONTROL_LEFT, CONTROL_RIGHT, CONTROL_ACCELERATION,
                        CONTROL_BRAKE, CONTROL_LOCK_TARGET, CONTROL_FIRE, CONTROL_CHANGE_WEAPON, CONTROL_HYPERJUMP};
    for (int row = 0; row < CONTROL_ROW_COUNT; ++row)
        EXPECT_EQ(g_BattleKeyTable[ControlKeyId[row]], bits[row]) << "row " << row;
    // The defaults use only key ids below 12, so the rest of the table has to be empty.
    for (int id = 12; id < BATTLE_KEY_COUNT; ++id) EXPECT_EQ(g_BattleKeyTable[id], 0);
    BindControl(CONTROL_ROW_HYPERJUMP, engine::KEY_ID_BACKSPACE, platform::VK_BACK);
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_HYPERJUMP], engine::KEY_ID_BACKSPACE);
    EXPECT_EQ(ControlKeyVk[CONTROL_ROW_HYPERJUMP], static_cast<int>(platform::VK_BACK));
    EXPECT_EQ(g_BattleKeyTable[engine::KEY_ID_BACKSPACE], CONTROL_HYPERJUMP);
    // Row 10 is past the last row and key id 22 past the last id, so both calls are ignored and
    // row 0 keeps its key id 2.
    BindControl(10, 3, 1);
    BindControl(0, 22, 1);
    EXPECT_EQ(ControlKeyId[0], 2);
    GameApp::SetDefaultControls();
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_HYPERJUMP], engine::KEY_ID_APP5);
    // Going back to the defaults also clears the table slot of the key that was bound in between;
    // otherwise Backspace would go on triggering the hyperjump.
    EXPECT_EQ(g_BattleKeyTable[engine::KEY_ID_BACKSPACE], 0);
}

// The whole program on the virtual clock with the game's hooks: the application is made, its
// menu screen runs, the window closes and everything is taken down again.
TEST(GameHooks, StartAndShutDownThroughTheEngine) {
    testing_files::ProgramFolderScope folder;
    // Neither value is a default, so finding them in the running application proves that start-up
    // read this file.
    folder.Write("gamesettings.ini", "[SETTINGS]\nMusicVolume=1\n[PILOTS]\nPilot=\"HOOKED\",2\n");
    StandInScreens screens;
    auto clock = std::make_unique<platform::VirtualClock>();
    // The clock moves into the platform below. This pointer is kept to schedule on it and is valid
    // as long as p lives.
    platform::VirtualClock *c = clock.get();
    platform::Platform p(std::move(clock), platform::CreateHeadlessVideo());
    p.useInstanceLock = false;
    engine::SetGameHooks({CreateGame, DestroyGame, OnLowMemory});
    std::string pilot;
    int musicVolume = -1;
    bool displayOpen = false;
    // Runs inside WinMainBody, the only time the application exists, so the values are copied out
    // for the checks afterwards. The close message is posted even without an application, so a
    // failed start cannot keep the loop running.
    c->At(c->Now() + 1000, [&] {
        if (GameApp *app = TheGameApp()) {
            pilot = app->ActivePilot()->Name;
            musicVolume = app->MusicVolume;
            displayOpen = GameDisplay() && GameDisplay()->pixels && app->Display == GameDisplay();
        }
        p.PostMessage(platform::MSG_CLOSE);
    });
    engine::WinMainBody(p);
    // The hooks are global and would otherwise stay installed for the tests that follow.
    engine::SetGameHooks({});
    EXPECT_EQ(pilot, "HOOKED");
    EXPECT_EQ(musicVolume, 1);
    EXPECT_TRUE(displayOpen);
    EXPECT_GT(g_ticks, 0) << "the menu screen ran";
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "Battle Init");
    // Shut-down leaves the current screen before the application goes, so the menu's Leave has to
    // be the last event.
    EXPECT_EQ(g_events.back(), "MENUSCREEN Leave");
    EXPECT_EQ(TheGameApp(), nullptr);
    EXPECT_EQ(GameDisplay(), nullptr);
}

}  // namespace
