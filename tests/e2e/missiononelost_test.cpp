// Mission 1 lost in the whole program, headless through the game runner over the shipped data
// set with fixed seeds: a pilot of the settings file, on hard, goes from the main menu through
// the first e-mail and the hangar onto the range; the autopilot flies the checkpoint course,
// rams the three marked rocks and then keeps the target drone on its tail, never firing back,
// until the drone's guns bring the ship down. The failure page of the mission's group shows
// the flight's numbers and the pilot's record books a ship lost and no progress.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/battle/battlescreen.h"
#include "game/scene.h"
#include "lib/autopilot.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "programhooks.h"
#include "resultsrun_local.h"

namespace {

// ACE on hard (the drone's guns hit hardest), new to the campaign.
constexpr const char *SETTINGS =
    "[SETTINGS]\nFirstRun=0\nActPilot=0\n\n[PILOTS]\nPilot=\"ACE\",0,2,0,0,0,0,0,0,0,0,0,0,0,0\n";
// Main menu: Campaign; the first e-mail opened; the hangar; launch.
constexpr const char *MENU_WALK = "7000 press return\n8800 press return\n9600 press right\n11600 press right\n";
constexpr uint32_t FLIGHT_START_MS = 12000;
constexpr uint32_t GIVE_UP_MS = 600000;

TEST(MissionOneLost, ShotDownByTheDroneTheFailurePageShowsTheFlightAndThePilotBooksAShipLost) {
    e2e::BattleFolder folder(SETTINGS);
    tools::InputScript script;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript(std::string(MENU_WALK) + std::to_string(GIVE_UP_MS) + " quit\n", script, error))
        << error;

    using G = tools::AutopilotGoal;
    tools::Autopilot pilot({{G::FLY_THROUGH, "CP", 0, 0, 0, 0},
                            {G::FLY_THROUGH, "Rock", 0, 0, 0, 0},
                            {G::BAIT, "Drone", 0, 0, 0, 20}});
    e2e::ResultsSeen results;
    bool droneFlying = false, downWithTheDroneFlying = false;
    tools::GameRunOptions options;
    options.programFolder = folder.Root();
    options.outFolder = folder.Root();
    options.watchPeriodMs = 50;
    options.watch = [&](uint32_t ms, std::vector<tools::InputEvent> &post) {
        const frontend::BattleScreen *battle = frontend::TheBattleScreen();
        if (ms < FLIGHT_START_MS || !battle) return;
        if (results.EndRunAfter(ms, post)) {
            if (results.shownAtMs == ms) pilot.ReleaseAll(ms, post);
            return;
        }
        if (!battle->World) return;
        const world::KXObject *ship = battle->World->player.Get();
        const world::KXObject *drone = battle->World->FindObjectByName("Drone1");
        droneFlying = droneFlying || (drone && !drone->exploding);
        if (ship && ship->exploding && drone && !drone->exploding) downWithTheDroneFlying = true;
        const frontend::StylusZoneRect &zone = battle->StylusZone[frontend::ZONE_AUTOFIRE - 1];
        pilot.SetAutoFireSwitch((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
        pilot.Step(battle->World, ms, post);
    };
    const tools::GameRunResult run = tools::RunGame(ProgramGameHooks(), script, options);
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_TRUE(results.shown) << "no results page by " << run.endMs << " ms";

    // The drone came and was still flying when the ship went down: the death ended the
    // mission, with the script's "ship lost" status.
    EXPECT_TRUE(droneFlying);
    EXPECT_TRUE(downWithTheDroneFlying);
    EXPECT_EQ(results.status, 1);
    // Mission 1 is in the second group: its failure page.
    EXPECT_EQ(results.page, "BAD2");

    const std::string settings = folder.Settings();
    EXPECT_NE(settings.find("ActPilot=0\n"), std::string::npos) << settings;
    const std::vector<e2e::SavedPilot> pilots = e2e::SavedPilots(settings);
    ASSERT_EQ(pilots.size(), 1u) << settings;
    const e2e::SavedPilot &ace = pilots[0];
    EXPECT_EQ(ace.name, "ACE");
    ASSERT_EQ(ace.values.size(), size_t{e2e::SavedPilot::COUNT}) << settings;
    using P = e2e::SavedPilot;

    // The page: the five checkpoints at 50 and the three rammed rocks at 100 (a rammed rock
    // is no kill, and the drone lived); the lasers and the flight time as booked.
    EXPECT_EQ(results.labels["SCORE"], "550");
    EXPECT_EQ(results.labels["SHIPS"], "0");
    EXPECT_EQ(results.labels["MISSILEHIT"], "0/0  0%");
    EXPECT_EQ(results.labels["LASERHIT"], e2e::HitLine(ace.values[P::LASER_HITS], ace.values[P::LASERS_FIRED]));
    EXPECT_EQ(results.labels["TIME"], e2e::Clock(ace.values[P::PLAY_TIME]));
    EXPECT_EQ(results.labels["REPLAYED"], "0");
    EXPECT_EQ(results.labels.count("HISCORE"), 0u) << "a campaign page has no hiscore line";

    // The record, saved: still before mission 1, one mission played and one ship lost,
    // nothing completed or failed otherwise; the flight took more than a minute; the score
    // is the pilot's best so far.
    struct Expected {
        int field;
        long value;
        const char *what;
    };
    const Expected expected[] = {
        {P::MISSION, 0, "Mission"},          {P::DIFFICULTY, 2, "Difficulty"},   {P::PLAYED, 1, "MissionsPlayed"},
        {P::COMPLETED, 0, "MissionsCompleted"}, {P::FAILED, 0, "MissionsFailed"}, {P::LOST, 1, "ShipsLost"},
        {P::MISSILES_FIRED, 0, "MissilesFired"}, {P::MISSILE_HITS, 0, "MissileHits"}, {P::LASER_KILLS, 0, "LaserKills"},
        {P::MISSILE_KILLS, 0, "MissileKills"}, {P::HISCORE, 550, "Hiscore"},
    };
    for (const Expected &e : expected) EXPECT_EQ(ace.values[e.field], e.value) << e.what << "\n" << settings;
    EXPECT_GT(ace.values[P::PLAY_TIME], 60) << settings;
}

}  // namespace
