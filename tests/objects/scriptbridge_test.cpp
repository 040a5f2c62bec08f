// A game object as the script machine sees it: a resource whose keyed reads and writes are its
// properties, through scripts assembled from text.

#include <gtest/gtest.h>

#include "game/scene.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "script/scriptrunner.h"
#include "script/scripttesting.h"
#include "support/recordinghosts.h"

namespace {

using script::ScriptStack;
using script::ScriptValue;
using scripttest::Describe;

// Readers push the key and call getkey. Writers push the value first and the key second, then drop
// what setkey leaves on the stack and return 1, so int:1 means that the function ran to its end
// and says nothing about the stored value. The ids 43 and 23 reach Hull and Shield without a name
// lookup.
const char *const MAIN = R"(
module "Main"
function int ReadHull(resource o)
    str "Hull"
    getkey o
    ret
end
function int ReadById(resource o)
    push.i 43
    getkey o
    ret
end
function string ReadName(resource o)
    str "Name"
    getkey o
    ret
end
function float ReadSpeed(resource o)
    str "Speed"
    getkey o
    ret
end
function int ReadUnknown(resource o)
    str "Cockpit"
    getkey o
    ret
end
function int WriteName(resource o)
    str "Scripted"
    str "Name"
    setkey o
    drop
    push.i 1
    ret
end
function int WriteHull(resource o, int v)
    load v
    str "Hull"
    setkey o
    drop
    push.i 1
    ret
end
function int WriteShieldById(resource o, int v)
    load v
    push.i 23
    setkey o
    drop
    push.i 1
    ret
end
function int WriteSpeed(resource o)
    push.f 2.5
    str "Speed"
    setkey o
    drop
    push.i 1
    ret
end
function int WriteHullFromChar(resource o)
    push.c 9
    str "Hull"
    setkey o
    drop
    push.i 1
    ret
end
)";

// An empty API table: just the closing row with a null name.
const script::ApiEntry NO_API[] = {{nullptr, nullptr, 0}};

// The machine is declared last, so it is destroyed before the scene it was given as host.
class ScriptBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        script::VMachine::SetCurrent(machine.vm.get());
        // Property writes from scripts take their difficulty from this scene.
        machine.vm->SetHost(nullptr, &rec.scene);
    }
    // The current machine is a global pointer, so it is cleared before the fixture's machine is
    // destroyed.
    void TearDown() override { script::VMachine::SetCurrent(nullptr); }

    std::string Call(const char *name, world::KXObject &o, std::initializer_list<int> ints = {}) {
        return CallHandle(name, o.ResourceHandle(), ints);
    }
    // Arguments go on the stack in parameter order, the object's handle first. The result comes
    // back as text with its type, such as int:35, so a value of the wrong kind fails the
    // comparison too.
    std::string CallHandle(const char *name, uint32_t handle, std::initializer_list<int> ints = {}) {
        ScriptStack stack;
        stack.Push(ScriptValue::Resource(handle));
        for (int v : ints) stack.Push(ScriptValue::Int(v));
        if (machine.vm->CallByName(name, stack) != 1) return "not run";
        return stack.count ? Describe(stack.Top()) : "nothing";
    }

    scripttest::ThrowOnPanic hook;
    testsupport::RecordingScene rec;
    scripttest::Machine machine{{{"main.nbc", scripttest::AssembleOrFail(MAIN)}}, NO_API};
};

TEST_F(ScriptBridgeTest, ReadsPropertiesOfALiveObject) {
    world::KXObject o;
    o.Hull = 35;
    o.Speed = 0x28000;
    o.SetName("Kestrel");
    EXPECT_EQ(Call("ReadHull", o), "int:35");
    EXPECT_EQ(Call("ReadById", o), "int:35");
    EXPECT_EQ(Call("ReadName", o), "string:Kestrel");
    // The field holds 16.16, but the script receives a float: 0x28000 / 65536 = 2.5.
    EXPECT_EQ(Call("ReadSpeed", o), "float:2.5");
    EXPECT_EQ(Call("ReadUnknown", o), "int:0");  // no getter for it: int 0
}

TEST_F(ScriptBridgeTest, WritesPropertiesOfALiveObject) {
    world::KXObject o;
    EXPECT_EQ(Call("WriteName", o), "int:1");
    EXPECT_EQ(o.Name, "Scripted");
    EXPECT_EQ(Call("WriteSpeed", o), "int:1");
    EXPECT_EQ(o.Speed, 0x28000);
    // The 9 must not arrive in Hull, neither as a number nor as a character code.
    EXPECT_EQ(Call("WriteHullFromChar", o), "int:1");  // a char is of no kind: read as 0
    EXPECT_EQ(o.Hull, 0);
    EXPECT_EQ(Call("WriteHull", o, {120}), "int:1");
    EXPECT_EQ(o.Hull, 120);
}

TEST_F(ScriptBridgeTest, WritesUseTheDifficultyOfTheMachinesScene) {
    rec.battle.difficulty = 2;
    world::KXObject o;
    o.difficultyScaled = 1;
    Call("WriteShieldById", o, {250});
    // 250 holds two full hundreds, each adding 10 per level: 250 + 2 * 10 * 2 = 290.
    EXPECT_EQ(o.Shield, 290);
}

TEST_F(ScriptBridgeTest, AHandleOfADeletedObjectIsTheInvalidResource) {
    // On the heap, because DeleteObject frees it. The handle is taken beforehand, and the first
    // read proves that it works while the object lives.
    auto *o = new world::KXObject;
    o->Hull = 5;
    const uint32_t handle = o->ResourceHandle();
    EXPECT_EQ(CallHandle("ReadHull", handle), "int:5");
    rec.scene.AddObject(o);
    rec.scene.DeleteObject(o);
    try {
        CallHandle("ReadHull", handle);
        // Reached only if the read did not panic; the hook turns a panic into the exception caught
        // below.
        ADD_FAILURE() << "read through a dead handle";
    } catch (const scripttest::PanicThrown &p) {
        EXPECT_NE(p.text.find("ArrayResource invalid"), std::string::npos) << p.text;
    }
}

}  // namespace
