#pragma once
// What the end-to-end tests that play a battle to its results page share: a program folder
// with the shipped data set and a settings file of the test's own, the results page as the
// battle screen shows it, and the saved pilot records read back as numbers.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/ui/menudef.h"
#include "frontend/battle/battlescreen.h"
#include "frontend/battle/resultspage.h"
#include "lib/inputscript.h"
#include "support/filefixture.h"

namespace e2e {

// The labels every results page fills (HISCORE only on the survival pages).
inline const char *const RESULT_LABELS[] = {"SHIPS", "LASERHIT", "MISSILEHIT", "TIME", "REPLAYED", "SCORE", "HISCORE"};

// The results page once it is shown: its name and the texts of its labels (a label the page
// lacks is left out).
struct ResultsSeen {
    bool shown = false;
    std::string page;
    int status = -1;  // the battle screen's mission status
    std::map<std::string, std::string> labels;

    // Reads the page from the battle screen the first time it is there; true once read.
    bool Look() {
        if (shown) return true;
        const frontend::BattleScreen *battle = frontend::TheBattleScreen();
        if (!battle || !battle->ResultsShown || !battle->ResultsPage) return false;
        const engine::MenuDef &results = *battle->ResultsPage;
        const engine::MenuPage *current = results.CurrentPage();
        if (!current) return false;
        shown = true;
        page = engine::WideToNarrow(current->name);
        status = battle->MissionStatus;
        int variant = 0;
        while (variant < frontend::RESULT_PAGES && current->name != frontend::ResultPageName(variant)) ++variant;
        for (const char *name : RESULT_LABELS)
            if (const engine::MenuControl *c =
                    results.FindControl(engine::NarrowToWide(frontend::ResultLabelName(name, variant))))
                labels[name] = engine::WideToNarrow(c->text);
        return true;
    }

    // For a watcher: reads the page (Look) and, a second after it first showed, posts the
    // quit that ends the run. True while the page shows; shownAtMs is the first such time.
    bool EndRunAfter(uint32_t ms, std::vector<tools::InputEvent> &post) {
        if (!Look()) return false;
        if (!shownAtMs) {
            shownAtMs = ms;
        } else if (ms >= shownAtMs + 1000) {
            tools::InputEvent quit;
            quit.kind = tools::InputEvent::QUIT;
            post.push_back(quit);
        }
        return true;
    }
    uint32_t shownAtMs = 0;
};

// A pilot line of the saved settings file: the name and its fourteen numbers (Mission,
// Difficulty, MissionsPlayed, MissionsCompleted, MissionsFailed, ShipsLost, PlayTime,
// LasersFired, MissilesFired, LaserHits, MissileHits, LaserKills, MissileKills, Hiscore).
struct SavedPilot {
    enum { MISSION, DIFFICULTY, PLAYED, COMPLETED, FAILED, LOST, PLAY_TIME, LASERS_FIRED, MISSILES_FIRED, LASER_HITS,
           MISSILE_HITS, LASER_KILLS, MISSILE_KILLS, HISCORE, COUNT };
    std::string name;
    std::vector<long> values;
};

// The pilot lines of the settings file text, in order.
inline std::vector<SavedPilot> SavedPilots(const std::string &settings) {
    std::vector<SavedPilot> pilots;
    std::istringstream lines(settings);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Pilot=\"", 0) != 0) continue;
        const size_t close = line.find('"', 7);
        if (close == std::string::npos) continue;
        SavedPilot p;
        p.name = line.substr(7, close - 7);
        std::istringstream rest(line.substr(close + 1));
        char comma = 0;
        long v = 0;
        while (rest >> comma >> v && comma == ',') p.values.push_back(v);
        pilots.push_back(p);
    }
    return pilots;
}

// "hh:mm:ss" of a number of seconds below 100 hours.
inline std::string Clock(long seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// "hits/fired  percent%".
inline std::string HitLine(long hits, long fired) {
    return std::to_string(hits) + "/" + std::to_string(fired) + "  " + std::to_string(fired ? hits * 100 / fired : 0) + "%";
}

// A program folder with the build's data set and the given settings file.
class BattleFolder {
public:
    explicit BattleFolder(const std::string &settings) {
        std::filesystem::copy_file(std::filesystem::path(MORVANE_PROGRAM_DIR) / "data.zip", folder_.Root() / "data.zip");
        folder_.Write("gamesettings.ini", settings);
    }
    std::string Root() const { return folder_.Root().string(); }
    std::string Settings() const {
        std::ifstream in(folder_.Root() / "gamesettings.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    testing_files::ProgramFolderScope folder_;
};

}  // namespace e2e
