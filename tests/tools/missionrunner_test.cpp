/*
 * Plays whole missions through tools::RunMission and compares the text traces they leave. Each
 * test gets a program folder filled with the generated sample missions, and Run plays one of them
 * with a new file manager and a fixed seed, so equal input has to give equal text. The tests cover
 * a stored trace, independence from earlier runs in the process, the events of a small assembled
 * script, and the errors for bad input.
 */
#include "lib/missionrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files/filemanager.h"
#include "lib/missiongenerator.h"
#include "lib/missionwriter.h"
#include "lib/scriptassembler.h"
#include "render3d/raster/rasterizer.h"
#include "support/filefixture.h"

namespace {

const char *EXPECTED_TRACE = MORVANE_FIXTURES_DIR "/missionrunner/sample_m1_2000.txt";

// A mission over the sample campaign whose script registers, writes and ends the battle.
constexpr const char *BUSY_SCRIPT = R"(module "busy"
native void RegisterTimeEvent(int, string)
native void WriteLog(string)
native void WriteMsg(int, string, string)
native void Seed(int)
native int Rand()
native void PlaySound(string, int)
global int rolls
function void Init()
    push.i 10
    str "cb_hello"
    call RegisterTimeEvent
    push.i 7
    call Seed
    ret
end
function int cb_hello()
    str "Hello\nWorld"
    call WriteLog
    push.i 2
    str "Pilot @, report"
    str ""
    call WriteMsg
    str "sounds\\ingame\\message2.wav"
    push.i 128
    call PlaySound
    push.i 300
    str "cb_roll"
    call RegisterTimeEvent
    push.i 0
    ret
end
function int cb_roll()
    call Rand
    store rolls
    drop
    push.i 40
    str "cb_end"
    call RegisterTimeEvent
    push.i 0
    ret
end
function int cb_end()
    push.i 1
    ret
end
)";

class MissionRunnerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on an empty folder.
    void SetUp() override { ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root())); }
    // Only the mission, the frame count and the control lines vary between calls. Errors are not
    // checked here: the caller has to look at the result's error text.
    tools::MissionRunResult Run(const std::string &mission, int frames, const std::string &controls = "") {
        engine::FileManager files;
        tools::MissionRunOptions options;
        options.missionFile = mission;
        options.frames = frames;
        options.seed = 1234;
        options.controls = controls;
        return tools::RunMission(files, options);
    }
    testing_files::ProgramFolderScope folder;
};

TEST_F(MissionRunnerTest, TheSampleMissionPlaysTheSameTwiceAndMatchesItsTrace) {
    const std::string m1 = tools::SampleMissions()[0].missionFile;
    const tools::MissionRunResult first = Run(m1, 2000);
    const tools::MissionRunResult second = Run(m1, 2000);
    // Checked before the traces, since two runs that fail in the same way would also give equal
    // texts.
    ASSERT_TRUE(first.error.empty()) << first.error;
    EXPECT_EQ(first.framesPlayed, 2000);
    EXPECT_EQ(first.Text(), second.Text());
    // Binary mode keeps the line ends as stored, because the comparison is byte for byte. A file
    // that cannot be opened leaves the expected text empty.
    std::ifstream in(EXPECTED_TRACE, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(first.Text(), expected.str()) << "the trace changed; if that is meant, write the new one to "
                                             << EXPECTED_TRACE;
}

// A run in one process after others draws as it does alone: it reads the archive of its own
// program folder (the sample mission draws something else with the data set's models than
// without them, and as before once the archive is gone again), and a dithering switch left on
// by an earlier game run does not reach its frames.
TEST_F(MissionRunnerTest, ARunDoesNotDependOnTheRunsBeforeIt) {
    const std::string m1 = tools::SampleMissions()[0].missionFile;
    const std::filesystem::path archive = folder.Root() / "data.zip";
    const tools::MissionRunResult bare = Run(m1, 300);
    std::filesystem::copy_file(std::filesystem::path(MORVANE_PROGRAM_DIR) / "data.zip", archive);
    const tools::MissionRunResult withModels = Run(m1, 300);
    // This flag is global to the process. It goes back to 0 before the first ASSERT, so a failing
    // check cannot leave it set for later tests.
    render3d::DitherTexturesFlag = 1;
    const tools::MissionRunResult afterDithering = Run(m1, 300);
    render3d::DitherTexturesFlag = 0;
    std::filesystem::remove(archive);
    const tools::MissionRunResult bareAgain = Run(m1, 300);
    ASSERT_TRUE(bare.error.empty()) << bare.error;
    ASSERT_TRUE(withModels.error.empty()) << withModels.error;
    // Gives the other comparisons their meaning: if the archive were ignored, all four texts could
    // be equal and the test would prove nothing.
    EXPECT_NE(bare.Text(), withModels.Text());
    EXPECT_EQ(withModels.Text(), afterDithering.Text());
    EXPECT_EQ(bare.Text(), bareAgain.Text());
}

TEST_F(MissionRunnerTest, AScriptsCallbacksTextsAndResultAreTraced) {
    const tools::AssembledScript script = tools::AssembleScript(BUSY_SCRIPT);
    ASSERT_TRUE(script.ok) << script.error;
    folder.Write("missions/test/busy.nbc", std::string(script.bytes.begin(), script.bytes.end()));
    // Takes over the first sample mission's data and replaces only its script, so the rest of the
    // mission is known to load.
    tools::MissionFileData m = tools::SampleMissions()[0].data;
    m.script = "missions\\test\\busy.nbc";
    folder.Write("missions/test/busy.def", tools::WriteMissionFile(m));

    const tools::MissionRunResult run = Run("missions\\test\\busy.def", 2000);
    ASSERT_TRUE(run.error.empty()) << run.error;
    const std::string text = run.Text();
    // Each line is searched for on its own, so their order is not checked. The closing line break
    // stops a match with a longer line. The "@" of the message comes out as "Runner", and the text
    // with a line break becomes two ticker lines, 80 frames apart.
    for (const char *line : {"    10 call cb_hello() -> 0\n", "    10 sound PlaySfx sounds\\ingame\\message2.wav 128\n",
                             "    11 ticker \"Hello\"\n", "    10 radio 2 \"Pilot Runner, report\"\n",
                             "    91 ticker \"World\"\n", "   310 call cb_roll() -> 0\n", "   350 call cb_end() -> 1\n",
                             "   351 battle OnMissionOver 1\n",
                             "   351 end after 351 frames: mission over 1, pending result 0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_EQ(run.missionOver, 1);
    EXPECT_EQ(run.Text(), Run("missions\\test\\busy.def", 2000).Text());
}

TEST_F(MissionRunnerTest, BadInputIsRefused) {
    EXPECT_FALSE(Run("missions\\nothing.def", 10).error.empty());
    const tools::MissionRunResult bad = Run(tools::SampleMissions()[0].missionFile, 10, "# keys\n5 down 4\n6 sideways 4\n");
    EXPECT_EQ(bad.error, "control line 3: expected \"<frame> down|up <bit>\"");
    // The bit may be written in hexadecimal or decimal: 0x10 and 16 are the same one.
    EXPECT_EQ(Run(tools::SampleMissions()[0].missionFile, 10, "5 down 0x10\n9 up 16\n").framesPlayed, 10);
}

}  // namespace
