// The sample campaign as a whole: its scripts, read back from their compiled files, use every
// native of the script API and register every kind of level event; its templates name every
// class of the object factory; every mission starts and plays in the mission runner.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "engine/files/filemanager.h"
#include "game/api/apisignatures.h"
#include "game/mission.h"
#include "game/sceneevents.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/missionrunner.h"
#include "lib/modelgenerator.h"
#include "lib/materialgenerator.h"
#include "lib/scriptassembler.h"
#include "support/filefixture.h"

namespace {

std::vector<const tools::SampleMission *> AllMissions() {
    std::vector<const tools::SampleMission *> all;
    for (const tools::SampleMission &m : tools::SampleMissions()) all.push_back(&m);
    all.push_back(&tools::SurvivalMission());
    return all;
}

// The compiled script of a mission, disassembled: from the sources as the data set builds them.
std::string Disassembly(const tools::SampleMission &m) {
    std::string source = m.scriptFile.substr(0, m.scriptFile.size() - 4) + tools::MISSION_SOURCE_EXTENSION;
    for (char &c : source)
        if (c == '\\') c = '/';
    std::ifstream in(tools::SampleScriptSourceFolder() / source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << source;
    const tools::CompiledMissionScript compiled = tools::CompileMissionScript(text, source);
    EXPECT_TRUE(compiled.ok) << compiled.error;
    std::string listing, error;
    EXPECT_TRUE(tools::DisassembleScript(compiled.bytes, listing, error)) << error;
    return listing;
}

// What a listing calls ("call Name" lines) and the functions it defines ("function ...").
struct Listing {
    std::set<std::string> calls, functions;
    explicit Listing(const std::string &text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string first, second, third;
            words >> first >> second >> third;
            if (first == "call") calls.insert(second);
            if (first == "function") functions.insert(second + " " + third.substr(0, third.find('(')));
        }
    }
};

TEST(Campaign, ScriptsUseEveryNativeAndEveryMissionAnswersInitAndDone) {
    ASSERT_EQ(tools::SampleMissions().size(), 16u);
    std::set<std::string> used;
    for (const tools::SampleMission *m : AllMissions()) {
        const Listing listing(Disassembly(*m));
        EXPECT_TRUE(listing.functions.count("void Init")) << m->scriptFile;
        EXPECT_TRUE(listing.functions.count("int Done_GetStatus")) << m->scriptFile;
        used.insert(listing.calls.begin(), listing.calls.end());
    }
    std::string missing;
    for (const world::ApiSignature &s : world::ApiSignatures())
        if (!used.count(s.name)) missing += std::string(" ") + s.name;
    EXPECT_EQ(missing, "") << "natives no mission calls";
}

TEST(Campaign, EveryEventKindAndEveryClassIsInTheData) {
    std::set<std::string> used, functions;
    for (const tools::SampleMission *m : AllMissions()) {
        const Listing listing(Disassembly(*m));
        used.insert(listing.calls.begin(), listing.calls.end());
        functions.insert(listing.functions.begin(), listing.functions.end());
    }
    // The natives that register each kind of level event.
    const struct {
        world::LevelEventType type;
        const char *native;
    } events[] = {
        {world::EVENT_TIME, "RegisterTimeEvent"},
        {world::EVENT_GROUP_MEMBER_DESTROYED, "RegisterGroupMemberDestroyed"},
        {world::EVENT_SHIP_DISABLED, "RegisterShipDisabled"},
        {world::EVENT_SHIP_DESTROYED, "RegisterShipDestroyed"},
        {world::EVENT_SHIP_ARRIVED, "RegisterShipArrived"},
        {world::EVENT_OBJECT_PICKED_UP, "RegisterObjPickedUp"},
        {world::EVENT_POSITION_REACHED, "RegisterPositionReached"},
        {world::EVENT_PLAYER_UNHIDE, "RegisterPlayerUnHide"},
        {world::EVENT_GROUP_MEMBER_PICKED_UP, "RegisterGroupMemberPickedUp"},
    };
    for (const auto &e : events) EXPECT_TRUE(used.count(e.native)) << e.type << " " << e.native;
    EXPECT_TRUE(used.count("RegisterShipAttacked"));
    EXPECT_TRUE(functions.count("int cb_HyperSpaceJumpPressed")) << "no mission takes the jump control";

    // Class keywords of every template file of the data set.
    std::set<std::string> classes;
    std::vector<tools::TemplateData> templates = tools::SampleTemplates();
    for (const tools::SampleMission *m : AllMissions()) templates.insert(templates.end(), m->templates.begin(), m->templates.end());
    for (const tools::TemplateData &t : templates)
        if (!t.className.empty()) classes.insert(t.className);
    std::set<std::string> factory = {"KXPlayer"};  // the player ship, whichever way it is made
    for (const world::ObjectClass &c : world::ObjectClasses()) factory.insert(c.keyword);
    for (const std::string &keyword : factory) EXPECT_TRUE(classes.count(keyword)) << keyword;
    for (const std::string &keyword : classes) EXPECT_TRUE(factory.count(keyword)) << "unknown class " << keyword;
}

// Every mission loads, places its player once the ship class exists, and plays with a fixed
// seed: a script that fails at run time ends the test program.
TEST(Campaign, EveryMissionPlaysInTheMissionRunner) {
    testing_files::ProgramFolderScope folder;
    ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
    bool playerBuilt = false;
    for (const world::ObjectClass &c : world::ObjectClasses()) playerBuilt = playerBuilt || std::string(c.keyword) == "KXPlayer";
    for (const tools::SampleMission *m : AllMissions()) {
        for (int difficulty : {0, 2}) {
            engine::FileManager files;
            tools::MissionRunOptions options;
            options.missionFile = m->missionFile;
            options.frames = 1200;
            options.seed = 31;
            options.difficulty = difficulty;
            const tools::MissionRunResult run = tools::RunMission(files, options);
            ASSERT_TRUE(run.error.empty()) << m->missionFile << ": " << run.error;
            EXPECT_TRUE(run.loaded) << m->missionFile;
            EXPECT_EQ(run.started, playerBuilt) << m->missionFile;
            const std::string text = run.Text();
            EXPECT_NE(text.find("Init done"), std::string::npos) << m->missionFile << "\n" << text;
            // Without a player nothing can end a mission before its time.
            if (!playerBuilt) {
                EXPECT_EQ(run.missionOver, 0) << m->missionFile << "\n" << text;
            }
        }
    }
}

// The missions that open with a jump take the jump control from the start: the pilot's press
// starts the tunnel, and the arrival callback runs once it is through.
TEST(Campaign, MissionsThatOpenWithAJumpTakeTheJumpControl) {
    testing_files::ProgramFolderScope folder;
    ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
    const struct {
        size_t mission;
        const char *arrival;
    } cases[] = {{11, "OnAtMaw"}, {16, "OnAnchorage"}};
    for (const auto &c : cases) {
        engine::FileManager files;
        tools::MissionRunOptions options;
        options.missionFile = tools::SampleMissions()[c.mission - 1].missionFile;
        options.frames = 400;
        options.seed = 11;
        options.controls = "100 down 128\n103 up 128\n";
        const tools::MissionRunResult run = tools::RunMission(files, options);
        ASSERT_TRUE(run.error.empty()) << run.error;
        const std::string text = run.Text();
        EXPECT_NE(text.find("    99 call cb_HyperSpaceJumpPressed() -> 0\n"), std::string::npos) << options.missionFile << "\n" << text;
        EXPECT_NE(text.find(std::string(" call ") + c.arrival + "() -> 0\n"), std::string::npos) << options.missionFile << "\n" << text;
    }
}

// The hyperjump mission, flown with one press of the jump control: the frigate leaves through
// hyperspace, the player follows, arrives at the Reach beside the frigate, and raiders drop in.
TEST(Campaign, TheHyperjumpMissionMatchesItsTrace) {
    testing_files::ProgramFolderScope folder;
    ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
    // The models give the ships their sizes, so that shots hit.
    ASSERT_TRUE(tools::GenerateMaterials(folder.Root()));
    ASSERT_TRUE(tools::GenerateModels(folder.Root()));
    engine::FileManager files;
    tools::MissionRunOptions options;
    options.missionFile = tools::SampleMissions()[2].missionFile;
    options.frames = 2500;
    options.seed = 3;
    options.controls = "# the jump control, once the drive is cleared\n400 down 128\n403 up 128\n";
    options.traceWorld = true;
    const tools::MissionRunResult run = tools::RunMission(files, options);
    ASSERT_TRUE(run.error.empty()) << run.error;
    const std::string text = run.Text();
    for (const char *line : {"   200 call OnWayfarerJumps() -> 0\n", "   381 call OnWayfarerGone(\"Wayfarer\", 1) -> 0\n",
                             "   399 call cb_HyperSpaceJumpPressed() -> 0\n", " call OnJumpArrived() -> 0\n",
                             " ai Raider1 AI_FROMHYPERSPACE -\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    std::ifstream in(MORVANE_FIXTURES_DIR "/missionrunner/campaign_m3_2500.txt", std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text, expected.str()) << "the trace changed; if that is meant, write the new one to "
                                    << MORVANE_FIXTURES_DIR "/missionrunner/campaign_m3_2500.txt";
}

}  // namespace
