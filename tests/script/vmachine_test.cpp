/*
 * Runs small assembled scripts on a virtual machine and checks what they leave on the caller's
 * stack. Two modules are loaded next to a table of native functions; a test pushes arguments,
 * calls a function by name and compares the top value as text. Further tests look at global
 * blocks, context ids and live contexts, and at the limits that end runaway scripts. The natives
 * record their arguments in two globals that outlive a single test, so a test that compares the
 * whole call list clears it first.
 */
#include "script/vmachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/panic.h"
#include "scriptrunner.h"
#include "scripttesting.h"

using namespace script;
using scripttest::Describe;

namespace {

// Natives of the tests: each pops its arguments itself.
std::string g_seen;                // the arguments of the last call of Seen or SeenAny
std::vector<std::string> g_calls;  // every call of either: "Name(arguments)"

// Reads the top entry.arity values from the deepest up, so they are listed in the order the script
// pushed them, then drops them. Two table entries share this function, and entry.name tells them
// apart in g_calls.
void Seen(ScriptStack &stack, const ApiEntry &entry) {
    g_seen.clear();
    for (int k = stack.count - entry.arity; k < stack.count; ++k) g_seen += Describe(stack.values[k]) + ";";
    g_calls.push_back(std::string(entry.name) + "(" + g_seen + ")");
    stack.DropTo(stack.count - entry.arity);
}

// Has no arguments to pop, so the stack just grows by the result.
void Answer(ScriptStack &stack, const ApiEntry &) { stack.Push(ScriptValue::Int(42)); }

// Calls the script function "Inner" while a script runs, and pushes what it returned.
void Reenter(ScriptStack &stack, const ApiEntry &) {
    // A separate stack keeps the inner call away from the values of the script that is still
    // running; Outer has its 1000 waiting there.
    ScriptStack own;
    own.Push(ScriptValue::Int(5));
    const int ran = VMachine::Current()->CallByName("Inner", own);
    // Yields -1 if Inner did not run or left anything but one value, so a failed inner call shows
    // up in the sum Outer returns.
    stack.Push(ScriptValue::Int(ran == 1 && own.count == 1 ? own.values[0].i : -1));
}

// The row of nulls ends the table. Names and arities must agree with the native declarations in
// MAIN, because Seen finds its arguments by the arity given here.
const ApiEntry API[] = {
    {"Seen", Seen, 2},
    {"SeenAny", Seen, 2},
    {"Answer", Answer, 0},
    {"Reenter", Reenter, 0},
    {nullptr, nullptr, 0},
};

// store leaves the stored value on the stack, which is why a drop often follows it, and why
// OtherSet in the second module can return the value it has just stored.
const char *const MAIN = R"(
module "main.nbc"
import "other.nbc"
global int g
global string gs
global float gf
native void Seen(int, string)
native void SeenAny(any, float)
native int Answer()
native int Reenter()

function int Init()
    push.i 7
    ret
end

function void Nothing(int a)
    push.i 1
    push.i 2
    ret
end

function string Params(int a, string s, int b)
    load s
    load a
    add
    load b
    add
    ret
end

function int Truncates()
    push.f 3.7
    ret
end

function int NoValue()
    ret
end

function int Fact(int n)
    load n
    push.i 2
    lt
    jf more
    push.i 1
    ret
more:
    load n
    load n
    push.i 1
    sub
    call Fact
    mul
    ret
end

function any PickResource(resource a, resource b, int which)
    load which
    push.i 1
    eq
    jf second
    load a
    ret
second:
    load b
    ret
end

function int ReadGlobal()
    load g
    ret
end

function void SetGlobals(int v, string s)
    load v
    store g
    load s
    store gs
    push.f 1.5
    store gf
    drop
    ret
end

function int Uninitialised()
    local int x
    local int y
    load x
    store y
    drop
    push.i 99
    store x
    drop
    load y
    ret
end

function int CallsNatives()
    push.f 3.9
    push.i 12
    call Seen
    str "raw"
    push.i 2
    call SeenAny
    call Answer
    ret
end

function int Spawner()
    push.i 3
    spawn Child
    load g
    add
    ret
end

function void Child(int v)
    load v
    push.i 10
    mul
    store g
    drop
    ret
end

function int SpawnsNative()
    spawn Answer
    ret
end

function int Outer()
    push.i 1000
    call Reenter
    add
    ret
end

function int Inner(int v)
    load v
    push.i 2
    mul
    load g
    add
    ret
end

function void Forever()
top:
    jmp top
end

function int BadCall()
    call 1000
    ret
end

function int Recurse(int n)
.locals int 1, float 20000
    load n
    push.i 1
    sub
    store n
    push.i 0
    gt
    jf done
    load n
    call Recurse
    ret
done:
    push.i 0
    ret
end

function int Endless()
    call Endless
    ret
end

function float Mixed(float a, int b, float c)
    load c
    load b
    mul
    load a
    sub
    ret
end

function int Dirty(int x)
    local int y
    load y
    push.i 0
    eq
    jf dirty
    load x
    store y
    drop
    load y
    ret
dirty:
    push.i -1
    ret
end

function int DirtyText(int x)
    local string t
    load t
    str ""
    eq
    jf dirty
    str "x"
    store t
    drop
    load x
    ret
dirty:
    push.i -1
    ret
end

function int Half(float x)
    load x
    ret
end

function float CallsMixed()
    push.f 1.5
    push.i 3
    push.f 0.25
    call Mixed
    ret
end

function float CallsMixedConverted()
    push.i 3
    push.f 2.0
    push.i 1
    call Mixed
    ret
end

function int CallsDirtyTwice()
    push.i 4
    call Dirty
    push.i 5
    call Dirty
    add
    push.i 6
    call DirtyText
    add
    push.i 7
    call DirtyText
    add
    ret
end

function int CallsHalf()
    push.i 100
    push.f 2.75
    call Half
    add
    ret
end
)";

// Repeats the names g and Init on purpose: the tests use them to show that each module has its own
// globals and that a lookup by name takes the first module.
const char *const OTHER = R"(
module "other.nbc"
global int g
function int OtherSet(int v)
    load v
    store g
    ret
end
function int OtherGet()
    load g
    ret
end
function int Init()
    push.i -1
    ret
end
)";

// The hook is declared before the machine, so it is in place while the scripts are assembled and
// loaded, and it goes away last.
struct VMachineTest : testing::Test {
    scripttest::ThrowOnPanic hook;
    scripttest::Machine m{{{"main.nbc", scripttest::AssembleOrFail(MAIN)}, {"other.nbc", scripttest::AssembleOrFail(OTHER)}},
                          API};
    ScriptStack stack;

    // Reenter reaches the machine through VMachine::Current(), so the fixture's machine has to be
    // the current one during each test.
    VMachineTest() { VMachine::SetCurrent(m.vm.get()); }
    ~VMachineTest() override { VMachine::SetCurrent(nullptr); }

    // Turns the outcome into one string: "not run" if no function was run, "nothing" if the stack
    // is empty afterwards, otherwise the type and value on top. The result stays on the stack, so
    // tests empty it before a call whose count matters.
    std::string Call(const char *name) {
        if (m.vm->CallByName(name, stack) != 1) return "not run";
        if (stack.count == 0) return "nothing";
        return Describe(stack.Top());
    }
};

}  // namespace

TEST_F(VMachineTest, CallsByNameWithAResult) {
    EXPECT_EQ(Call("Init"), "int:7");  // the first module that has the name wins
    EXPECT_EQ(stack.count, 1);
    EXPECT_EQ(m.vm->LastStack(), &stack);
    EXPECT_EQ(m.vm->LiveContexts(), 0);
}

TEST_F(VMachineTest, MissingAndNativeNamesRunNothing) {
    stack.Push(ScriptValue::Int(1));
    stack.Push(ScriptValue::String(ScriptStrDup("arg")));
    EXPECT_EQ(m.vm->CallByName("Missing", stack), 0);
    // Answer is known to the machine, but only scripts can call it; from outside, a native name
    // counts as missing and the arguments stay where they were.
    EXPECT_EQ(m.vm->CallByName("Answer", stack), 0);
    ASSERT_EQ(stack.count, 2);
    EXPECT_EQ(Describe(stack.values[1]), "string:arg");
}

TEST_F(VMachineTest, VoidFunctionsLeaveNothing) {
    // The 9 lies below the argument and belongs to the caller, so it must survive the call.
    stack.Push(ScriptValue::Int(9));
    stack.Push(ScriptValue::Int(1));
    EXPECT_EQ(m.vm->CallByName("Nothing", stack), 1);
    ASSERT_EQ(stack.count, 1);  // the argument is gone, the values it pushed too
    EXPECT_EQ(stack.values[0].i, 9);
}

TEST_F(VMachineTest, ParametersLandInTypedLocalsConverted) {
    stack.Push(ScriptValue::String(ScriptStrDup("12")));  // int a
    stack.Push(ScriptValue::Float(2.5));                  // string s
    stack.Push(ScriptValue::Char(3));                     // int b
    // The parameters become 12, "2.50" and 3. Params adds them as text: "2.50" and 12 give
    // "2.5012", and 3 makes it "2.50123".
    EXPECT_EQ(Call("Params"), "string:2.50123");
    EXPECT_EQ(stack.count, 1);
}

TEST_F(VMachineTest, ResourceArgumentsLandInTheirParametersInOrder) {
    // Asking for each parameter in turn would reveal two swapped resources; 0x10005 is 65541 and
    // 0x20009 is 131081.
    for (const int which : {1, 2}) {
        stack.DropTo(0);
        stack.Push(ScriptValue::Resource(0x10005));
        stack.Push(ScriptValue::Resource(0x20009));
        stack.Push(ScriptValue::Int(which));
        EXPECT_EQ(Call("PickResource"), which == 1 ? "resource:65541" : "resource:131081");
        EXPECT_EQ(stack.count, 1);
    }
}

TEST_F(VMachineTest, ReturnsConvertToTheReturnType) {
    EXPECT_EQ(Call("Truncates"), "int:3");
    stack.DropTo(0);
    // A function declared to return an int must have a value on the stack when it reaches ret.
    EXPECT_RUN_ERROR(Call("NoValue"));
}

TEST_F(VMachineTest, RecursiveCalls) {
    stack.Push(ScriptValue::Int(10));
    EXPECT_EQ(Call("Fact"), "int:3628800");
    EXPECT_EQ(stack.count, 1);
}

TEST_F(VMachineTest, FewerArgumentsThanParametersIsARunError) {
    // The stack is empty here, while Params needs three values.
    EXPECT_RUN_ERROR(Call("Params"));
}

TEST_F(VMachineTest, CallsOutsideTheFunctionTableAreRunErrors) { EXPECT_RUN_ERROR(Call("BadCall")); }

TEST_F(VMachineTest, GlobalsBelongToTheirModule) {
    stack.Push(ScriptValue::Int(5));
    stack.Push(ScriptValue::String(ScriptStrDup("kept")));
    EXPECT_EQ(Call("SetGlobals"), "nothing");
    // SetGlobals has consumed both of its arguments, so the 77 is the only value on the stack.
    stack.Push(ScriptValue::Int(77));
    EXPECT_EQ(Call("OtherSet"), "int:77");
    stack.DropTo(0);
    EXPECT_EQ(Call("ReadGlobal"), "int:5");
    stack.DropTo(0);
    EXPECT_EQ(Call("OtherGet"), "int:77");
    stack.DropTo(0);

    // Numbers go back to zero, while the string set above is still there.
    m.vm->ResetGlobals();
    EXPECT_EQ(Call("ReadGlobal"), "int:0");
    VarBlock *globals = m.vm->GlobalBlock(0);
    EXPECT_STREQ(globals->strings[0], "kept");  // strings stay over a reset
    EXPECT_EQ(globals->floats[0], 0.0);
}

TEST_F(VMachineTest, LocalsAreClearedForEveryCall) {
    // The function copies x to y before it writes 99 to x. If the locals kept their old contents,
    // the second call would return 99.
    EXPECT_EQ(Call("Uninitialised"), "int:0");
    stack.DropTo(0);
    EXPECT_EQ(Call("Uninitialised"), "int:0");
}

TEST_F(VMachineTest, CallsBetweenScriptFunctionsPassArgumentsAndResults) {
    // Each function calls others: arguments of the parameters' own types and of others, locals
    // of numbers only and with strings, a result in its type and one converted.
    const struct {
        const char *function;
        const char *result;
    } cases[] = {
        {"CallsMixed", "float:-0.75"},         // 0.25 * 3 - 1.5: every argument in its own slot
        {"CallsMixedConverted", "float:-1"},   // 1 * 2 - 3 after the conversions
        {"CallsDirtyTwice", "int:22"},         // a second call finds its locals cleared again
        {"CallsHalf", "int:102"},              // 2.75 as the int 2, under the caller's 100
    };
    for (const auto &c : cases) {
        // The second run would show anything the first left behind in the locals. Dirty and
        // DirtyText return -1 when their local is not empty at the start; otherwise the sum is 4 +
        // 5 + 6 + 7 = 22.
        for (int run = 0; run < 2; ++run) {
            stack.DropTo(0);
            EXPECT_EQ(Call(c.function), c.result) << c.function << " run " << run;
            EXPECT_EQ(stack.count, 1) << c.function;
        }
    }
}

TEST_F(VMachineTest, NativesGetConvertedArgumentsAndPushResults) {
    EXPECT_EQ(Call("CallsNatives"), "int:42");
    EXPECT_EQ(stack.count, 1);
    // SeenAny's first parameter is any: the string stays a string; the int becomes a float.
    EXPECT_EQ(g_seen, "string:raw;float:2;");
}

TEST_F(VMachineTest, NativeArgumentsAreConverted) {
    // Other tests call the same natives and add to this list.
    g_calls.clear();
    EXPECT_EQ(Call("CallsNatives"), "int:42");
    // The script gave Seen(int, string) the float 3.9 and the int 12: the native received them
    // converted to its parameter types. SeenAny(any, float) took the string as it was.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Seen(int:3;string:12;)", "SeenAny(string:raw;float:2;)"}));
}

TEST_F(VMachineTest, SpawnRunsToCompletionFirst) {
    const int32_t before = m.vm->NextContextId();
    EXPECT_GE(before, VMachine::FIRST_CONTEXT_ID);
    // Spawner pushes 3, spawns Child(3) which sets g to 30; then id + g.
    const std::string result = Call("Spawner");
    // Ids are handed out in sequence, one for the outer call and the next for the spawned child.
    // The spawn leaves the child's id on the stack, and since the child has already finished, load
    // g reads 30.
    const int32_t id = before + 1;  // the call's own context took `before`
    EXPECT_EQ(result, "int:" + std::to_string(id + 30));
    EXPECT_GE(id, 0x40000000);
    EXPECT_EQ(m.vm->LiveContexts(), 0);  // the finished spawned context is released
    stack.DropTo(0);
    const std::string spawned = Call("SpawnsNative");
    // Spawning a native also yields the id of its context, the last one given out, and not the 42
    // that Answer pushes.
    EXPECT_EQ(spawned, "int:" + std::to_string(m.vm->NextContextId() - 1));
    EXPECT_EQ(m.vm->LiveContexts(), 0);
}

TEST_F(VMachineTest, ReentrantCallByNameFromANative) {
    stack.Push(ScriptValue::Int(4));
    // SetGlobals takes two parameters, so it needs a string even though only g matters here.
    stack.Push(ScriptValue::String(ScriptStrDup("")));
    Call("SetGlobals");  // g = 4
    stack.DropTo(0);
    // Outer pushes 1000 and calls Reenter, which runs Inner(5) = 5 * 2 + g.
    EXPECT_EQ(Call("Outer"), "int:1014");
    EXPECT_EQ(stack.count, 1);
    EXPECT_EQ(m.vm->LiveContexts(), 0);
    // When the outermost call has returned, no context may remain current, even after a nested
    // call.
    EXPECT_EQ(m.vm->CurrentContext(), nullptr);
}

TEST_F(VMachineTest, StepLimitEndsEndlessLoops) {
    // Forever jumps to itself and never returns, so only the step limit can end it.
    m.vm->SetStepLimit(1000);
    EXPECT_PANIC_TEXT(Call("Forever"), "PANIC VMachine::Run/step limit reached in file Plugins\\Script\\CLEXEC line#0.!!!\n");
}

TEST_F(VMachineTest, AllocGlobalBlocksStartsClean) {
    stack.Push(ScriptValue::Int(5));
    stack.Push(ScriptValue::String(ScriptStrDup("x")));
    Call("SetGlobals");
    m.vm->AllocGlobalBlocks();
    VarBlock *globals = m.vm->GlobalBlock(0);
    EXPECT_EQ(globals->ints[0], 0);
    // Compares the pointer, not the text: a new block starts with the shared empty string.
    // ResetGlobals, in contrast, would have kept "x".
    EXPECT_EQ(globals->strings[0], ScriptEmptyString());
}

TEST_F(VMachineTest, RunawayRecursionIsARunErrorNotAnExhaustedMemory) {
    // Each frame of Recurse holds 160 KB of locals: 50 deep fit the frame memory, 200 do not.
    stack.Push(ScriptValue::Int(50));
    // Recurse counts n down to 0 and calls itself once per step, so 50 makes 50 frames, about 8 MB
    // of locals; 200 would need about 32 MB.
    EXPECT_EQ(Call("Recurse"), "int:0");
    stack.DropTo(0);
    stack.Push(ScriptValue::Int(200));
    EXPECT_RUN_ERROR(Call("Recurse"));
    EXPECT_EQ(LastRunError().message, "calls nested too deep");
}

TEST_F(VMachineTest, EndlessRecursionWithoutLocalsEndsToo) {
    // These frames have no locals to fill the memory quickly, yet the nesting must still end with
    // the same message.
    EXPECT_RUN_ERROR(Call("Endless"));
    EXPECT_EQ(LastRunError().message, "calls nested too deep");
}
