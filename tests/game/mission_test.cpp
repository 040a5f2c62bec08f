/*
 * Drives a Mission through loading, template building, settings, start and end against a real
 * folder on disk. The fixture writes the sample campaign, then a test mission with its own
 * templates and a small compiled script, and a test that needs other data rewrites those files
 * before it makes its mission. A new mission has just been loaded: LoadTemplates must come before
 * CreateFromTemplate and ReadSettings before the weapon and ship getters, while Start is called
 * here without either. Start links the mission, a recording scene and the script machine to one
 * another, and End undoes the link to the scene so that the same mission can start again.
 */
#include "game/mission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedefcache.h"
#include "game/scene.h"
#include "lib/backdropgenerator.h"
#include "lib/missioncompiler.h"
#include "lib/missiongenerator.h"
#include "lib/missionwriter.h"
#include "objects/asteroid.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "script/varblock.h"
#include "script/vmachine.h"
#include "support/filefixture.h"
#include "support/recordinghosts.h"

using namespace world;
using tools::DefItem;
using tools::DefLine;
using tools::TemplateData;

namespace {

// Builds a one-value line. A DefLine holds a list of values, hence the inner braces around the
// single item.
DefLine Int(const char *key, int32_t v) { return {key, {DefItem::Int(v)}}; }
DefLine Num(const char *key, double v) { return {key, {DefItem::Number(v)}}; }
DefLine Text(const char *key, const char *v) { return {key, {DefItem::Text(v)}}; }

constexpr const char *TEST_TEMPLATES = "missions\\test\\templates.def";
constexpr const char *TEST_TEMPLATES2 = "missions\\test\\more.def";
constexpr const char *TEST_MISSION = "missions\\test\\mission.def";
constexpr const char *TEST_SCRIPT = "missions\\test\\starts.nbc";

// A script whose "Init" only counts the starts since its globals were last reset.
constexpr const char *STARTS_SCRIPT = "int starts;\nvoid Init() { starts = starts + 1; }\n"
                                      "int Done_GetStatus(int died) { return 0; }\n";

// A program folder with the sample campaign and a test mission over it, whose ship template
// is of a class the factory makes.
class MissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        // The sample campaign has to be there first: the test mission is a copy of its first
        // mission and goes on using its weapon system, backgrounds and shared template file.
        ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
        // Until the fighter is built, the asteroid stands in for every class of these cases.
        Write(TEST_TEMPLATES,
              tools::WriteTemplateFile({
                  {"Fighter", {}, "KXAsteroid", {Num("MaxSpeed", 2), Int("MaxShield", 10)}},
                  {"Red", {}, "", {Num("MaxSpeed", 3), Text("Group", "Red")}},
                  {"Wing", {"Fighter", "Red"}, "", {Int("Shield", 50)}},
                  {"Fighter:Base", {}, "", {Int("MaxHull", 7)}},  // a header written out by hand
                  {"Base", {}, "KXAsteroid", {Int("MaxHull", 5)}},
                  {"NoClass", {"Red"}, "KXAsteroid", {Int("Shield", 1)}},
                  {"Rock", {}, "KXAsteroid", {Int("MaxHull", 10)}},
                  {"LoopA", {"LoopB", "Rock"}, "", {Int("Shield", 9)}},
                  {"LoopB", {"LoopA"}, "", {Int("Shield", 8)}},
                  {"Lone", {"Nothing", "Rock"}, "", {Int("Shield", 4)}},
                  {"Wrong", {}, "kxasteroid", {}},
                  {"Unknown", {}, "KXSpaceStation", {}},
                  {"TestShip", {}, "KXAsteroid", {Int("MaxShield", 200), Int("BurstNum", 3), Int("LTTL", 5)}},
              }));
        // "Rock" is repeated with hull 20 against 10 in the first file, so a test can tell which
        // file answered. "Second" exists in this file alone and shows that the later file is
        // searched too.
        Write(TEST_TEMPLATES2, tools::WriteTemplateFile({{"Rock", {}, "KXAsteroid", {Int("MaxHull", 20)}},
                                                         {"Second", {}, "KXAsteroid", {Int("MaxHull", 30)}}}));
        // The script is compiled here and stored as bytes, because the mission names a compiled
        // module and not source text.
        const tools::CompiledMissionScript starts = tools::CompileMissionScript(STARTS_SCRIPT, "starts.msc");
        ASSERT_TRUE(starts.ok) << starts.error;
        Write(TEST_SCRIPT, std::string(starts.bytes.begin(), starts.bytes.end()));
        tools::MissionFileData m = tools::SampleMissions()[0].data;
        m.script = TEST_SCRIPT;
        m.templateFiles = {TEST_TEMPLATES, TEST_TEMPLATES2, tools::SAMPLE_TEMPLATE_FILE};
        // No ship is selected by most of these tests, and the start then takes the first name,
        // "TestShip". Putting another ship in front would change the values
        // StartPlacesThePlayerAndRunsInitEveryTime expects.
        m.selectableShips = {"TestShip", "PlayerShip"};
        tools::MissionArrival a;
        a.name = "ThePlayer";
        a.group = "Corsairs and more";  // 17 characters: the group keeps 15
        a.position[0] = 10;
        a.position[1] = -20;
        // The half checks that the fraction survives the change to 16.16 fixed point: 0.5 becomes
        // 0x8000.
        a.position[2] = 300.5;
        a.forward[0] = 1;
        a.forward[2] = 0;
        m.arrival = a;
        WriteMission(m);
        files = std::make_unique<engine::FileManager>();
        camera = std::make_unique<render3d::Y3DCamera>(0, 640, 0, 480, 0, 0, 0);
        rec.scene.SetCamera(camera.get());
    }
    // Mission files name paths with backslashes while the folder takes forward slashes, so the
    // name is converted before writing. Empty text is refused, which catches a writer that
    // produced nothing. The assertion leaves just this helper, and the calling test runs on with
    // the failure recorded.
    void Write(const std::string &name, const std::string &text) {
        ASSERT_FALSE(text.empty()) << name;
        std::string path = name;
        for (char &c : path)
            if (c == '\\') c = '/';
        folder.Write(path, text);
    }
    void WriteMission(const tools::MissionFileData &m) { Write(TEST_MISSION, tools::WriteMissionFile(m)); }
    // Loads the mission file as it is at this moment, so WriteMission has to come before it. A
    // failed load is recorded but the mission is still returned. The file manager is lent as a
    // plain pointer and must outlive the mission.
    std::unique_ptr<Mission> NewMission(const std::string &file = TEST_MISSION) {
        auto mission = std::make_unique<Mission>(files.get());
        EXPECT_EQ(mission->Load(engine::NarrowToWide(file)), 1) << file;
        return mission;
    }
    // Reads the script's "starts" counter as the first integer global of module 0, or -1 if that
    // module has no integer globals. The machine is used without a null check, so the mission must
    // have a script and must have been started.
    static int32_t Starts(const Mission &mission) {
        script::VarBlock *globals = mission.Machine()->GlobalBlock(0);
        return globals && globals->counts[script::SLOT_INT] > 0 ? globals->ints[0] : -1;
    }

    // The order of these members matters: they are destroyed from last to first, so the scene goes
    // before the camera it points to, and the file manager before its folder.
    testing_files::ProgramFolderScope folder;
    std::unique_ptr<engine::FileManager> files;
    std::unique_ptr<render3d::Y3DCamera> camera;
    testsupport::RecordingScene rec;
};

}  // namespace

// "Wing" lists Fighter, then Red. Fighter makes the asteroid and sets speed 2 and MaxShield 10,
// Red raises the speed to 3 and sets the group, and Wing's own Shield comes last. That 50 stays
// above MaxShield 10, so applying a template does not clamp it.
TEST_F(MissionTest, ParentsApplyDepthFirstLeftToRightThenTheirChild) {
    auto mission = NewMission();
    mission->LoadTemplates();
    // The three template files named in SetUp; they are kept apart and not merged into one
    // definition.
    ASSERT_EQ(mission->Templates().size(), 3u);
    // The caller owns what CreateFromTemplate returns, hence the unique_ptr.
    std::unique_ptr<KXObject> wing(mission->CreateFromTemplate("Wing"));
    ASSERT_TRUE(wing);
    EXPECT_NE(dynamic_cast<KXAsteroid *>(wing.get()), nullptr);
    EXPECT_EQ(wing->MaxSpeed, 3 << 16);  // Red after Fighter
    EXPECT_EQ(wing->Shield, 50);         // Wing's own key last
    EXPECT_EQ(wing->MaxShield, 10);
    EXPECT_EQ(wing->Group, "Red");
}

TEST_F(MissionTest, TemplateNamesAndClasses) {
    auto mission = NewMission();
    mission->LoadTemplates();
    // The numbers tell which section was used. Had "Fighter:Base" answered to "Fighter", the hull
    // would be 7 and not 0. The shield of 10 there comes from MaxShield alone, since the template
    // sets no Shield. For a row that makes no object, hull and shield are not looked at.
    const struct {
        const char *name;
        bool made;
        int32_t maxHull;
        int32_t shield;
    } cases[] = {
        {"Fighter", true, 0, 10},       // the plain section; "Fighter:Base" comes later
        {"Fighter2", false, 0, 0},      // "Fighter:Base" does not answer a longer name
        {"fighter", true, 0, 10},       // section names ignore case
        {"NoClass", false, 0, 0},       // its parents name no class; its own "Class" is a key
        {"Rock", true, 10, 0},          // the first file's section only
        {"Second", true, 30, 0},        // from the second file
        {"LoopA", true, 10, 9},         // the loop counts as a missing parent; Rock still builds
        {"LoopB", true, 10, 8},         // through LoopA's Rock
        {"Lone", true, 10, 4},          // a missing parent is skipped
        {"Wrong", false, 0, 0},         // keywords are compared exactly
        {"Unknown", false, 0, 0},
        {"Nowhere", false, 0, 0},
        {"Asteroid", true, 400, 0},     // from the sample template file
    };
    // Tracing "LoopB": its parent LoopA is applied first, LoopA's parent LoopB is already under
    // way and is passed over, Rock then makes the object with hull 10, LoopA sets shield 9, and
    // LoopB's own 8 comes last. Starting from "LoopA" the final shield is 9 instead.
    for (const auto &c : cases) {
        std::unique_ptr<KXObject> o(mission->CreateFromTemplate(c.name));
        EXPECT_EQ(o != nullptr, c.made) << c.name;
        if (!o) continue;
        EXPECT_EQ(o->MaxHull, c.maxHull) << c.name;
        EXPECT_EQ(o->Shield, c.shield) << c.name;
    }
    // A given object is built further by the template.
    auto *rock = new KXAsteroid;
    // "Red" names no class, so it can be applied only to an object that already exists. The same
    // pointer comes back, and the unique_ptr takes over ownership from the raw variable.
    std::unique_ptr<KXObject> red(mission->CreateFromTemplate("Red", rock));
    EXPECT_EQ(red.get(), rock);
    EXPECT_EQ(red->Group, "Red");
    EXPECT_EQ(mission->CreateObjectByClass("KXNoSuchClass"), nullptr);
}

// Guards the bound on template work, not only the one on loops: there is no cycle here, yet the
// number of paths doubles at every level.
TEST_F(MissionTest, WideInheritanceStopsInsteadOfTakingForever) {
    // Each level names its parent twice: 2^40 applications without a bound.
    std::vector<TemplateData> t;
    // The last pass makes E39, whose parent is E40, so the chain ends in the one template that has
    // a class.
    for (int i = 0; i < 40; ++i) t.push_back({"E" + std::to_string(i), {"E" + std::to_string(i + 1), "E" + std::to_string(i + 1)}, "", {}});
    t.push_back({"E40", {}, "KXAsteroid", {Int("MaxHull", 3)}});
    // Replaces the fixture's template file under the same name, which the mission file already
    // lists.
    Write(TEST_TEMPLATES, tools::WriteTemplateFile(t));
    auto mission = NewMission();
    mission->LoadTemplates();
    // Only the return of this call matters; whether E0, 40 levels above E40, makes an object is
    // left open. E8 is 32 levels above it and must still reach the class and the hull of 3.
    std::unique_ptr<KXObject> o(mission->CreateFromTemplate("E0"));
    std::unique_ptr<KXObject> deep(mission->CreateFromTemplate("E8"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->MaxHull, 3);
}

TEST_F(MissionTest, SettingsOfTheHangar) {
    auto mission = NewMission();
    mission->ReadSettings();
    EXPECT_EQ(mission->ShipNames(), (std::vector<std::string>{"TestShip", "PlayerShip"}));
    // The weapons keep the order in which the mission offers them, and that order is what the bay
    // numbers index.
    ASSERT_EQ(mission->Weapons().Count(), 5);
    EXPECT_EQ(mission->Weapons()[0]->name, "Viper");
    EXPECT_EQ(mission->Weapons()[4]->name, "Ion");
    // The laser gun is held apart from the offered weapons and does not count among the five.
    ASSERT_NE(mission->LaserGun(), nullptr);
    EXPECT_EQ(mission->LaserGun()->name, "lasergun");
    EXPECT_EQ(mission->SettingsProblems(), "");
    // "DefaultUnits" 1, 4, 2.
    EXPECT_EQ(mission->DefaultUnits()[0], 0);
    // Bays are written counting from 1 and kept counting from 0, so 4 becomes 3, the fourth
    // weapon.
    EXPECT_EQ(mission->DefaultUnits()[1], 3);
    EXPECT_EQ(mission->DefaultUnits()[2], 1);
    EXPECT_EQ(mission->Music(), u"music\\m2title.xm");
    EXPECT_EQ(Mission::FindWeapon(mission->Weapons(), "Hornet"), mission->Weapons()[1]);
    // Weapon names are compared exactly, unlike section names, which ignore case.
    EXPECT_EQ(Mission::FindWeapon(mission->Weapons(), "hornet"), nullptr);
    EXPECT_NE(mission->Background().FindSection("Nebula"), nullptr);
    // Reading again gives the same lists, not doubled ones.
    mission->ReadSettings();
    EXPECT_EQ(mission->Weapons().Count(), 5);
    EXPECT_EQ(mission->ShipNames().size(), 2u);

    // "DefaultUnits" 2, 1, 0 and a missing third value (which counts as 1).
    tools::MissionFileData m = tools::SampleMissions()[0].data;
    // A written 0 becomes -1 and names no weapon, which differs from a value left out: that one
    // becomes 0, the first weapon.
    m.defaultUnits = {2, 1, 0};
    WriteMission(m);
    auto second = NewMission();
    second->ReadSettings();
    EXPECT_EQ(second->DefaultUnits()[0], 1);
    EXPECT_EQ(second->DefaultUnits()[1], 0);
    EXPECT_EQ(second->DefaultUnits()[2], -1);
    // With a single value, both bays after it fall back to the first weapon.
    m.defaultUnits = {3};
    WriteMission(m);
    auto third = NewMission();
    third->ReadSettings();
    EXPECT_EQ(third->DefaultUnits()[0], 2);
    EXPECT_EQ(third->DefaultUnits()[1], 0);
    EXPECT_EQ(third->DefaultUnits()[2], 0);
}

// Covers the two text readers on a definition parsed from memory, with no file involved.
TEST_F(MissionTest, ValueHelpersCutAndCollect) {
    auto mission = NewMission();
    engine::DefFile def;
    def.Parse("[s]\nLong = \"" + std::string(300, 'x') + "\"\nList = \"a\", 5, \"c\"\n");
    EXPECT_EQ(std::string(mission->ValueText(def, "s", "Long")), std::string(255, 'x'));
    // EXPECT_STREQ tells a null pointer from an empty string, so a missing key must give real,
    // empty text.
    EXPECT_STREQ(mission->ValueText(def, "s", "Missing"), "");
    std::vector<std::string> list;
    Mission::AppendValueTexts(def, "s", "List", list);
    // The number 5 is not text but still adds an empty entry, so "c" keeps the third place.
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "c"}));
}

TEST_F(MissionTest, StartPlacesThePlayerAndRunsInitEveryTime) {
    auto mission = NewMission();
    KXObject *player = nullptr;
    ASSERT_EQ(mission->Start(&rec.scene, &player), 1) << mission->StartError();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(mission->Scene(), &rec.scene);
    EXPECT_TRUE(rec.scene.Contains(player));
    EXPECT_EQ(rec.scene.player.Get(), player);
    EXPECT_EQ(player->Name, "ThePlayer");
    EXPECT_EQ(player->Group, "Corsairs and mo");
    EXPECT_EQ(player->MaxShield, 200);  // from the selected ship's template
    // The template says BurstNum 3 and LTTL 5. Finding 0 and 100 shows that the start sets these
    // fields after the template has been applied.
    EXPECT_EQ(player->BurstNum, 0);
    EXPECT_EQ(player->LaserColor, 0x8080800);
    EXPECT_EQ(player->LTTL, 100);
    EXPECT_EQ(player->camera, camera.get());
    EXPECT_EQ(player->cameraMode, 1);
    // Positions are 16.16 fixed point in 64-bit fields, so -20 is -20 << 16 and 300.5 is 300 << 16
    // plus half of 65536.
    EXPECT_EQ(player->position, (render3d::Vec64{10ll << 16, -20ll << 16, (300ll << 16) + 0x8000}));
    // Forward along x, up along -y: rows (down x forward, down, forward).
    const render3d::Mat3 expected = {{0, 0, -0x40000000, 0, 0x40000000, 0, 0x40000000, 0, 0}};
    // 0x40000000 stands for 1.0. With down (0, 1, 0) and forward (1, 0, 0), down x forward is (0,
    // 0, -1), which is the first row.
    EXPECT_EQ(player->orientation, expected);

    // The script: made once, globals reset and "Init" run at every start.
    script::VMachine *vm = mission->Machine();
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(script::VMachine::Current(), vm);
    EXPECT_EQ(rec.scene.machine, vm);
    // The machine carries the host pointers through which script calls reach the battle, so both
    // must name this mission and this scene.
    EXPECT_EQ(vm->HostMission(), mission.get());
    EXPECT_EQ(vm->HostScene(), &rec.scene);
    EXPECT_EQ(Starts(*mission), 1);

    // End empties the scene and clears its player link, but keeps the machine, as the loop below
    // shows by comparing it with vm.
    mission->End();
    EXPECT_EQ(rec.scene.player.Get(), nullptr);
    EXPECT_TRUE(rec.scene.Objects().empty());
    EXPECT_EQ(mission->Scene(), nullptr);
    // Without the reset of the globals the counter would read 2, 3 and 4 here. The new scene in
    // each round shows that the machine's host link follows the scene and does not stay with the
    // first one.
    for (int start = 0; start < 3; ++start) {
        testsupport::RecordingScene other;
        other.scene.SetCamera(camera.get());
        ASSERT_EQ(mission->Start(&other.scene, &player), 1);
        EXPECT_EQ(mission->Machine(), vm);
        EXPECT_EQ(vm->HostScene(), &other.scene);
        EXPECT_EQ(Starts(*mission), 1);  // counted from zero again
        mission->End();
    }
    mission.reset();
    EXPECT_EQ(script::VMachine::Current(), nullptr);  // no link to the deleted machine
}

// A machine belongs to the mission that loaded the script and outlives its End. A mission with no
// script borrows that current machine, which then has to point at the new mission and scene.
TEST_F(MissionTest, AMissionWithoutScriptTakesTheCurrentMachine) {
    auto scripted = NewMission();
    KXObject *player = nullptr;
    ASSERT_EQ(scripted->Start(&rec.scene, &player), 1);
    scripted->End();

    tools::MissionFileData m = tools::SampleMissions()[0].data;
    m.templateFiles = {TEST_TEMPLATES};
    m.selectableShips = {"TestShip"};
    m.script.clear();
    // Rewriting the file does not disturb the first mission, which has already read it.
    WriteMission(m);
    auto plain = NewMission();
    testsupport::RecordingScene other;
    other.scene.SetCamera(camera.get());
    ASSERT_EQ(plain->Start(&other.scene, &player), 1) << plain->StartError();
    // The borrowed machine is handed to the scene but not reported as the mission's own.
    EXPECT_EQ(plain->Machine(), nullptr);
    EXPECT_EQ(other.scene.machine, scripted->Machine());
    EXPECT_EQ(scripted->Machine()->HostScene(), &other.scene);
    EXPECT_EQ(scripted->Machine()->HostMission(), plain.get());
    plain->End();

    // Once the scripted mission is gone, the next one has no machine at all.
    scripted.reset();
    testsupport::RecordingScene third;
    third.scene.SetCamera(camera.get());
    ASSERT_EQ(plain->Start(&third.scene, &player), 1);
    EXPECT_EQ(third.scene.machine, nullptr);
    plain->End();
}

TEST_F(MissionTest, StartRefusesWhatCannotArmABattle) {
    // A valid setup apart from the second ship, which makes no object. Each case copies it and
    // breaks one thing, so the message can have just one cause.
    tools::MissionFileData base = tools::SampleMissions()[0].data;
    base.templateFiles = {TEST_TEMPLATES};
    base.selectableShips = {"TestShip", "Unknown"};
    base.script.clear();
    const struct {
        const char *what;
        std::function<void(tools::MissionFileData &)> change;
        int32_t ship;
        const char *error;
    } cases[] = {
        {"no arrival", [](auto &m) { m.arrival.reset(); }, 0, "the mission has no \"Arrival\""},
        {"short arrival", [](auto &m) { m.extraSettings = {}; m.arrival.reset(); m.extraSettings.push_back({"Arrival", {DefItem::Text("A"), DefItem::Text("B"), DefItem::Int(0), DefItem::Int(1)}}); }, 0,
         "\"Arrival\" value 4 is not a number"},
        {"ship past the list", [](auto &) {}, 2, "the selected ship 3 is not one of the 2 in \"SelectableShips\""},
        {"negative ship", [](auto &) {}, -1, "the selected ship 0 is not one of the 2 in \"SelectableShips\""},
        {"ship of no class", [](auto &) {}, 1, "the ship template \"Unknown\" makes no object"},
        {"bay past the list", [](auto &m) { m.defaultUnits = {1, 9, 0}; }, 0,
         "\"DefaultUnits\" value 2 is 9, but the mission offers 5 weapons"},
        {"bay 1 empty", [](auto &m) { m.defaultUnits = {0, 1, 0}; }, 0,
         "\"DefaultUnits\" value 1 is 0, but the mission offers 5 weapons"},
        {"no weapon system", [](auto &m) { m.weaponSystem = "missions\\none.def"; }, 0,
         "the weapon system has no \"lasergun\" in [lasers]"},
    };
    // The "Arrival" message counts values from 0: the four given fill 0 to 3, so 4 is the first
    // one absent. The "DefaultUnits" messages count from 1, so the 9 in {1, 9, 0} is value 2.
    for (const auto &c : cases) {
        tools::MissionFileData m = base;
        c.change(m);
        WriteMission(m);
        auto mission = NewMission();
        // The index counts from 0 but the message shows it from 1: index 2 is reported as ship 3,
        // and -1 as ship 0.
        mission->SetSelectedShip(c.ship);
        // A non-null marker that is never dereferenced. It proves that a refused start itself
        // writes null to the player pointer.
        KXObject *player = reinterpret_cast<KXObject *>(1);
        EXPECT_EQ(mission->Start(&rec.scene, &player), 0) << c.what;
        EXPECT_EQ(player, nullptr) << c.what;
        EXPECT_EQ(mission->StartError(), c.error) << c.what;
        // All cases share one scene, so a refusal that left an object behind would also spoil the
        // next case.
        EXPECT_TRUE(rec.scene.Objects().empty()) << c.what;
    }
    // A short weapon entry is named.
    Write("missions\\test\\weapons.def", "[lasers]\nlasergun = 0, 0, HIT, 10, 40, 1, 0, 20, \"s\"\n"
                                         "[missiles]\nViper = 3, 8\n");
    tools::MissionFileData m = base;
    m.weaponSystem = "missions\\test\\weapons.def";
    m.selectableUnits = {"Viper"};
    WriteMission(m);
    auto mission = NewMission();
    KXObject *player = nullptr;
    EXPECT_EQ(mission->Start(&rec.scene, &player), 0);
    // Values count from 0 here, so the two given are 0 and 1. The default bays still ask for a
    // fourth weapon, yet the broken entry is the error reported, so it takes precedence.
    EXPECT_EQ(mission->StartError(), "weapon \"Viper\" in [missiles] lacks value 2 of 7");
}

TEST_F(MissionTest, BackgroundSectionsFillTheBackdrop) {
    ASSERT_TRUE(tools::GenerateBackdropImages(folder.Root()));
    // The backdrop's sprites are loaded through engine-wide caches, not through the fixture's file
    // manager. They are installed in order of need: the image cache is built on the file manager,
    // and the sprite definition cache on both.
    engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
    engine::SetEngineImageCache(std::make_unique<engine::ImageCache>(*engine::EngineFileManager()));
    engine::SetEngineSpriteDefCache(
        std::make_unique<engine::SpriteDefCache>(*engine::EngineFileManager(), *engine::EngineImageCache()));
    auto mission = NewMission();
    mission->ReadSettings();
    auto backdrop = std::make_unique<render3d::Y3DBackground>(0, 0, 0, 0, 0, 0, 0);
    mission->LoadBackground(backdrop.get(), "Nebula");
    EXPECT_EQ(backdrop->starCount, 400);
    EXPECT_EQ(backdrop->starSeed, 77);
    EXPECT_EQ(backdrop->SpriteCount(), 3);
    mission->LoadBackground(backdrop.get(), "deep");  // section names ignore case
    EXPECT_EQ(backdrop->starCount, 900);
    EXPECT_EQ(backdrop->starSeed, 1234);  // no "StarSeed": the fixed seed
    // Down from 3 to 1: loading a section replaces the earlier sprites and does not add to them.
    EXPECT_EQ(backdrop->SpriteCount(), 1);
    // An unknown section still clears the old sprites.
    mission->LoadBackground(backdrop.get(), "Missing");
    EXPECT_EQ(backdrop->SpriteCount(), 0);
    // A null backdrop must be accepted without a crash.
    mission->LoadBackground(nullptr, "Nebula");
    // The backdrop goes before the caches its sprites came through, and those go in reverse order
    // of their creation. Clearing them also keeps them from reaching later tests.
    backdrop.reset();
    engine::SetEngineSpriteDefCache(nullptr);
    engine::SetEngineImageCache(nullptr);
    engine::SetEngineFileManager(nullptr);
}

TEST_F(MissionTest, TheCockpitDefinitionLoadsOnce) {
    // The player class answers its Cockpit property; a stand-in does the same here.
    struct Ship : KXAsteroid {
        std::string cockpit;
        // Answers the one property this test needs and passes the others on to the asteroid.
        void GetPropertyValue(engine::DefKey &out, PropertyId id) override {
            if (id == PropertyId::Cockpit) out.AddValue(engine::DefValue::String(0, cockpit));
            else KXAsteroid::GetPropertyValue(out, id);
        }
    };
    Write("ui\\cockpit1.def", "[gfx]\nHud = 1\n");
    Write("ui\\cockpit2.def", "[gfx]\nHud = 2\n");
    auto mission = NewMission();
    Ship ship;
    mission->LoadCockpitDef(&ship);  // no Cockpit value: nothing
    EXPECT_TRUE(mission->CockpitDef().Sections().empty());
    ship.cockpit = "ui\\cockpit1.def";
    mission->LoadCockpitDef(&ship);
    // The default given is 0, so a 1 can only have come from the file.
    EXPECT_EQ(mission->CockpitDef().GetInt(0, "Hud", "gfx", 0, 0), 1);
    ship.cockpit = "ui\\cockpit2.def";
    mission->LoadCockpitDef(&ship);  // once loaded, kept
    EXPECT_EQ(mission->CockpitDef().GetInt(0, "Hud", "gfx", 0, 0), 1);
    // Neither a null ship nor an End without a Start may crash.
    mission->LoadCockpitDef(nullptr);
    mission->End();  // no battle: nothing to end
}
