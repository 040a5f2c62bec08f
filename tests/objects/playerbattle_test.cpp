// A headless battle: the mission runner flies a player with a control file through a mission
// of the data set with two raiders ahead, kills the first with lasers and the second with a
// homing missile once it is locked, and the trace credits both kills to the player.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/filemanager.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/missionrunner.h"
#include "lib/missionwriter.h"
#include "support/filefixture.h"

namespace {

constexpr const char *BATTLE_SCRIPT = R"(int downs;

resource Raider(string name, float x, float z, int hull) {
    resource r = CreateObject("Raider", name);
    SetPosition(r, x, 0.0, z);
    r["TargetType"] = 1;
    r["MaxSpeed"] = 0.0;
    r["AIStatus"] = 5;
    r["CanUseWeapons"] = 0;
    r["MaxShield"] = 0;
    r["MaxHull"] = hull;
    r["LockTime"] = 10;
    r["IsActive"] = 0;   // the two stand close together: they do not ram each other
    RegisterShipDestroyed(name, "cb_down");
    return r;
}

void Init() {
    Raider("Alpha", 0.0, -476.0, 30);
    Raider("Bravo", 4.0, -474.0, 20);
}

int cb_down(resource ship, int how) {
    downs = downs + 1;
    if (downs == 2) return 1;
    return 0;
}

int Done_GetStatus() {
    return 0;
}
)";

// The player drifts to a stop 20 units short of Alpha, fires its lasers until Alpha is gone,
// takes the homing missiles (bay 1) and fires once the lock on Bravo has had time.
constexpr const char *CONTROLS = R"(# lasers
25 down 0x100
60 up 0x100
# the next weapon: bay 1, homing missiles
70 down 0x200
71 up 0x200
100 down 0x100
)";

class PlayerBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(MORVANE_PROGRAM_DIR) / "data.zip", folder.Root() / "data.zip");
        // The sample templates, with missiles slow enough to meet the collision pass, that turn
        // toward their target, test what they meet and carry a warhead.
        std::vector<tools::TemplateData> templates = tools::SampleTemplates();
        for (tools::TemplateData &t : templates) {
            if (t.name != "Missile") continue;
            std::vector<tools::DefLine> kept;
            for (const tools::DefLine &line : t.properties)
                if (line.key != "MaxSpeed" && line.key != "Accel") kept.push_back(line);
            kept.push_back({"MaxSpeed", {tools::DefItem::Number(1.5)}});
            kept.push_back({"MaxDx", {tools::DefItem::Int(60)}});
            kept.push_back({"MaxDz", {tools::DefItem::Int(60)}});
            kept.push_back({"ExplosionPower", {tools::DefItem::Int(50)}});
            kept.push_back({"IsActive", {tools::DefItem::Int(1)}});  // it looks for what it meets
            t.properties = kept;
        }
        folder.Write("missions/corsairpack/templates/objects.def", tools::WriteTemplateFile(templates));
        const tools::CompiledMissionScript script = tools::CompileMissionScript(BATTLE_SCRIPT, "battle.msc");
        ASSERT_TRUE(script.ok) << script.error;
        folder.Write("missions/test/battle.nbc", std::string(script.bytes.begin(), script.bytes.end()));
        tools::MissionFileData m = tools::SampleMissions()[0].data;
        m.script = "missions\\test\\battle.nbc";
        folder.Write("missions/test/battle.def", tools::WriteMissionFile(m));
    }
    tools::MissionRunResult Run(const std::string &controls) {
        engine::FileManager files;
        tools::MissionRunOptions options;
        options.missionFile = "missions\\test\\battle.def";
        options.frames = 600;
        options.seed = 77;
        options.controls = controls;
        return tools::RunMission(files, options);
    }
    // The trace lines that hold text, without their frame numbers.
    static std::vector<std::string> Lines(const tools::MissionRunResult &run, const std::string &text) {
        std::vector<std::string> found;
        for (const std::string &line : run.trace)
            if (line.find(text) != std::string::npos) found.push_back(line.substr(7));
        return found;
    }

    testing_files::ProgramFolderScope folder;
};

TEST_F(PlayerBattleTest, LasersThenAHomingMissileDestroyTwoRaidersCreditedToThePlayer) {
    const tools::MissionRunResult run = Run(CONTROLS);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_TRUE(run.started) << run.Text();
    const std::string text = run.Text();
    EXPECT_EQ(Lines(run, "call cb_down"),
              (std::vector<std::string>{"call cb_down(\"Alpha\", 0) -> 0", "call cb_down(\"Bravo\", 0) -> 1"}))
        << text;
    EXPECT_FALSE(Lines(run, "battle CountLaserKill").empty()) << text;
    EXPECT_EQ(Lines(run, "battle CountMissileKill").size(), 1u) << text;
    EXPECT_EQ(Lines(run, "pilot CountMissileFired").size(), 1u) << "one missile was enough\n" << text;
    EXPECT_EQ(run.missionOver, 1);
    EXPECT_EQ(text, Run(CONTROLS).Text()) << "the same run twice";

    // Without the controls nobody fires.
    const tools::MissionRunResult idle = Run("");
    EXPECT_TRUE(Lines(idle, "call cb_down").empty()) << idle.Text();
    EXPECT_EQ(idle.missionOver, 0);
}

TEST_F(PlayerBattleTest, StylusAndAutoFireLinesSteerAndShoot) {
    // Turning right by the stylus sends the lasers past the raiders; auto fire alone kills Alpha.
    const tools::MissionRunResult turned = Run("5 stylus 1 0 100 0\n30 stylus 0 0 0 0\n40 autofire 1\n");
    ASSERT_TRUE(turned.error.empty()) << turned.error;
    EXPECT_TRUE(Lines(turned, "call cb_down").empty()) << turned.Text();
    const tools::MissionRunResult autoFire = Run("40 autofire 1\n");
    EXPECT_FALSE(Lines(autoFire, "call cb_down(\"Alpha\"").empty()) << autoFire.Text();

    for (const char *bad : {"5 stylus 2 0 0 0\n", "5 stylus 0 0\n", "5 autofire 2\n"})
        EXPECT_FALSE(Run(bad).error.empty()) << bad;
}

}  // namespace
