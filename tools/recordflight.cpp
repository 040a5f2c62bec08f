// Records the input file of a whole campaign start that wins mission 1: the menus walked by a
// fixed key script (a new pilot on the pilot page, the first e-mail read, the first ship
// launched from the hangar), then the mission flown by the autopilot (lib/autopilot.h) through
// its drills, until the results page shows; the file ends a second later with a quit.
//   recordflight <program folder> <output file>
// The program folder holds data.zip (the build's bin/ folder); the run happens in a fresh
// folder beside the output with the settings file the replaying test starts from. Exit code 0
// when the results page was reached, 1 when not (nothing written), 2 for a bad command line.
// Run it again whenever mission 1 or the menus change.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/textutil.h"
#include "engine/ui/menudef.h"
#include "frontend/battle/battlescreen.h"
#include "game/scene.h"
#include "lib/autopilot.h"
#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "programhooks.h"

namespace {

namespace fs = std::filesystem;

// The settings file the run starts from: a player who has started the game before (no
// controls page first) and has no pilot yet.
constexpr const char *START_SETTINGS = "[SETTINGS]\nFirstRun=0\n";

// Main menu -> Profile; the empty second slot; the name "ACE" on the on-screen keyboard (from
// Q: down A; down Z, right X, right C; up D, up E); easy; back to the main menu, up to
// Campaign; the first e-mail opened; the hangar; launch.
constexpr const char *MENU_WALK =
    "7000 press down\n7100 press down\n7200 press return\n"
    "9100 press down\n9200 press app4\n"
    "9400 press down\n9460 press return\n9520 press down\n9580 press right\n9640 press right\n"
    "9700 press return\n9760 press up\n9820 press up\n9880 press return\n"
    "10000 press app4\n10200 press app4\n"
    "10800 press left\n"
    "12600 press up\n12700 press up\n12800 press return\n"
    "14600 press return\n"
    "15400 press right\n"
    "17400 press right\n";
constexpr uint32_t FLIGHT_START_MS = 18000;
constexpr uint32_t GIVE_UP_MS = 15 * 60 * 1000;

// Mission 1's drills: the checkpoints, the rocks, the drone, then over the mine lane to the
// gate (the lane's two mines sit at y 0 on either side of x 0).
std::vector<tools::AutopilotGoal> MissionOnePlan() {
    using G = tools::AutopilotGoal;
    return {
        {G::FLY_THROUGH, "CP", 0, 0, 0, 0},
        {G::SHOOT, "Rock", 0, 0, 0, 0},
        {G::MISSILE, "Drone", 0, 0, 0, 0},
        {G::REACH, "Mine", 0, 45, 600, 15},
        {G::REACH, "Mine", 0, 45, 780, 15},
        {G::REACH, "Mine", 0, 0, 850, 20},
    };
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: recordflight <program folder> <output file>\n");
        return 2;
    }
    const fs::path out = argv[2];
    const fs::path folder = fs::absolute(out).parent_path() / "recordflight.run";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    fs::copy_file(fs::path(argv[1]) / "data.zip", folder / "data.zip", ec);
    if (ec) {
        std::fprintf(stderr, "recordflight: no data.zip in %s\n", argv[1]);
        return 2;
    }
    std::ofstream(folder / "gamesettings.ini", std::ios::binary) << START_SETTINGS;

    tools::InputScript script;
    std::string error;
    const std::string walk = std::string(MENU_WALK) + std::to_string(GIVE_UP_MS) + " quit\n";
    if (!tools::ParseInputScript(walk, script, error)) {
        std::fprintf(stderr, "recordflight: %s\n", error.c_str());
        return 2;
    }
    tools::Autopilot pilot(MissionOnePlan());
    uint32_t resultsAt = 0, quitAt = 0;
    bool won = false;
    int lastGoal = -2;
    tools::GameRunOptions options;
    options.programFolder = folder.string();
    options.outFolder = folder.string();
    options.watch = [&](uint32_t ms, std::vector<tools::InputEvent> &post) {
        if (ms < FLIGHT_START_MS) return;
        const frontend::BattleScreen *battle = frontend::TheBattleScreen();
        if (battle && battle->ResultsShown) {
            if (!resultsAt) {
                resultsAt = ms;
                const engine::MenuPage *page = battle->ResultsPage ? battle->ResultsPage->CurrentPage() : nullptr;
                // A success page of mission 1's group ("GOOD", "GOOD2" or "GOOD3").
                won = page && page->name.rfind(u"GOOD", 0) == 0;
                if (page) std::fprintf(stderr, "%u ms: results page %s\n", ms, engine::WideToNarrow(page->name).c_str());
                pilot.ReleaseAll(ms, post);
            }
            if (ms >= resultsAt + 1000) {
                quitAt = ms;
                tools::InputEvent quit;
                quit.atMs = ms;
                quit.kind = tools::InputEvent::QUIT;
                post.push_back(quit);
            }
            return;
        }
        if (battle) {
            const frontend::StylusZoneRect &zone = battle->StylusZone[frontend::ZONE_AUTOFIRE - 1];
            pilot.SetAutoFireSwitch((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
        }
        pilot.Step(battle ? battle->World : nullptr, ms, post);
        if (std::getenv("RECORDFLIGHT_TRACE") && battle && battle->World && !battle->World->onScriptCall)
            battle->World->onScriptCall = [](const world::ScriptCallRecord &r) {
                std::fprintf(stderr, "  script %lld %s ran %d\n", (long long)r.frame, r.name.c_str(), r.ran);
            };
        if (std::getenv("RECORDFLIGHT_TRACE") && ms % 500 == 0 && battle && battle->World) {
            const world::KXObject *p = battle->World->player.Get();
            std::fprintf(stderr, "%u: goal %d", ms, pilot.CurrentGoal());
            if (p)
                std::fprintf(stderr, " c%d a%d r%d m%d at %.1f %.1f %.1f hull %d shield %d speed %d expl %d", p->IsCollide, p->IsActive, p->radius, p->renderMode, p->position.x / 65536.0,
                             p->position.y / 65536.0, p->position.z / 65536.0, p->Hull, p->Shield, p->Speed, p->exploding);
            for (const world::KXObject *o : battle->World->Objects())
                if (o != p) std::fprintf(stderr, " [%s h%d e%d c%d a%d r%d m%d %.0f %.0f %.0f]", o->Name.c_str(), o->Hull, o->exploding, o->IsCollide, o->IsActive, o->radius, o->renderMode, o->position.x / 65536.0, o->position.y / 65536.0, o->position.z / 65536.0);
            std::fprintf(stderr, "\n");
        }
        if (pilot.CurrentGoal() != lastGoal) {
            lastGoal = pilot.CurrentGoal();
            std::fprintf(stderr, "%u ms: goal %d\n", ms, lastGoal);
        }
    };
    const tools::GameRunResult result = tools::RunGame(ProgramGameHooks(), script, options);
    fs::remove_all(folder, ec);
    if (!won || !quitAt) {
        std::fprintf(stderr, "recordflight: no success page by %u ms (%s)\n", result.endMs, result.error.c_str());
        return 1;
    }
    std::ofstream file(out, std::ios::binary);
    file << "# Recorded by tools/recordflight from a program folder whose gamesettings.ini is\n"
            "# \"[SETTINGS] FirstRun=0\": the menus to mission 1, the mission flown to its results page.\n"
         << MENU_WALK << tools::InputScriptText(pilot.Recorded()) << quitAt << " quit\n";
    std::fprintf(stderr, "results page at %u ms, %zu key events\n", resultsAt, pilot.Recorded().size());
    return file ? 0 : 1;
}
