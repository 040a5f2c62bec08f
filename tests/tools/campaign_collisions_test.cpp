// The campaign's fighters in the collision pass: they steer around each other, and no mission
// launches two of its ships into each other.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "engine/files/filemanager.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/missionrunner.h"
#include "lib/missionwriter.h"
#include "support/filefixture.h"

namespace {

class CampaignCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data set's models give the ships their sizes; the generated mission files, loose
        // in the folder, are read before the archive.
        std::filesystem::copy_file(std::filesystem::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
        ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
    }
    tools::MissionRunResult Run(const std::string &mission, int frames, int difficulty) {
        engine::FileManager files;
        tools::MissionRunOptions options;
        options.missionFile = mission;
        options.frames = frames;
        options.seed = 21;
        options.difficulty = difficulty;
        options.traceWorld = true;
        return tools::RunMission(files, options);
    }
    testing_files::ProgramFolderScope folder;
};

// Two raiders of the shared template, idle and without enemies, fly straight at each other
// far from the player: they meet in the collision pass (before, they flew through each other
// untouched) and the bumps cost them some shield, not their lives.
constexpr const char *HEAD_ON = R"(int rammed;

void Raider(string name, float z, float forward) {
    resource r = CreateObject("Raider", name);
    SetPosition(r, 200.0, 0.0, z);
    SetMatrix(r, 0.0, 0.0, forward, 0.0, -1.0, 0.0);
    r["EnemyGroup"] = "Nobody";
    r["AIStatus"] = 5;
    RegisterShipDestroyed(name, "OnRammed");
}

void Init() {
    Raider("North", -300.0, 1.0);
    Raider("South", -250.0, -1.0);
    RegisterTimeEvent(160, "OnLook");
}

int OnRammed(resource r, int how) {
    rammed = rammed + 1;
    return 0;
}

int OnLook() {
    WriteLog("rammed " + rammed + ", north shield " + GetProperty(GetObject("North"), "Shield"));
    return 1;
}

int Done_GetStatus(int died) {
    return 0;
}
)";

std::set<std::pair<std::string, std::string>> Bumps(const tools::MissionRunResult &run);

TEST_F(CampaignCollisionTest, TwoRaidersFlyingHeadOnMeetInTheCollisionPassAndLive) {
    const tools::CompiledMissionScript script = tools::CompileMissionScript(HEAD_ON, "headon.msc");
    ASSERT_TRUE(script.ok) << script.error;
    folder.Write("missions/test/headon.nbc", std::string(script.bytes.begin(), script.bytes.end()));
    tools::MissionFileData m = tools::SampleMissions()[0].data;
    m.script = "missions\\test\\headon.nbc";
    folder.Write("missions/test/headon.def", tools::WriteMissionFile(m));
    const tools::MissionRunResult run = Run("missions\\test\\headon.def", 200, 1);
    ASSERT_TRUE(run.error.empty()) << run.error;
    const std::string text = run.Text();
    EXPECT_EQ(Bumps(run), (std::set<std::pair<std::string, std::string>>{{"North", "South"}})) << text;
    // The script's line: "rammed <n>, north shield <n>".
    const std::string said = "ticker \"rammed ";
    const size_t at = text.find(said);
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream look(text.substr(at + said.size()));
    int rammed = -1, shield = -1;
    std::string comma, north, word;
    look >> rammed >> comma >> north >> word >> shield;
    EXPECT_EQ(rammed, 0) << text;
    EXPECT_GT(shield, 0) << text;
}

// The pairs of ships that hit each other in one frame of the world trace: they met in the
// collision pass (bolts are not exchanged frame for frame).
std::set<std::pair<std::string, std::string>> Bumps(const tools::MissionRunResult &run) {
    std::map<int, std::set<std::pair<std::string, std::string>>> byFrame;
    for (const std::string &line : run.trace) {
        // "<frame> hit <ship> <change> shield <n> hull <n> by <other>"
        std::istringstream words(line);
        int frame = 0;
        std::string hit, ship, change, shield, s, hull, h, by, other;
        if (words >> frame >> hit >> ship >> change >> shield >> s >> hull >> h >> by >> other && hit == "hit" &&
            by == "by")
            byFrame[frame].insert({ship, other});
    }
    std::set<std::pair<std::string, std::string>> bumps;
    for (const auto &[frame, hits] : byFrame)
        for (const auto &[a, b] : hits)
            if (a < b && hits.count({b, a}) && a != "ThePlayer" && b != "ThePlayer") bumps.insert({a, b});
    return bumps;
}

// At launch (the first 300 frames, the player idle) no mission puts two of its computer ships
// so close, or flies them on such lines, that they ram each other.
TEST_F(CampaignCollisionTest, NoMissionLaunchesTwoShipsIntoEachOther) {
    for (const tools::SampleMission &m : tools::SampleMissions()) {
        for (int difficulty : {0, 2}) {
            const tools::MissionRunResult run = Run(m.missionFile, 300, difficulty);
            ASSERT_TRUE(run.error.empty()) << run.error;
            std::string bumps;
            for (const auto &[a, b] : Bumps(run)) bumps += " " + a + "/" + b;
            EXPECT_EQ(bumps, "") << m.missionFile << " at difficulty " << difficulty << "\n" << run.Text();
        }
    }
}

}  // namespace
