#pragma once
// A recording scene with a script machine over one assembled module, registered with the
// mission-script natives, current and linked to the scene: scripts of a test call the same
// natives and callbacks as a mission's.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/api/scriptapi.h"
#include "game/scene.h"
#include "lib/scriptassembler.h"
#include "render3d/math/mathtables.h"
#include "script/vmachine.h"
#include "support/recordinghosts.h"

namespace testsupport {

struct SceneScript {
    SceneScript() { render3d::InitMathTables(); }
    ~SceneScript() {
        if (script::VMachine::Current() == vm.get()) script::VMachine::SetCurrent(nullptr);
    }
    SceneScript(const SceneScript &) = delete;
    SceneScript &operator=(const SceneScript &) = delete;

    // Assembles text as module "test" and makes it the scene's script; every callback is kept
    // in calls.
    void LoadScript(const std::string &text) {
        tools::AssembledScript a = tools::AssembleScript(text);
        ASSERT_TRUE(a.ok) << a.error;
        bytes = a.bytes;
        vm = std::make_unique<script::VMachine>();
        vm->SetFileLoader([this](const std::string &, std::vector<uint8_t> &out) {
            out = bytes;
            return true;
        });
        vm->RegisterApi(world::MissionScriptApi());
        ASSERT_NE(vm->LoadModule("test.nbc"), nullptr);
        vm->AllocGlobalBlocks();
        vm->SetHost(nullptr, &scene);
        script::VMachine::SetCurrent(vm.get());
        scene.machine = vm.get();
        scene.onScriptCall = [this](const world::ScriptCallRecord &r) { calls.push_back(r); };
    }
    // Runs a script function with no arguments on a stack of its own; its int result or -999.
    int RunScript(const char *name) {
        script::ScriptStack stack;
        EXPECT_EQ(vm->CallByName(name, stack), 1) << name;
        return stack.count > 0 && stack.values[0].type == script::TYPE_INT ? stack.values[0].i : -999;
    }
    // The names of the callbacks so far, each with its frame ("3:cb_a").
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const world::ScriptCallRecord &r : calls) names.push_back(std::to_string(r.frame) + ":" + r.name);
        return names;
    }

    RecordingScene rec;
    world::KXScene &scene = rec.scene;
    std::vector<uint8_t> bytes;
    std::unique_ptr<script::VMachine> vm;
    std::vector<world::ScriptCallRecord> calls;
};

class SceneScriptFixture : public ::testing::Test, public SceneScript {};

}  // namespace testsupport
