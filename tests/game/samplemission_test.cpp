// The data set's sample campaign, written by its generator and read back by the game's readers.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/textutil.h"
#include "engine/files/deffile.h"
#include "engine/files/filemanager.h"
#include "game/campaignpack.h"
#include "game/mission.h"
#include "game/scene.h"
#include "game/weapons.h"
#include "lib/missiongenerator.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"
#include "support/filefixture.h"

using namespace world;

namespace {

class SampleMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
        files = std::make_unique<engine::FileManager>();
    }
    void Load(engine::DefFile &def, const std::string &name) {
        ASSERT_EQ(def.Load(*files, engine::NarrowToWide(name)), 1) << name;
    }

    testing_files::ProgramFolderScope folder;
    std::unique_ptr<engine::FileManager> files;
};

}  // namespace

TEST_F(SampleMissionTest, CampaignPackListsEveryMission) {
    CampaignPack pack(*files);
    ASSERT_GE(pack.Missions().Count(), 2);
    ASSERT_EQ(pack.Missions().Count(), static_cast<int>(tools::SampleMissions().size()));
    for (int i = 0; i < pack.Missions().Count(); ++i) {
        EXPECT_EQ(pack.Missions()[i]->number, i + 1);
        EXPECT_FALSE(pack.Missions()[i]->title.empty());
        EXPECT_EQ(pack.Missions()[i]->missionFile, tools::SampleMissions()[static_cast<size_t>(i)].missionFile);
        engine::DefFile mission;
        Load(mission, pack.Missions()[i]->missionFile);
    }
    EXPECT_EQ(pack.Messages().Count(), 2);
}

TEST_F(SampleMissionTest, WeaponSystemOffersEveryListedWeapon) {
    engine::DefFile weapons;
    for (const auto &[name, value] : {std::pair{"HIT", 1}, {"EMP", 2}, {"TRUE", 1}, {"FALSE", 0}})
        weapons.DefineConstant(name, value);
    Load(weapons, tools::SAMPLE_WEAPON_FILE);
    for (const tools::SampleMission &m : tools::SampleMissions()) {
        WeaponList list;
        std::string problems;
        BuildWeaponList(weapons, m.data.selectableUnits, list, &problems);
        EXPECT_EQ(problems, "");
        EXPECT_EQ(list.Count(), static_cast<int>(m.data.selectableUnits.size()));
        int lasers = 0, emp = 0, missiles = 0, homing = 0, smart = 0;
        for (const WeaponRecord *r : list) {
            lasers += r->kind == WEAPON_LASER;
            emp += r->kind == WEAPON_LASER && r->hitKind == HIT_SYSTEM;
            missiles += r->kind == WEAPON_MISSILE;
            homing += r->homing;
            smart += r->IsSmartBomb();
        }
        EXPECT_EQ(lasers, 2);
        EXPECT_EQ(emp, 1);
        EXPECT_EQ(missiles, 3);
        EXPECT_EQ(homing, 1);
        EXPECT_EQ(smart, 1);
        std::unique_ptr<WeaponRecord> gun = ReadLaserGun(weapons, &problems);
        ASSERT_TRUE(gun) << problems;
        int32_t units[3];
        for (int i = 0; i < 3; ++i) units[i] = m.data.defaultUnits[static_cast<size_t>(i)] - 1;
        WeaponBays bays;
        EXPECT_TRUE(SetupWeaponBays(gun.get(), list, units, bays, &problems)) << problems;
    }
}

TEST_F(SampleMissionTest, TemplatesAndBackgroundsParse) {
    engine::DefFile templates;
    Load(templates, tools::SAMPLE_TEMPLATE_FILE);
    const std::vector<tools::TemplateData> expected = tools::SampleTemplates();
    ASSERT_EQ(templates.Sections().size(), expected.size());
    for (const char *keyword :
         {"KXAsteroid", "KXFighter", "KXRocket", "KXPlayer", "KXHeal", "KXCapitalShip", "KXMine", "KXNULL"}) {
        bool found = false;
        for (const auto &section : templates.Sections())
            found = found || std::string(templates.GetString("", "Class", section->name.c_str(), 0, 0)) == keyword;
        EXPECT_TRUE(found) << keyword;
    }

    engine::DefFile backgrounds;
    Load(backgrounds, tools::SAMPLE_BACKGROUND_FILE);
    for (const tools::BackgroundSectionData &s : tools::SampleBackgrounds()) {
        ASSERT_NE(backgrounds.FindSection(s.name.c_str()), nullptr) << s.name;
        EXPECT_EQ(backgrounds.GetInt(-1, "StarNum", s.name.c_str(), 0, 0), s.starNum.value_or(-1));
        for (const tools::BackgroundSpriteData &sprite : s.sprites) {
            const std::string image = backgrounds.GetString("", sprite.key, s.name.c_str(), 0, 0);
            EXPECT_EQ(image, sprite.image);
        }
    }
}

TEST_F(SampleMissionTest, ScriptsLoadAndAnswerInitAndDoneGetStatus) {
    static const script::ApiEntry noNatives[] = {{nullptr, nullptr, 0}};
    for (const tools::SampleMission &m : tools::SampleMissions()) {
        script::VMachine vm;
        vm.SetFileLoader([&](const std::string &name, std::vector<uint8_t> &out) {
            engine::FileData data;
            if (files->LoadFile(engine::NarrowToWide(name), data) != engine::FILE_OK) return false;
            out.assign(data.data(), data.data() + data.size());
            return true;
        });
        vm.RegisterApi(noNatives);
        ASSERT_NE(vm.LoadModule(m.scriptFile), nullptr) << m.scriptFile;
        vm.AllocGlobalBlocks();
        script::ScriptStack stack;
        EXPECT_EQ(vm.CallByName("Init", stack), 1);
        EXPECT_EQ(stack.count, 0);
        EXPECT_EQ(vm.CallByName("Done_GetStatus", stack), 1);
        ASSERT_EQ(stack.count, 1);
        EXPECT_EQ(stack.values[0].type, script::TYPE_INT);
        EXPECT_EQ(stack.values[0].i, 0);
    }
}

TEST_F(SampleMissionTest, MissionsReadTheirSettingsAndBuildEveryTemplateOfAKnownClass) {
    const std::vector<tools::TemplateData> templates = tools::SampleTemplates();
    // The keyword a template's chain names: its own class, else its first parent's.
    std::function<std::string(const std::string &)> keyword = [&](const std::string &name) -> std::string {
        for (const tools::TemplateData &t : templates) {
            if (t.name != name) continue;
            if (!t.className.empty()) return t.className;
            for (const std::string &parent : t.parents)
                if (std::string k = keyword(parent); !k.empty()) return k;
        }
        return "";
    };
    for (const tools::SampleMission &m : tools::SampleMissions()) {
        Mission mission(files.get());
        ASSERT_EQ(mission.Load(engine::NarrowToWide(m.missionFile)), 1);
        mission.ReadSettings();
        EXPECT_EQ(mission.SettingsProblems(), "");
        EXPECT_EQ(mission.ShipNames(), m.data.selectableShips);
        EXPECT_EQ(mission.Weapons().Count(), static_cast<int>(m.data.selectableUnits.size()));
        mission.LoadTemplates();
        ASSERT_EQ(mission.Templates().size(), 1u);
        for (const tools::TemplateData &t : templates) {
            const std::string k = keyword(t.name);
            bool known = false;
            for (const ObjectClass &c : ObjectClasses()) known = known || k == c.keyword;
            std::unique_ptr<KXObject> object(mission.CreateFromTemplate(t.name));
            EXPECT_EQ(object != nullptr, known) << t.name << " of " << k;
        }
    }
}

TEST_F(SampleMissionTest, TheFirstMissionStartsOnceItsShipClassIsBuilt) {
    bool playerBuilt = false;
    for (const ObjectClass &c : ObjectClasses()) playerBuilt = playerBuilt || std::string(c.keyword) == "KXPlayer";
    Mission mission(files.get());
    ASSERT_EQ(mission.Load(engine::NarrowToWide(tools::SampleMissions()[0].missionFile)), 1);
    render3d::Y3DCamera camera(0, 640, 0, 480, 0, 0, 0);
    KXScene scene;
    scene.SetCamera(&camera);
    KXObject *player = nullptr;
    if (!playerBuilt) {
        // Until then the start is refused, cleanly.
        EXPECT_EQ(mission.Start(&scene, &player), 0);
        EXPECT_EQ(mission.StartError(), "the ship template \"PlayerShip\" makes no object");
        EXPECT_TRUE(scene.Objects().empty());
        return;
    }
    ASSERT_EQ(mission.Start(&scene, &player), 1) << mission.StartError();
    EXPECT_EQ(player->Name, "ThePlayer");
    EXPECT_EQ(player->Group, "Corsairs");
    EXPECT_EQ(player->position.z, -500ll << 16);
    mission.End();
}
