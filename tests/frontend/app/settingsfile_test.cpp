// "gamesettings.ini": the written text, reading it back, damaged and partial files, and saves
// that fail or are cut short.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "frontend/app/controls.h"
#include "frontend/app/gameapp.h"
#include "settingsfixture.h"

namespace {

using namespace frontend;
using apptest::SettingsFixture;
using apptest::SettingsTest;

// The known state of the golden file: two pilots with the fields the file never keeps set
// too, a value that only has to be nonzero, and one control rebound.
void SetGoldenState(GameApp &app) {
    // Fills both the application and the globals. ReverseControl, AutoTarget and the control
    // tables live outside GameApp, so they keep these values after app is destroyed.
    app.ModLod = -1;
    app.IsLight = 0;
    app.DrawNebulas = 1;
    app.EngineTrails = 0;
    app.SoundVolume = 3;
    app.MusicVolume = 2;
    app.SoundQuality = 4;
    // Saved as 1, not as 5: the reader accepts only 0 and 1 for this key, and the round trip below
    // gets 1 back.
    ReverseControl = 5;
    app.DrawGradient = 0;
    AutoTarget = 1;
    app.ActPilot = 1;
    app.FirstRun = 1;
    app.DitherTextures = 7;
    auto *ace = new PilotRecord("ACE");
    const int32_t kept[] = {3, 2, 10, 3, 4, 2, 3725, 1500, 40, 900, 25, 120, 12};
    // The 13 values go to the consecutive indices 4 to 16, from Mission to MissileKills, in the
    // order a pilot line stores them.
    for (int i = 0; i < 13; ++i) ace->Field(PILOT_MISSION + i) = kept[i];
    // Indices 17 to 27 are not written to the file. The 9s make a mistake visible, because one
    // would turn up in the text or after loading.
    for (int index = PILOT_REPLAYS; index <= PILOT_LIVES; ++index) ace->Field(index) = 9;
    ace->Hiscore = 5400;
    // From here on the list owns the record, so nothing in this function deletes it.
    app.Pilots.Push(ace);
    app.Pilots.Push(new PilotRecord("ROOKIE"));
    // Key id 12 lies outside the default bindings, so the file must carry a changed table slot as
    // well as a changed row.
    BindControl(CONTROL_ROW_FIRE, 12, 32);
}

TEST_F(SettingsTest, SaveWritesTheGoldenText) {
    GameApp app;
    SetGoldenState(app);
    ASSERT_TRUE(app.SaveSettings());
    EXPECT_EQ(Saved(), SettingsFixture("golden.ini"));
    // A save goes through a temporary file; after a successful one, nothing but the settings file
    // may remain.
    EXPECT_EQ(StrayFiles(), 0);
    // A second save over the first replaces it with the same text.
    ASSERT_TRUE(app.SaveSettings());
    EXPECT_EQ(Saved(), SettingsFixture("golden.ini"));
}

// Saves from one application and loads into a second one, then saves again. Comparing both texts
// catches a field that is written in one form and read in another.
TEST_F(SettingsTest, RoundTripKeepsEveryStoredField) {
    std::string first;
    {
        GameApp app;
        SetGoldenState(app);
        // These replace golden values with ones the reader takes unchanged, so they can be
        // compared directly after loading.
        app.ModLod = 2;
        app.DitherTextures = 1;
        app.ActPilot = 2;
        auto *third = new PilotRecord("A\"B\\C");  // the reader's escapes survive a save
        // A different value in each field shows up any two that are swapped. Mission and
        // Difficulty are then set within their ranges, as 4000 and 5000 would be clamped on
        // loading.
        for (int index = PILOT_FIRST_FIELD; index <= PILOT_LAST_FIELD; ++index) third->Field(index) = index * 1000;
        third->Mission = 15;
        third->Difficulty = 2;
        app.Pilots.Push(third);
        ASSERT_TRUE(app.SaveSettings());
        first = Saved();
    }
    // The globals outlive the first application. Without this reset they would still hold the
    // expected values, and the checks would pass even if loading ignored them.
    SetDefaultControlTables();
    ReverseControl = AutoTarget = 0;

    GameApp app;
    app.LoadSettings();
    EXPECT_EQ(app.ModLod, 2);
    EXPECT_EQ(app.IsLight, 0);
    EXPECT_EQ(app.DrawNebulas, 1);
    EXPECT_EQ(app.EngineTrails, 0);
    EXPECT_EQ(app.SoundVolume, 3);
    EXPECT_EQ(app.MusicVolume, 2);
    EXPECT_EQ(app.SoundQuality, 4);
    EXPECT_EQ(ReverseControl, 1);
    EXPECT_EQ(app.DrawGradient, 0);
    EXPECT_EQ(AutoTarget, 1);
    EXPECT_EQ(app.ActPilot, 2);
    EXPECT_EQ(app.FirstRun, 0);  // every saved file says the controls page was seen
    EXPECT_EQ(app.DitherTextures, 1);

    ASSERT_EQ(app.Pilots.Count(), 3);
    EXPECT_STREQ(app.Pilots[0]->Name, "ACE");
    EXPECT_STREQ(app.Pilots[1]->Name, "ROOKIE");
    EXPECT_STREQ(app.Pilots[2]->Name, "A\"B\\C");
    const int32_t kept[] = {3, 2, 10, 3, 4, 2, 3725, 1500, 40, 900, 25, 120, 12};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(app.Pilots[0]->Field(PILOT_MISSION + i), kept[i]) << "index " << 4 + i;
    EXPECT_EQ(app.Pilots[0]->Hiscore, 5400);
    const PilotRecord &third = *app.Pilots[2];
    EXPECT_EQ(third.Mission, 15);
    EXPECT_EQ(third.Difficulty, 2);
    // Starts at MissionsPlayed because Mission and Difficulty were set separately. Index 16, for
    // example, must come back as 16000.
    for (int index = PILOT_MISSIONS_PLAYED; index <= PILOT_MISSILE_KILLS; ++index)
        EXPECT_EQ(third.Field(index), index * 1000) << "index " << index;
    EXPECT_EQ(third.Hiscore, 28000);
    // The first pilot had 9 in these fields and the third 17000 to 27000. They come back as 0
    // because the file has no place for them.
    for (const PilotRecord *pilot : app.Pilots)
        for (int index = PILOT_REPLAYS; index <= PILOT_LIVES; ++index)
            EXPECT_EQ(pilot->Field(index), 0) << pilot->Name << " index " << index;

    EXPECT_EQ(ControlKeyVk[CONTROL_ROW_FIRE], 32);
    EXPECT_EQ(ControlKeyId[CONTROL_ROW_FIRE], 12);
    // The row and the table are stored under separate keys, so both have to be read for the fire
    // key to work in battle.
    EXPECT_EQ(g_BattleKeyTable[12], CONTROL_FIRE);
    // Saving what was read gives the same file again.
    ASSERT_TRUE(app.SaveSettings());
    EXPECT_EQ(Saved(), first);
}

// What a file's [PILOTS] section gives.
struct PilotCase {
    // Shown as the trace when a check fails, so it states the rule that the row tests.
    const char *what;
    // Placed right after the [PILOTS] heading; an empty string leaves the section without lines.
    const char *section;
    std::vector<std::string> names;         // expected names in order
    std::vector<std::vector<int>> fields;   // expected indices 4..16 and 28 of each, when given
};

// Reading goes line by line and stops at the first one that starts with a number. Records read
// before it are kept, and if there are none, a single PLAYER1 is made.
TEST_F(SettingsTest, PilotTablesMalformedAndDamaged) {
    // In the WILD row, mission 99 becomes 15 and difficulty 7 becomes 2, the tops of their ranges,
    // while the negative counters and the -400 high score become 0. Small positive values pass
    // through unchanged.
    const PilotCase cases[] = {
        {"an empty section keeps one pilot", "", {"PLAYER1"}, {}},
        {"a first value that is a number stops at once", "Pilot=5,1,2\nPilot=\"LATE\",1\n", {"PLAYER1"}, {}},
        {"a later numeric line stops the table there",
         "Pilot=\"ONE\",1,1\nPilot=7\nPilot=\"THREE\",2\n", {"ONE"}, {}},
        {"a line without values reads as a number and stops", "Pilot=\nPilot=\"B\"\n", {"PLAYER1"}, {}},
        {"a key without values gives a record with an empty name", "Pilot=\"A\",1\nPilot=;\n", {"A", ""},
         {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"a pilot line after a key without values fills that record", "Pilot=;\nPilot=\"B\",2\n", {"B"}, {}},
        {"a long name is cut to 15 characters", "Pilot=\"ABCDEFGHIJKLMNOPQRST\",1\n", {"ABCDEFGHIJKLMNO"}, {}},
        {"missing values read as 0", "Pilot=\"SHORT\",4,1\n", {"SHORT"},
         {{4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"values of another type read as 0",
         "Pilot=\"TEXT\",\"x\",_1.5,3,4,5,6,7,8,9,10,11,12,13,\"hi\"\n", {"TEXT"},
         {{0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0}}},
        {"progress and difficulty are clamped, counters kept at 0 or above",
         "Pilot=\"WILD\",99,7,-1,-5,-9999,2,-30,1,1,1,1,1,1,-400\nPilot=\"LOW\",-2,-1\n", {"WILD", "LOW"},
         {{15, 2, 0, 0, 0, 2, 0, 1, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"largest values stay", "Pilot=\"MAX\",15,2,2147483647,1,1,1,2147483647,1,1,1,1,1,1,2147483647\n", {"MAX"},
         {{15, 2, 2147483647, 1, 1, 1, 2147483647, 1, 1, 1, 1, 1, 1, 2147483647}}},
        {"a stray key shares the occurrence of a pilot line",
         "Pilot=\"P0\",1\nPilot=\"P1\",2\nJunk=1\n", {"P0", "P1"}, {}},
    };
    for (const PilotCase &c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(std::string("[SETTINGS]\nActPilot=0\n[PILOTS]\n") + c.section);
        GameApp app;
        app.LoadSettings();
        // Has to stop the test on a mismatch, because the loop below indexes the pilots by the
        // expected count.
        ASSERT_EQ(app.Pilots.Count(), static_cast<int>(c.names.size()));
        for (size_t p = 0; p < c.names.size(); ++p) {
            EXPECT_EQ(app.Pilots[static_cast<int>(p)]->Name, c.names[p]);
            // Rows that are only about names give no field lists, and the fields of their pilots
            // are not compared.
            if (p >= c.fields.size()) continue;
            const PilotRecord &pilot = *app.Pilots[static_cast<int>(p)];
            for (int v = 0; v < 14; ++v) {
                // The first 13 values map to indices 4 to 16 and the last one jumps to 28,
                // Hiscore, because the indices between are not stored.
                const int index = v < 13 ? PILOT_MISSION + v : PILOT_HISCORE;
                EXPECT_EQ(pilot.Field(index), c.fields[p][static_cast<size_t>(v)]) << "index " << index;
            }
        }
        EXPECT_EQ(app.ActPilot, 0);
    }
}

// Defaults of a GameApp with no file at all: the constructor values, the default controls.
void ExpectDefaults(const GameApp &app) {
    // Also checks the globals, so it is meant to be called right after LoadSettings, before
    // anything else changes them.
    EXPECT_EQ(app.ModLod, 0);
    EXPECT_EQ(app.IsLight, 1);
    EXPECT_EQ(app.DrawNebulas, 1);
    EXPECT_EQ(app.EngineTrails, 1);
    EXPECT_EQ(app.SoundVolume, 0);
    EXPECT_EQ(app.MusicVolume, 0);
    EXPECT_EQ(app.SoundQuality, 0);
    EXPECT_EQ(ReverseControl, 0);
    EXPECT_EQ(app.DrawGradient, 0);
    EXPECT_EQ(AutoTarget, 0);
    EXPECT_EQ(app.ActPilot, 0);
    EXPECT_EQ(app.FirstRun, 1);
    EXPECT_EQ(app.DitherTextures, 0);
    for (int row = 0; row < CONTROL_ROW_COUNT; ++row) {
        EXPECT_EQ(ControlKeyVk[row], DEFAULT_CONTROLS[row].vk) << "row " << row;
        EXPECT_EQ(ControlKeyId[row], DEFAULT_CONTROLS[row].keyId) << "row " << row;
    }
    // Comparing the whole table, and not just the slots of the default keys, also catches a slot
    // left over from an earlier binding.
    for (int id = 0; id < BATTLE_KEY_COUNT; ++id) EXPECT_EQ(g_BattleKeyTable[id], DefaultBattleKeyTable[id]);
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndOnePilot) {
    BindControl(CONTROL_ROW_UP, 20, 65);  // whatever was bound before goes
    // ReverseControl here and ModLod below start at values other than their defaults, so the test
    // shows that loading resets them even without a file, instead of leaving them as they were.
    ReverseControl = 1;
    GameApp app;
    app.ModLod = 2;
    app.LoadSettings();
    ExpectDefaults(app);
    ASSERT_EQ(app.Pilots.Count(), 1);
    EXPECT_STREQ(app.Pilots[0]->Name, "PLAYER1");
    EXPECT_EQ(app.ActivePilot(), app.Pilots[0]);
    for (int index = PILOT_FIRST_FIELD; index <= PILOT_LAST_FIELD; ++index) EXPECT_EQ(app.Pilots[0]->Field(index), 0);
}

TEST_F(SettingsTest, MissingSectionsAndKeysGiveTheirDefaults) {
    // Four ways to have no usable value: an empty file, an empty section, the key in a section
    // that is not read, and values of the wrong type, such as a string or _1.0 where an integer
    // belongs.
    const char *files[] = {
        "",
        "[SETTINGS]\n",
        "[OTHER]\nModLod=2\n",
        "[SETTINGS]\nModLod=\"two\"\nIsLight=_1.0\n[CONTROLS]\nKey0=\"up\"\n",
    };
    for (const char *text : files) {
        SCOPED_TRACE(text);
        WriteSettings(text);
        SetDefaultControlTables();
        GameApp app;
        app.LoadSettings();
        ExpectDefaults(app);
        EXPECT_EQ(app.Pilots.Count(), 1);
    }
    // Keys that are there are taken; the rest keep their defaults.
    WriteSettings("[SETTINGS]\nSoundVolume=4\nAutoTarget=1\n[PILOTS]\nPilot=\"X\",1\n[CONTROLS]\nKey3=65\n"
                  "KeyIsNormal3=14\ng_BattleKeyTable14=2\n");
    GameApp app;
    app.LoadSettings();
    EXPECT_EQ(app.SoundVolume, 4);
    EXPECT_EQ(AutoTarget, 1);
    EXPECT_EQ(app.MusicVolume, 0);
    EXPECT_EQ(app.IsLight, 1);
    EXPECT_EQ(ControlKeyVk[3], 65);
    EXPECT_EQ(ControlKeyId[3], 14);
    EXPECT_EQ(g_BattleKeyTable[14], CONTROL_RIGHT);
    EXPECT_EQ(ControlKeyVk[2], 37);
    // Slot 1 is the default key of the same control and the file does not mention it, so it keeps
    // its bit. After this load both slot 1 and slot 14 steer right.
    EXPECT_EQ(g_BattleKeyTable[1], CONTROL_RIGHT);
}

// A value outside the range is not moved to the nearest limit: SoundVolume=5 gives the default 0,
// not 4, and IsLight=2 gives 1.
TEST_F(SettingsTest, OutOfRangeValuesTakeTheKeysDefault) {
    struct Case {
        const char *line;  // one line of [SETTINGS] or [CONTROLS]
        // Exactly one of member and global is set in each row, since some settings live in GameApp
        // and others in globals.
        int GameApp::*member;
        int *global;
        int expected;
    };
    // Limits are tested from both sides. A key id may be -1 to 21, so -2 and 22 fall back to 11.
    // The table slot goes by bits, not size: 3075 = 2048 + 1024 + 2 + 1 is taken, while the
    // smaller 16 gives the default 8.
    const Case cases[] = {
        {"[SETTINGS]\nModLod=3", &GameApp::ModLod, nullptr, 0},
        {"[SETTINGS]\nModLod=2", &GameApp::ModLod, nullptr, 2},
        {"[SETTINGS]\nModLod=-9999", &GameApp::ModLod, nullptr, 0},
        {"[SETTINGS]\nIsLight=2", &GameApp::IsLight, nullptr, 1},
        {"[SETTINGS]\nIsLight=0", &GameApp::IsLight, nullptr, 0},
        {"[SETTINGS]\nDrawNebulas=-1", &GameApp::DrawNebulas, nullptr, 1},
        {"[SETTINGS]\nEngineTrails=0", &GameApp::EngineTrails, nullptr, 0},
        {"[SETTINGS]\nSoundVolume=5", &GameApp::SoundVolume, nullptr, 0},
        {"[SETTINGS]\nSoundVolume=4", &GameApp::SoundVolume, nullptr, 4},
        {"[SETTINGS]\nMusicVolume=-9999", &GameApp::MusicVolume, nullptr, 0},
        {"[SETTINGS]\nMusicVolume=-1", &GameApp::MusicVolume, nullptr, 0},
        {"[SETTINGS]\nSoundQuality=9", &GameApp::SoundQuality, nullptr, 0},
        {"[SETTINGS]\nSoundQuality=3", &GameApp::SoundQuality, nullptr, 3},
        {"[SETTINGS]\nReverseControl=3", nullptr, &ReverseControl, 0},
        {"[SETTINGS]\nDrawGradient=1", &GameApp::DrawGradient, nullptr, 1},
        {"[SETTINGS]\nAutoTarget=-4", nullptr, &AutoTarget, 0},
        {"[SETTINGS]\nFirstRun=0", &GameApp::FirstRun, nullptr, 0},
        {"[SETTINGS]\nFirstRun=12", &GameApp::FirstRun, nullptr, 1},
        {"[SETTINGS]\nDitherTextures=100", &GameApp::DitherTextures, nullptr, 0},
        {"[CONTROLS]\nKey5=256", nullptr, &ControlKeyVk[5], 52},
        {"[CONTROLS]\nKey5=-9999", nullptr, &ControlKeyVk[5], 52},
        {"[CONTROLS]\nKey5=255", nullptr, &ControlKeyVk[5], 255},
        {"[CONTROLS]\nKeyIsNormal5=22", nullptr, &ControlKeyId[5], 11},
        {"[CONTROLS]\nKeyIsNormal5=-9999", nullptr, &ControlKeyId[5], 11},
        {"[CONTROLS]\nKeyIsNormal5=-2", nullptr, &ControlKeyId[5], 11},
        {"[CONTROLS]\nKeyIsNormal5=-1", nullptr, &ControlKeyId[5], -1},
        {"[CONTROLS]\nKeyIsNormal5=21", nullptr, &ControlKeyId[5], 21},
        {"[CONTROLS]\ng_BattleKeyTable3=-9999", nullptr, &g_BattleKeyTable[3], 8},
        {"[CONTROLS]\ng_BattleKeyTable3=16", nullptr, &g_BattleKeyTable[3], 8},
        {"[CONTROLS]\ng_BattleKeyTable3=4096", nullptr, &g_BattleKeyTable[3], 8},
        {"[CONTROLS]\ng_BattleKeyTable3=0", nullptr, &g_BattleKeyTable[3], 0},
        {"[CONTROLS]\ng_BattleKeyTable3=3075", nullptr, &g_BattleKeyTable[3], 3075},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        WriteSettings(std::string(c.line) + "\n");
        GameApp app;
        app.LoadSettings();
        // A member pointer needs the application it belongs to, so it is applied to the one just
        // loaded; a global is read directly.
        EXPECT_EQ(c.member ? app.*c.member : *c.global, c.expected);
    }
}

// Unlike the other settings, this one is clamped: with three pilots, 3 and 400 both give the last
// index 2, and negative values give 0. The result is always a valid index into Pilots.
TEST_F(SettingsTest, ActPilotIsClampedIntoThePilots) {
    const struct {
        const char *value;
        int expected;
    } cases[] = {{"0", 0}, {"2", 2}, {"3", 2}, {"400", 2}, {"-1", 0}, {"-9999", 0}, {"\"one\"", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        WriteSettings(std::string("[SETTINGS]\nActPilot=") + c.value +
                      "\n[PILOTS]\nPilot=\"A\"\nPilot=\"B\"\nPilot=\"C\"\n");
        GameApp app;
        app.LoadSettings();
        EXPECT_EQ(app.ActPilot, c.expected);
        EXPECT_EQ(app.ActivePilot(), app.Pilots[c.expected]);
    }
    // Without a pilot section the single PLAYER1 is added, and the clamp has to use that count of
    // one: 3 becomes 0.
    WriteSettings("[SETTINGS]\nActPilot=3\n");
    GameApp app;
    app.LoadSettings();
    EXPECT_EQ(app.ActPilot, 0);
    EXPECT_STREQ(app.ActivePilot()->Name, "PLAYER1");
}

// The data set ships the first settings in "data.zip"; a saved file beside it wins from then on.
TEST_F(SettingsTest, ShippedDefaultsComeFromTheDataSetUntilTheFirstSave) {
    // The archive has to be in the folder before the new file manager is made, because that is
    // when it gets mounted.
    std::filesystem::copy_file(std::filesystem::path(MORVANE_PROGRAM_DIR) / "data.zip", folder_.Root() / "data.zip");
    engine::SetEngineFileManager(std::make_unique<engine::FileManager>());  // mounts the copy
    GameApp app;
    app.LoadSettings();
    EXPECT_EQ(app.SoundVolume, 4);
    EXPECT_EQ(app.MusicVolume, 3);
    EXPECT_EQ(app.SoundQuality, 2);
    EXPECT_EQ(AutoTarget, 1);
    EXPECT_EQ(app.FirstRun, 1);
    ASSERT_EQ(app.Pilots.Count(), 2);
    EXPECT_EQ(app.ActivePilot(), app.Pilots[0]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(app.Pilots[i]->Name, i == 0 ? "PLAYER1" : "PLAYER2");
        EXPECT_EQ(app.Pilots[i]->Difficulty, 1);
        EXPECT_EQ(app.Pilots[i]->Mission, 0);
    }
    for (int row = 0; row < CONTROL_ROW_COUNT; ++row) EXPECT_EQ(ControlKeyId[row], DEFAULT_CONTROLS[row].keyId);
    // Every key the save writes is in the shipped file, in the save's order and form; only
    // the first-run flag differs (a save always clears it).
    std::string shipped;
    {
        // Read in binary mode so that the comparison with the saved text covers the line ends as
        // well.
        std::ifstream in(std::filesystem::path(MORVANE_SOURCE_DIR) / "data/archive/gamesettings.ini", std::ios::binary);
        shipped.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string saved = app.SettingsText();
    const size_t firstRun = saved.find("FirstRun=0\n");
    // Stops the test if the line is missing; the index on the next line would otherwise be
    // computed from npos.
    ASSERT_NE(firstRun, std::string::npos);
    // "FirstRun=" has 9 characters, so this replaces the digit after it and leaves the rest of the
    // text as saved.
    saved[firstRun + 9] = '1';
    EXPECT_EQ(shipped, saved);

    // Differs from the shipped 4, so the second application can have got it only from the saved
    // file.
    app.SoundVolume = 1;
    ASSERT_TRUE(app.SaveSettings());
    GameApp again;
    again.LoadSettings();
    EXPECT_EQ(again.SoundVolume, 1);
    EXPECT_EQ(again.FirstRun, 0);
}

// ---- saves that fail ---------------------------------------------------------------------------

// Runs body in a child process and returns its exit code (or 128 + signal).
template <typename Body>
int InChild(Body body) {
    // Flushes the output buffers before the fork; otherwise the child would own a copy of
    // unwritten text that could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    // The child shares only the files on disk with the test and has its own copy of the memory.
    // _exit ends it without running the exit handlers and static destructors inherited from the
    // test program.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(SettingsTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
    const std::string old = "[SETTINGS]\nModLod=1\n";
    WriteSettings(old);
    // Without write permission on the folder, no file can be created in it or renamed over
    // another, so the save cannot even begin its temporary file.
    ASSERT_EQ(chmod(folder_.Root().c_str(), 0555), 0);
    // Root ignores permissions: the save runs as an unprivileged user then.
    const int code = InChild([] {
        // The group is changed first, because after giving up the user id the process may no
        // longer change it. Code 3 keeps a failed set-up apart from 0, a reported failure, and 1,
        // a save that claimed success.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
        GameApp app;
        app.Pilots.Push(new PilotRecord("NEW"));
        return app.SaveSettings() ? 1 : 0;
    });
    // Comes before the checks so that the folder can be cleaned up whatever they find; its files
    // cannot be removed without write permission.
    chmod(folder_.Root().c_str(), 0755);
    EXPECT_EQ(code, 0) << "the save must report its failure";
    EXPECT_EQ(Saved(), old);
    EXPECT_EQ(StrayFiles(), 0);
}

TEST_F(SettingsTest, SaveWithAFailingWriteKeepsTheOldFile) {
    const std::string old = SettingsFixture("golden.ini");
    WriteSettings(old);
    // The file-size limit makes the write itself fail part way (EFBIG instead of the signal).
    const int code = InChild([] {
        // The default action of SIGXFSZ would kill the child. Ignored, it lets the write return an
        // error, which SaveSettings has to notice and report.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes is less than the settings text needs, so the write starts and then fails. The
        // limit is set in the child and does not affect the test process.
        rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        GameApp app;
        for (int i = 0; i < 4; ++i) app.Pilots.Push(new PilotRecord("MANY"));
        return app.SaveSettings() ? 1 : 0;
    });
    EXPECT_EQ(code, 0) << "the save must report its failure";
    EXPECT_EQ(Saved(), old);
    EXPECT_EQ(StrayFiles(), 0);
}

// Two states that give files of different lengths and contents.
std::string StateText(GameApp &app, int which) {
    // Emptied first, so the result depends only on which and not on earlier calls. Besides
    // returning the text, the function leaves app in that state, and some callers want only this
    // effect.
    app.Pilots.FreeAll();
    for (int i = 0; i < (which ? 3 : 1); ++i) {
        auto *pilot = new PilotRecord(which ? "SECOND" : "FIRST");
        pilot->PlayTime = which ? 123456 : 7;
        app.Pilots.Push(pilot);
    }
    return app.SettingsText();
}

// A reader must find one of two complete texts after a kill at any moment. The test alternates
// between two states in a child, kills it at random times and compares the file with both.
TEST_F(SettingsTest, KilledDuringSavesLeavesTheOldOrTheNewFile) {
    GameApp app;
    const std::string texts[2] = {StateText(app, 0), StateText(app, 1)};
    ASSERT_NE(texts[0], texts[1]);
    // Computing the second text left app in state 1. The start file has to hold state 0, so that
    // one of the two texts is there before the first kill.
    StateText(app, 0);
    ASSERT_TRUE(app.SaveSettings());

    constexpr int kSaves = 1000;
    auto saveLoop = [&app] {
        for (int i = 1; i <= kSaves; ++i) {
            // Odd rounds save state 1 and even ones state 0, so consecutive saves always change
            // the contents and the length of the file.
            StateText(app, i % 2);
            if (!app.SaveSettings()) return 1;
        }
        return 0;
    };
    // How long the saves take, to spread the kills over them.
    const auto start = std::chrono::steady_clock::now();
    // One undisturbed run gives the duration and also proves that the loop works, so that later
    // failures come from the kills.
    ASSERT_EQ(InChild(saveLoop), 0);
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(Saved(), texts[0]);  // an even number of saves ends on the first state

    std::mt19937 random(12345);
    // The fixed seed repeats the same random sequence, scaled to the measured time. The upper end
    // is at least 1000 microseconds, which keeps the range usable even if the run was very quick.
    std::uniform_int_distribution<long> delay(0, std::max<long>(full.count(), 1000));
    int killedMidway = 0;
    for (int round = 0; round < 12; ++round) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) _exit(saveLoop());
        usleep(static_cast<useconds_t>(delay(random)));
        // SIGKILL cannot be caught, so the child has no chance to finish its write or remove its
        // temporary file.
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting comes before reading the file, so the child is certainly gone and can no longer
        // change what is compared.
        waitpid(pid, &status, 0);
        // A child that finished its saves before the signal has exited normally and is not
        // counted.
        if (WIFSIGNALED(status)) ++killedMidway;
        const std::string now = Saved();
        EXPECT_TRUE(now == texts[0] || now == texts[1]) << "round " << round << ": " << now.size() << " bytes";
    }
    // If no kill hit a running child, the rounds above would have proved nothing about interrupted
    // saves.
    EXPECT_GT(killedMidway, 0);
    // A save that was cut off leaves at most its own temporary file behind.
    EXPECT_LE(StrayFiles(), killedMidway);
    // The file has to load normally even with temporary files left beside it.
    GameApp reader;
    reader.LoadSettings();
    EXPECT_GE(reader.Pilots.Count(), 1);
}

}  // namespace
