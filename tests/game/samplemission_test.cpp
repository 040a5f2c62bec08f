// The data set's sample campaign, written by its generator and read back by the game's readers.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/textutil.h"
#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "game/api/scriptapi.h"
#include "game/campaignpack.h"
#include "game/mission.h"
#include "game/scene.h"
#include "game/weapons.h"
#include "lib/missiongenerator.h"
#include "objects/kxobject.h"
#include "objects/player.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"
#include "support/filefixture.h"
#include "support/recordinghosts.h"

using namespace world;

namespace {

// Generates the whole campaign into a fresh program folder for each test, so the readers work on
// files and the generator's own tables serve as the expected values.
class SampleMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
        files = std::make_unique<engine::FileManager>();
    }
    // The assertion ends only this helper. After a failed load the caller goes on with whatever
    // the definition holds, and the failure names the file.
    void Load(engine::DefFile &def, const std::string &name) {
        ASSERT_EQ(def.Load(*files, engine::NarrowToWide(name)), 1) << name;
    }

    testing_files::ProgramFolderScope folder;
    std::unique_ptr<engine::FileManager> files;
};

}  // namespace

// The survival mission is kept outside the campaign list and is added here, so checks meant for
// every mission cover it too. The pointers lead into the generator's own data, which must stay in
// place while they are used.
std::vector<const tools::SampleMission *> AllMissions() {
    std::vector<const tools::SampleMission *> all;
    for (const tools::SampleMission &m : tools::SampleMissions()) all.push_back(&m);
    all.push_back(&tools::SurvivalMission());
    return all;
}

TEST_F(SampleMissionTest, CampaignPackListsEveryMissionAndItsEmails) {
    CampaignPack pack(*files);
    ASSERT_GE(pack.Missions().Count(), 2);
    // An assertion and not an expectation, because the loop below indexes the generator's list by
    // the pack's count.
    ASSERT_EQ(pack.Missions().Count(), static_cast<int>(tools::SampleMissions().size()));
    for (int i = 0; i < pack.Missions().Count(); ++i) {
        const tools::SampleMission &m = tools::SampleMissions()[static_cast<size_t>(i)];
        // Mission numbers start at 1, list positions at 0.
        EXPECT_EQ(pack.Missions()[i]->number, i + 1);
        // Read back whole: nothing was cut to the pack's field sizes.
        EXPECT_EQ(pack.Missions()[i]->title, m.title);
        EXPECT_EQ(pack.Missions()[i]->text, m.briefing);
        EXPECT_EQ(pack.Missions()[i]->missionFile, m.missionFile);
        engine::DefFile mission;
        // Loading the file proves that the path in the pack leads to a definition that can be
        // read.
        Load(mission, pack.Missions()[i]->missionFile);
    }
    const std::vector<tools::CampaignMessageData> written = tools::SampleCampaignMessages();
    ASSERT_EQ(pack.Messages().Count(), static_cast<int>(written.size()));
    // One slot more than there are missions, so a message's mission number serves directly as the
    // index; slot 0 stays unused.
    std::vector<int> perMission(tools::SampleMissions().size() + 1, 0);
    for (int i = 0; i < pack.Messages().Count(); ++i) {
        const PackMessage &got = *pack.Messages()[i];
        const tools::CampaignMessageData &w = written[static_cast<size_t>(i)];
        EXPECT_EQ(got.first, w.first);
        EXPECT_EQ(got.second, w.second);
        EXPECT_EQ(got.third, w.third);
        EXPECT_EQ(got.fourth, w.fourth);
        // Both bounds must hold before the value is used as an index, hence the assertions.
        ASSERT_GE(got.value, 1);
        ASSERT_LE(got.value, static_cast<int>(tools::SampleMissions().size()));
        ++perMission[static_cast<size_t>(got.value)];
    }
    // Headquarters writes before every mission, and the page shows at most five.
    for (size_t n = 1; n < perMission.size(); ++n) {
        EXPECT_GE(perMission[n], 1) << "mission " << n;
        EXPECT_LE(perMission[n], 5) << "mission " << n;
    }
}

TEST_F(SampleMissionTest, EveryMissionArmsItsShipsFromItsOwnWeaponSystem) {
    for (const tools::SampleMission *m : AllMissions()) {
        engine::DefFile weapons;
        // The constants are defined before the file is loaded, so that names such as HIT in its
        // entries can be read as numbers.
        for (const auto &[name, value] : {std::pair{"HIT", 1}, {"EMP", 2}, {"TRUE", 1}, {"FALSE", 0}})
            weapons.DefineConstant(name, value);
        Load(weapons, m->weaponFile);
        WeaponList list;
        std::string problems;
        BuildWeaponList(weapons, m->data.selectableUnits, list, &problems);
        EXPECT_EQ(problems, "") << m->missionFile;
        // Equal counts mean that no offered unit was dropped for want of an entry, and later bay
        // numbers still point at the intended weapons.
        ASSERT_EQ(list.Count(), static_cast<int>(m->data.selectableUnits.size())) << m->missionFile;
        std::unique_ptr<WeaponRecord> gun = ReadLaserGun(weapons, &problems);
        ASSERT_TRUE(gun) << problems;
        int missiles = 0;
        // The comparison adds 1 for each missile and 0 for other kinds.
        for (const WeaponRecord *r : list) missiles += r->kind == WEAPON_MISSILE;
        EXPECT_GE(missiles, 1) << m->missionFile;
        // The default bays and every ship's own bays arm a battle.
        std::vector<std::vector<int32_t>> loadouts = {m->data.defaultUnits};
        int selectable = 0;
        ASSERT_GE(m->data.ships.size(), 1u);
        ASSERT_LE(m->data.ships.size(), 4u) << "the hangar lists four ships";
        for (const tools::MissionShipData &s : m->data.ships) {
            loadouts.push_back({s.bays[0], s.bays[1], s.bays[2]});
            EXPECT_TRUE(s.phase == 0 || s.phase == 1) << s.ship;
            // A phase of 1 marks a ship that may be flown, so the sum counts those ships.
            selectable += s.phase;
        }
        EXPECT_EQ(m->data.ships.front().phase, 1) << m->missionFile << ": the first ship may be flown";
        EXPECT_GE(selectable, 1);
        for (const std::vector<int32_t> &units : loadouts) {
            int32_t bays[3];
            // The data counts weapons from 1 and SetupWeaponBays from 0: 4 becomes 3, and an empty
            // bay's 0 becomes -1. Each loadout needs three values, since they are read without a
            // check.
            for (int i = 0; i < 3; ++i) bays[i] = units[static_cast<size_t>(i)] - 1;
            WeaponBays set;
            EXPECT_TRUE(SetupWeaponBays(gun.get(), list, bays, set, &problems)) << m->missionFile << ": " << problems;
        }
    }
}

TEST_F(SampleMissionTest, TemplatesAndBackgroundsParse) {
    engine::DefFile templates;
    Load(templates, tools::SAMPLE_TEMPLATE_FILE);
    const std::vector<tools::TemplateData> expected = tools::SampleTemplates();
    ASSERT_EQ(templates.Sections().size(), expected.size());
    // The shared templates must cover each of these class keywords at least once. A section
    // without a "Class" reads as an empty string and matches none of them.
    for (const char *keyword :
         {"KXAsteroid", "KXFighter", "KXRocket", "KXPlayer", "KXHeal", "KXCapitalShip", "KXMine", "KXNULL"}) {
        bool found = false;
        for (const auto &section : templates.Sections())
            found = found || std::string(templates.GetString("", "Class", section->name.c_str(), 0, 0)) == keyword;
        EXPECT_TRUE(found) << keyword;
    }
    for (const tools::SampleMission *m : AllMissions()) {
        engine::DefFile own;
        Load(own, m->templateFile);
        // One section per template; a smaller count would mean a lost section.
        EXPECT_EQ(own.Sections().size(), m->templates.size()) << m->templateFile;
        engine::DefFile backgrounds;
        Load(backgrounds, m->backgroundFile);
        for (const tools::BackgroundSectionData &s : m->backgrounds) {
            ASSERT_NE(backgrounds.FindSection(s.name.c_str()), nullptr) << s.name;
            // -1 is the default on both sides, so a section written without "StarNum" matches only
            // if the file lacks the key as well.
            EXPECT_EQ(backgrounds.GetInt(-1, "StarNum", s.name.c_str(), 0, 0), s.starNum.value_or(-1));
            for (const tools::BackgroundSpriteData &sprite : s.sprites) {
                const std::string image = backgrounds.GetString("", sprite.key, s.name.c_str(), 0, 0);
                EXPECT_EQ(image, sprite.image);
            }
        }
    }
}

// Loading a module is where its calls to host functions have to be resolved, so a script that
// calls something the API lacks fails here without a battle being started.
TEST_F(SampleMissionTest, ScriptsLinkAgainstTheApi) {
    for (const tools::SampleMission *m : AllMissions()) {
        script::VMachine vm;
        // Lets the machine fetch modules through the game's file manager. The bytes are copied out
        // because the loaded data ends with this call; returning false reports a file that could
        // not be read.
        vm.SetFileLoader([&](const std::string &name, std::vector<uint8_t> &out) {
            engine::FileData data;
            if (files->LoadFile(engine::NarrowToWide(name), data) != engine::FILE_OK) return false;
            out.assign(data.data(), data.data() + data.size());
            return true;
        });
        // The API must be registered before LoadModule, which links the script against it.
        vm.RegisterApi(MissionScriptApi());
        ASSERT_NE(vm.LoadModule(m->scriptFile), nullptr) << m->scriptFile;
    }
}

TEST_F(SampleMissionTest, MissionsReadTheirSettingsAndBuildEveryTemplateOfAKnownClass) {
    // The keyword a template's chain names: its own class, else its first parent's.
    for (const tools::SampleMission *m : AllMissions()) {
        // The shared file comes first, so a mission's own template must not reuse a name.
        std::vector<tools::TemplateData> templates = tools::SampleTemplates();
        for (const tools::TemplateData &own : m->templates)
            for (const tools::TemplateData &shared : tools::SampleTemplates())
                EXPECT_NE(own.name, shared.name) << m->templateFile << " hides nothing";
        templates.insert(templates.end(), m->templates.begin(), m->templates.end());
        // Works out the class from the generator's data, apart from the Mission code under test.
        // It takes the template's own class, else the first parent, left to right, that leads to
        // one, else an empty string. It is a std::function because it calls itself, and it relies
        // on the parents forming no loop.
        std::function<std::string(const std::string &)> keyword = [&](const std::string &name) -> std::string {
            for (const tools::TemplateData &t : templates) {
                if (t.name != name) continue;
                if (!t.className.empty()) return t.className;
                for (const std::string &parent : t.parents)
                    if (std::string k = keyword(parent); !k.empty()) return k;
            }
            return "";
        };
        Mission mission(files.get());
        ASSERT_EQ(mission.Load(engine::NarrowToWide(m->missionFile)), 1);
        mission.ReadSettings();
        EXPECT_EQ(mission.SettingsProblems(), "");
        EXPECT_EQ(mission.ShipNames(), m->data.selectableShips);
        EXPECT_EQ(mission.Weapons().Count(), static_cast<int>(m->data.selectableUnits.size()));
        mission.LoadTemplates();
        // The shared template file and the mission's own.
        ASSERT_EQ(mission.Templates().size(), 2u);
        for (const tools::TemplateData &t : templates) {
            const std::string k = keyword(t.name);
            bool known = false;
            for (const ObjectClass &c : ObjectClasses()) known = known || k == c.keyword;
            std::unique_ptr<KXObject> object(mission.CreateFromTemplate(t.name));
            // Checks both directions: a template of a listed class must make an object, and one
            // with no class, such as a side or a mix-in, must make none. An empty keyword matches
            // no class in the list.
            EXPECT_EQ(object != nullptr, known) << t.name << " of " << k;
        }
        // Every offered ship is a player ship with one of the three cockpits.
        for (const std::string &ship : m->data.selectableShips) {
            EXPECT_EQ(keyword(ship), "KXPlayer") << ship;
            std::string cockpit;
            // Searches for the cockpit from the ship upwards: a template's own line is taken
            // first, and the parents are asked in order only while nothing has been found.
            std::function<void(const std::string &)> find = [&](const std::string &name) {
                for (const tools::TemplateData &t : templates) {
                    if (t.name != name) continue;
                    for (const tools::DefLine &line : t.properties)
                        if (line.key == "Cockpit") cockpit = line.values[0].text;
                    for (const std::string &parent : t.parents)
                        if (cockpit.empty()) find(parent);
                }
            };
            find(ship);
            EXPECT_TRUE(cockpit == "ui\\fed_ship_cockpit.def" || cockpit == "ui\\pir_ship_cockpit.def" ||
                        cockpit == "ui\\cockpit.def")
                << ship << ": " << cockpit;
        }
    }
}

TEST_F(SampleMissionTest, TheFirstMissionStartsOnceItsShipClassIsBuilt) {
    // Looks in the class table for the player class, and the result decides which of two outcomes
    // is expected: a start that works or a refusal with a fixed message.
    bool playerBuilt = false;
    for (const ObjectClass &c : ObjectClasses()) playerBuilt = playerBuilt || std::string(c.keyword) == "KXPlayer";
    Mission mission(files.get());
    ASSERT_EQ(mission.Load(engine::NarrowToWide(tools::SampleMissions()[0].missionFile)), 1);
    // Declared before the scene so that it is destroyed after it, as the scene keeps a pointer to
    // the camera.
    render3d::Y3DCamera camera(0, 640, 0, 480, 0, 0, 0);
    KXScene scene;
    scene.SetCamera(&camera);
    KXObject *player = nullptr;
    if (!playerBuilt) {
        // Until then the start is refused, cleanly.
        EXPECT_EQ(mission.Start(&scene, &player), 0);
        // No ship was selected, so the message names the first one offered.
        EXPECT_EQ(mission.StartError(), "the ship template \"Player_Merlin\" makes no object");
        EXPECT_TRUE(scene.Objects().empty());
        return;
    }
    ASSERT_EQ(mission.Start(&scene, &player), 1) << mission.StartError();
    EXPECT_EQ(player->Name, "ThePlayer");
    EXPECT_EQ(player->Group, "Corsairs");
    // The arrival's z of -500 in 16.16 fixed point.
    EXPECT_EQ(player->position.z, -500ll << 16);
    mission.End();
}

// Every template a mission can make holds together through its first frames alone in a
// battle: a trigger or waypoint without hull, say, would die at once and take its events with it.
TEST_F(SampleMissionTest, EveryTemplateLivesThroughItsFirstFramesAlone) {
    for (const tools::SampleMission *m : AllMissions()) {
        Mission mission(files.get());
        ASSERT_EQ(mission.Load(engine::NarrowToWide(m->missionFile)), 1);
        mission.ReadSettings();
        mission.LoadTemplates();
        std::vector<tools::TemplateData> templates = tools::SampleTemplates();
        templates.insert(templates.end(), m->templates.begin(), m->templates.end());
        for (const tools::TemplateData &t : templates) {
            render3d::Y3DCamera camera(0, 640, 0, 480, 0, 0, 0);
            // A new scene for each template, so nothing else can hit, trigger or remove the
            // object.
            testsupport::RecordingScene rec;
            rec.scene.SetCamera(&camera);
            // Ownership differs by path: null needs nothing, a player is deleted here because it
            // never enters a scene, and any other object is handed to the scene by AddObject and
            // must not be deleted here.
            KXObject *object = mission.CreateFromTemplate(t.name);
            if (!object) continue;  // a side or a mix-in: no class of its own
            if (dynamic_cast<KXPlayer *>(object)) {
                delete object;  // the player lives by the battle's rules
                continue;
            }
            rec.scene.AddObject(object);
            for (int frame = 0; frame < 10; ++frame) rec.scene.Update(nullptr);
            // The object may be gone by now, so the scene is asked about its address and the
            // object itself is not touched.
            EXPECT_TRUE(rec.scene.Contains(object)) << m->templateFile << ": " << t.name << " is gone";
        }
    }
}
