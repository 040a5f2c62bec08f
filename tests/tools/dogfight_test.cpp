// The headless dogfight of tests/fixtures/dogfight: two wings with their carriers, a patrol
// that waits for raiders jumping in later, played through the mission runner with the ships
// traced. The trace must come out the same in two runs and match the committed one, and it
// must show the battle that the fighters' state machine makes: every state of a fight, hits
// on both sides, missiles that strike, turret kills and deaths spread over the battle.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/files/filemanager.h"
#include "lib/materialgenerator.h"
#include "lib/missioncompiler.h"
#include "lib/missionrunner.h"
#include "lib/modelgenerator.h"
#include "support/filefixture.h"

namespace {

const std::string FIXTURE = MORVANE_FIXTURES_DIR "/dogfight/";
const std::string EXPECTED_TRACE = FIXTURE + "dogfight_3000.txt";
constexpr int FRAMES = 3000;

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One trace line: its frame and words.
struct Line {
    int frame = 0;
    std::vector<std::string> words;
    const std::string &Word(size_t k) const {
        static const std::string none;
        return k < words.size() ? words[k] : none;
    }
};

std::vector<Line> Parse(const std::vector<std::string> &trace) {
    std::vector<Line> lines;
    for (const std::string &text : trace) {
        std::istringstream in(text);
        Line line;
        in >> line.frame;
        for (std::string w; in >> w;) line.words.push_back(w);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The first line where two traces part, for the failure message.
std::string FirstDifference(const std::string &a, const std::string &b) {
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(ia, la)), moreB = static_cast<bool>(std::getline(ib, lb));
        if (!moreA && !moreB) return "none";
        if (la != lb || moreA != moreB) return "line " + std::to_string(n) + ": \"" + la + "\" against \"" + lb + "\"";
    }
}

std::string Side(const std::string &ship) {
    for (const char *side : {"Red", "Blue", "Patrol", "Raider"})
        if (ship.rfind(side, 0) == 0) return side;
    return "?";
}

class DogfightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools::GenerateModels(folder.Root()));
        ASSERT_TRUE(tools::GenerateMaterials(folder.Root()));
        for (const char *name : {"dogfight.def", "templates.def", "weapons.def"})
            folder.Write(std::string("missions/dogfight/") + name, ReadFile(FIXTURE + name));
        const tools::CompiledMissionScript script =
            tools::CompileMissionScript(ReadFile(FIXTURE + "dogfight.msc"), "dogfight.msc");
        ASSERT_TRUE(script.ok) << script.error;
        folder.Write("missions/dogfight/dogfight.nbc", std::string(script.bytes.begin(), script.bytes.end()));
    }
    tools::MissionRunResult Run() {
        engine::FileManager files;
        tools::MissionRunOptions options;
        options.missionFile = "missions\\dogfight\\dogfight.def";
        options.frames = FRAMES;
        options.seed = 7;
        options.difficulty = 1;  // normal: an attack turns a fighter and starts its evasion
        options.traceWorld = true;
        return tools::RunMission(files, options);
    }
    testing_files::ProgramFolderScope folder;
};

TEST_F(DogfightTest, TheBattleReplaysExactlyAndShowsEveryPartOfAFight) {
    const tools::MissionRunResult first = Run();
    ASSERT_TRUE(first.error.empty()) << first.error;
    ASSERT_TRUE(first.started);
    EXPECT_EQ(first.framesPlayed, FRAMES);
    const std::string again = Run().Text();
    EXPECT_TRUE(first.Text() == again) << "two runs with the same seed differ at " << FirstDifference(first.Text(), again);
    const std::string expected = ReadFile(EXPECTED_TRACE);
    if (first.Text() != expected) {
        const std::string actual = testing::TempDir() + "dogfight_3000.txt";
        std::ofstream(actual, std::ios::binary) << first.Text();
        ADD_FAILURE() << "the trace changed at " << FirstDifference(first.Text(), expected)
                      << "; if that is meant, copy " << actual << " to " << EXPECTED_TRACE;
    }

    const std::vector<Line> lines = Parse(first.trace);
    std::set<std::string> states;                    // every state a fighter entered
    std::map<std::string, int> hitsTaken;            // by side
    std::set<int> deathFrames;
    int turretKills = 0, evasions = 0, missiles = 0, missileStrikes = 0, shooters = 0;
    std::map<int, std::set<std::string>> missileEnds;  // frame: owners whose missile ended
    for (const Line &l : lines) {
        const std::string &what = l.Word(0);
        if (what == "ai") {
            states.insert(l.Word(2));
            if (l.Word(4) == "evading") ++evasions;
        } else if (what == "hit") {
            ++hitsTaken[Side(l.Word(1))];
        } else if (what == "destroyed") {
            deathFrames.insert(l.frame);
            if (l.Word(3).find("Carrier") != std::string::npos && l.Word(1).find("Carrier") == std::string::npos)
                ++turretKills;
        } else if (what == "missile") {
            ++missiles;
        } else if (what == "missile-end") {
            missileEnds[l.frame].insert(l.Word(1));
        } else if (what == "shots") {
            shooters += static_cast<int>(l.words.size() - 1) / 2;  // name and count per ship
        }
    }
    // A missile strikes when a ship takes a hit by the missile's owner as the missile ends
    // (it is gone at its next update).
    for (const Line &l : lines) {
        const std::string &by = l.Word(l.words.size() - 1);
        if (l.Word(0) == "hit" && (missileEnds[l.frame].count(by) || missileEnds[l.frame + 1].count(by))) ++missileStrikes;
    }

    for (const char *state : {"AI_INTERCEPT", "AI_STOATTACK", "AI_SATTACK", "AI_SGOAWAY", "AI_CRUISE",
                              "AI_FROMHYPERSPACE"})
        EXPECT_TRUE(states.count(state)) << state;
    EXPECT_GT(evasions, 0);
    for (const char *side : {"Red", "Blue", "Raider"}) EXPECT_GT(hitsTaken[side], 0) << side;
    EXPECT_GT(missiles, 0);
    EXPECT_GT(missileStrikes, 0);
    EXPECT_GT(turretKills, 0);
    EXPECT_GT(shooters, 0);
    // Not one exchange that ends everything: the deaths are spread over the battle.
    EXPECT_GE(deathFrames.size(), 8u);
    ASSERT_FALSE(deathFrames.empty());
    EXPECT_GT(*deathFrames.rbegin() - *deathFrames.begin(), 1000);
}

}  // namespace
