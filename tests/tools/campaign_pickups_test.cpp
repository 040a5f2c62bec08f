// The campaign's pick-ups and triggers under fire: the player's lasers pass through them, so a
// gun that fires all the time (auto fire without auto aiming) cannot shoot a checkpoint away
// before it is flown through; every pick-up any mission can make is out of the lasers' reach.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "game/mission.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/missionrunner.h"
#include "lib/missionwriter.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "support/filefixture.h"

namespace {

// A pick-up 30 units ahead of the player, who sits at (0, 0, -500) looking along z: the guns
// fire at it from the first frame for three seconds before the ship sets off and flies into it.
std::string RangeScript(const std::string &templateName) {
    return R"(int pickedUp;
int shotAway;

void Init() {
    resource p = CreateObject(")" +
           templateName + R"(", "Target");
    SetPosition(p, 0.0, 0.0, -470.0);
    RegisterObjPickedUp("Target", "OnPickedUp");
    RegisterShipDestroyed("Target", "OnShotAway");
}

// A pick-up that is taken goes the same way, after its picked-up event (and the last
// callback of a frame decides the mission's result).
int OnShotAway(resource p, int how) {
    if (pickedUp) return 1;
    shotAway = 1;
    WriteLog("shot away");
    return 2;
}

int OnPickedUp(resource p, resource again) {
    pickedUp = 1;
    WriteLog("picked up");
    return 1;
}

int Done_GetStatus(int died) {
    if (shotAway) return 2;
    return 0;
}
)";
}

// Fire held from the first frame; full speed ahead from frame 90.
constexpr const char *FIRE_THEN_FLY = "1 down 0x100\n90 down 0x400\n";

class CampaignPickupTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        // The data set's models give the pick-up and the ship their sizes; the generated
        // mission files, loose in the folder, are read before the archive.
        std::filesystem::copy_file(std::filesystem::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
        ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
    }
    tools::MissionRunResult Fly(const std::string &templateName) {
        const tools::CompiledMissionScript script = tools::CompileMissionScript(RangeScript(templateName), "range.msc");
        EXPECT_TRUE(script.ok) << script.error;
        folder.Write("missions/test/range.nbc", std::string(script.bytes.begin(), script.bytes.end()));
        tools::MissionFileData m = tools::SampleMissions()[0].data;
        m.script = "missions\\test\\range.nbc";
        folder.Write("missions/test/range.def", tools::WriteMissionFile(m));
        engine::FileManager files;
        tools::MissionRunOptions options;
        options.missionFile = "missions\\test\\range.def";
        options.frames = 600;
        options.seed = 5;
        options.difficulty = 1;
        options.controls = FIRE_THEN_FLY;
        options.traceWorld = true;
        return tools::RunMission(files, options);
    }
    testing_files::ProgramFolderScope folder;
};

// The player's bolts counted in the trace's windows up to a frame.
int ShotsBefore(const tools::MissionRunResult &run, int frame) {
    int shots = 0;
    for (const std::string &line : run.trace) {
        if (std::stoi(line.substr(0, 6)) > frame) break;
        const size_t at = line.find("shots ");
        const size_t player = line.find(" ThePlayer ", at == std::string::npos ? 0 : at);
        if (at != std::string::npos && player != std::string::npos) shots += std::stoi(line.substr(player + 11));
    }
    return shots;
}

TEST_F(CampaignPickupTest, ThePlayersLasersPassThroughAPickUpThatIsThenFlownThrough) {
    for (const char *name : {"Checkpoint", "ShieldPack", "AmmoCrate"}) {
        SCOPED_TRACE(name);
        const tools::MissionRunResult run = Fly(name);
        ASSERT_TRUE(run.error.empty()) << run.error;
        ASSERT_TRUE(run.started);
        const std::string text = run.Text();
        EXPECT_GE(ShotsBefore(run, 100), 10) << "the guns fired at it\n" << text;
        EXPECT_EQ(text.find("shot away"), std::string::npos) << text;
        EXPECT_NE(text.find(" call OnPickedUp(\"Target\", \"Target\") -> 1\n"), std::string::npos) << text;
        EXPECT_EQ(run.missionOver, 1) << text;
    }
}

// Whatever a mission's script can make: every trigger and pick-up that can be touched stays a
// pick-up and cannot be hit by a laser.
TEST(CampaignPickups, EveryPickUpOfEveryMissionIsOutOfTheLasersReach) {
    render3d::InitMathTables();
    testing_files::ProgramFolderScope folder;
    ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
    engine::FileManager files;
    std::vector<const tools::SampleMission *> missions;
    for (const tools::SampleMission &m : tools::SampleMissions()) missions.push_back(&m);
    missions.push_back(&tools::SurvivalMission());
    int pickups = 0;
    for (const tools::SampleMission *m : missions) {
        world::Mission mission(&files);
        ASSERT_EQ(mission.Load(engine::NarrowToWide(m->missionFile)), 1) << m->missionFile;
        mission.ReadSettings();
        mission.LoadTemplates();
        std::vector<tools::TemplateData> templates = tools::SampleTemplates();
        templates.insert(templates.end(), m->templates.begin(), m->templates.end());
        for (const tools::TemplateData &t : templates) {
            std::unique_ptr<world::KXObject> object(mission.CreateFromTemplate(t.name));
            if (!object || !object->isPickup || !object->IsCollide) continue;
            ++pickups;
            EXPECT_EQ(object->laserHittable, 0) << m->templateFile << ": " << t.name;
        }
    }
    // The shared checkpoint, shield pack and ammo crate, and the missions' own pods and beacons.
    EXPECT_GE(pickups, 3 * 17 + 2);
}

}  // namespace
