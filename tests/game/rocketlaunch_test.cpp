// Launching a missile from a mission template: only a template of the rocket class fires.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/textutil.h"
#include "engine/files/filemanager.h"
#include "game/mission.h"
#include "game/scene.h"
#include "lib/missiongenerator.h"
#include "lib/missionwriter.h"
#include "objects/rocket.h"
#include "render3d/math/mathtables.h"
#include "support/filefixture.h"

namespace {

using tools::DefItem;
using tools::DefLine;

constexpr const char *TEMPLATES = "missions\\test\\templates.def";
constexpr const char *MISSION = "missions\\test\\mission.def";

// The mission supplies only the template here, so LoadTemplates is enough and it is never started.
// LaunchRocket builds the object, checks its class and puts a rocket into the scene.
TEST(RocketLaunchTest, OnlyARocketTemplateIsLaunched) {
    render3d::InitMathTables();
    testing_files::ProgramFolderScope folder;
    ASSERT_TRUE(tools::GenerateSampleMissions(folder.Root()));
    auto write = [&](const std::string &name, const std::string &text) {
        std::string path = name;
        for (char &c : path)
            if (c == '\\') c = '/';
        folder.Write(path, text);
    };
    // "Rock" makes a real object of another class, so it tests the class check, while "Nowhere"
    // tests a missing template.
    write(TEMPLATES, tools::WriteTemplateFile({
                         {"Missile", {}, "KXRocket", {{"TTL", {DefItem::Int(50)}}, {"ExplosionPower", {DefItem::Int(33)}}}},
                         {"Rock", {}, "KXAsteroid", {}},
                     }));
    tools::MissionFileData m = tools::SampleMissions()[0].data;
    m.templateFiles = {TEMPLATES};
    write(MISSION, tools::WriteMissionFile(m));
    engine::FileManager files;
    world::Mission mission(&files);
    ASSERT_EQ(mission.Load(engine::NarrowToWide(MISSION)), 1);
    mission.LoadTemplates();

    world::KXScene scene;
    world::KXObject ship;
    ship.position = {10 << 16, 0, 0};
    ship.Hull = 10;
    world::KXObject target;
    // 16.16 fixed point, rounded down: 0.3 x 65536 = 19660.8 gives 19660, and 0.2 x 65536 =
    // 13107.2 gives 13107.
    const render3d::Vec3 offset = {19660, 13107, 32768};  // (0.3, 0.2, 0.5)

    EXPECT_EQ(world::LaunchRocket(scene, mission, "Rock", ship, &target, 1, offset), nullptr);
    EXPECT_EQ(world::LaunchRocket(scene, mission, "Nowhere", ship, &target, 1, offset), nullptr);
    // A refused launch must leave nothing in the scene, not merely return null.
    EXPECT_EQ(scene.FirstObject(), nullptr) << "nothing fired";

    world::KXRocket *r = world::LaunchRocket(scene, mission, "Missile", ship, &target, 1, offset);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(scene.FirstObject(), r);
    EXPECT_TRUE(r->owner.Is(&ship));
    EXPECT_EQ(r->target.Get(), &target);
    EXPECT_EQ(r->homing, 1);
    EXPECT_EQ(r->ExplosionPower, 33);
    // The template's TTL of 50 has already lost one frame to the update during the launch.
    EXPECT_EQ(r->framesLeft, 49) << "updated once at launch";
    // The muzzle offset is added to the ship's position: 655360 + 19660 = 675020.
    EXPECT_EQ(r->position.x, (10 << 16) + 19660);
    int kind = 0;
    // Asking for the damage has a side effect: it also drops the rocket's target, so the target
    // had to be checked before this call.
    EXPECT_EQ(r->GetCollisionDamage(&kind), 33);
    EXPECT_FALSE(r->target) << "the struck object is let go";
}

}  // namespace
