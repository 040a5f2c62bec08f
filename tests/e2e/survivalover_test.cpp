// Survival to the end in the whole program, headless through the game runner over the shipped
// data set with fixed seeds: a pilot of the settings file flies into the arena and does
// nothing (the auto-fire switched off at once, no key held). The raiders make their passes and shoot
// the ship down again and again; a wave left unbroken is joined by the next; the last life
// ends the game on the survival page that shows no new hiscore, and the record keeps its best.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frontend/app/gameapp.h"
#include "frontend/app/pilotrecord.h"
#include "frontend/battle/battlescreen.h"
#include "game/scene.h"
#include "lib/autopilot.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "programhooks.h"
#include "resultsrun_local.h"

namespace {

// ACE, three campaign missions into the game, with a best score no idle flight reaches.
constexpr const char *SETTINGS =
    "[SETTINGS]\nFirstRun=0\nActPilot=0\n\n[PILOTS]\nPilot=\"ACE\",3,0,5,3,1,1,1000,2000,10,500,4,20,2,90000\n";
// Main menu -> Free Game -> Survival (below Replay) -> the hangar -> launch.
constexpr const char *MENU_WALK = "7000 press down\n7200 press return\n9000 press down\n9100 press return\n11100 press right\n";
constexpr uint32_t FLIGHT_START_MS = 11500;
constexpr uint32_t GIVE_UP_MS = 900000;

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

TEST(SurvivalOver, AnIdlePilotLosesEveryLifeToTheRaidersAndTheGameEndsWithoutANewHiscore) {
    e2e::BattleFolder folder(SETTINGS);
    tools::InputScript script;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript(std::string(MENU_WALK) + std::to_string(GIVE_UP_MS) + " quit\n", script, error))
        << error;

    tools::Autopilot idle({});
    e2e::ResultsSeen results;
    std::vector<int> lives;  // the pilot's lives, each change once
    std::set<std::string> raiders, raidersDown;
    bool supplies = false;
    int score = -1;
    tools::GameRunOptions options;
    options.programFolder = folder.Root();
    options.outFolder = folder.Root();
    options.watchPeriodMs = 50;
    options.watch = [&](uint32_t ms, std::vector<tools::InputEvent> &post) {
        const frontend::BattleScreen *battle = frontend::TheBattleScreen();
        const frontend::GameApp *app = frontend::TheGameApp();
        const frontend::PilotRecord *pilot = app ? app->ActivePilot() : nullptr;
        if (ms < FLIGHT_START_MS || !battle || !pilot) return;
        if (results.EndRunAfter(ms, post)) {
            if (results.shownAtMs == ms) score = pilot->Score;
            return;
        }
        if (!battle->World) return;
        if (lives.empty() || lives.back() != pilot->Lives) lives.push_back(pilot->Lives);
        for (const world::KXObject *o : battle->World->Objects()) {
            supplies = supplies || StartsWith(o->Name, "Drop");
            if (!StartsWith(o->Name, "W")) continue;
            raiders.insert(o->Name);
            if (o->exploding) raidersDown.insert(o->Name);
        }
        const frontend::StylusZoneRect &zone = battle->StylusZone[frontend::ZONE_AUTOFIRE - 1];
        idle.SetAutoFireSwitch((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
        idle.Step(battle->World, ms, post);
    };
    const tools::GameRunResult run = tools::RunGame(ProgramGameHooks(), script, options);
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_TRUE(results.shown) << "no results page by " << run.endMs << " ms";

    // Three lives, two comebacks, no life won; the raiders did it: most of them were still
    // flying at the end (a few collide in the melee), the waves never broke up by
    // themselves (no supplies were dropped), and the first wave got company.
    EXPECT_EQ(lives, (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(supplies);
    EXPECT_TRUE(raiders.count("W2R0")) << "no second wave";
    EXPECT_LT(raidersDown.size() * 2, raiders.size()) << raidersDown.size() << " of " << raiders.size() << " raiders down";

    // The survival page without a new hiscore: the score of the game, lower than the best.
    EXPECT_EQ(results.page, "SURVBAD");
    EXPECT_EQ(results.labels["SCORE"], std::to_string(score));
    EXPECT_LT(score, 90000);
    ASSERT_EQ(results.labels.count("HISCORE"), 1u);
    EXPECT_NE(results.labels["HISCORE"], "New Hiscore:");

    const std::string settings = folder.Settings();
    const std::vector<e2e::SavedPilot> pilots = e2e::SavedPilots(settings);
    ASSERT_EQ(pilots.size(), 1u) << settings;
    const e2e::SavedPilot &ace = pilots[0];
    ASSERT_EQ(ace.values.size(), size_t{e2e::SavedPilot::COUNT}) << settings;
    using P = e2e::SavedPilot;
    // The page's flight numbers are what the record gained: the time flown, the first volley
    // of the auto-fire before it was switched off and no hit, no missile, nothing destroyed.
    const long flown = ace.values[P::PLAY_TIME] - 1000, fired = ace.values[P::LASERS_FIRED] - 2000;
    EXPECT_GT(flown, 90);
    EXPECT_EQ(results.labels["TIME"], e2e::Clock(flown));
    EXPECT_LE(fired, 4);
    EXPECT_EQ(results.labels["LASERHIT"], e2e::HitLine(0, fired));
    EXPECT_EQ(results.labels["MISSILEHIT"], "0/0  0%");
    EXPECT_EQ(results.labels["SHIPS"], "0");
    // Survival books nothing of the campaign: progress, counters and the best score stay.
    struct Expected {
        int field;
        long value;
        const char *what;
    };
    const Expected expected[] = {
        {P::MISSION, 3, "Mission"},       {P::DIFFICULTY, 0, "Difficulty"},     {P::PLAYED, 5, "MissionsPlayed"},
        {P::COMPLETED, 3, "MissionsCompleted"}, {P::FAILED, 1, "MissionsFailed"}, {P::LOST, 1, "ShipsLost"},
        {P::MISSILES_FIRED, 10, "MissilesFired"}, {P::LASER_HITS, 500, "LaserHits"},
        {P::MISSILE_HITS, 4, "MissileHits"}, {P::LASER_KILLS, 20, "LaserKills"}, {P::MISSILE_KILLS, 2, "MissileKills"},
        {P::HISCORE, 90000, "Hiscore"},
    };
    for (const Expected &e : expected) EXPECT_EQ(ace.values[e.field], e.value) << e.what << "\n" << settings;
}

}  // namespace
