// Each case is the body of a function "Test" returning any; the test runs it and looks at the
// value it returns, or at the run error or panic it ends in.

#include "script/instructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "script/opcodes.h"
#include "script/panic.h"
#include "script/scriptresource.h"
#include "scriptrunner.h"
#include "scripttesting.h"

using namespace script;
using scripttest::Describe;

namespace {

// The snippets use instructions alone and call no native function, so the table holds just its
// null entry.
const ApiEntry NO_API[] = {{nullptr, nullptr, 0}};

// The cases rely on these exact declarations. The two elements of `i` are the only int locals, so
// `@l.int.2` is the first index outside that block; one more int declared here would make the
// "outside the block" cases valid accesses. The global `gi` likewise bounds `@g.int.7`.
const char *const PROLOGUE = R"(
module "T"
global int gi[2]
global string gs
global date gd
function any Test(resource r)
    local int i[2]
    local string s
    local string t
    local float f
    local char c
    local date d
    local binary b
)";

// "int:7", "error" for a run error, or the panic text.
std::string RunSnippet(const std::string &body, uint32_t resource = 0) {
    // The hook has to exist before the machine runs: it turns a panic into the PanicThrown caught
    // below, where the process would otherwise end.
    scripttest::ThrowOnPanic hook;
    // The tail returns what the body leaves on top, so bodies carry no `ret` of their own. Its
    // leading newline lets a body end in a label such as "skip:", which then marks the `ret`.
    const std::string text = std::string(PROLOGUE) + body + "\n    ret\nend\n";
    scripttest::Machine m({{"main.nbc", scripttest::AssembleOrFail(text)}}, NO_API);
    ScriptStack stack;
    // Test takes one parameter, so a handle is pushed for every snippet, also for those that never
    // load `r`; 0 is the null resource.
    stack.Push(ScriptValue::Resource(resource));
    try {
        if (m.vm->CallByName("Test", stack) != 1) return "not run";
    } catch (const scripttest::PanicThrown &p) {
        // All run errors share one panic text, so they fold into "error" and a case cannot tell
        // which of them happened. Any other panic comes back whole, and the cases that expect one
        // compare its full text.
        return p.text == scripttest::RUN_ERROR_TEXT ? "error" : p.text;
    }
    // The call must take its argument off and leave exactly one result. Another count gives a text
    // that no case expects, so a leftover value shows up as a mismatch.
    if (stack.count != 1) return "count " + std::to_string(stack.count);
    return Describe(stack.values[0]);
}

struct Case {
    const char *name;
    // A store leaves the converted value on the stack (3.9 stored to an int leaves 3), so a body
    // that wants to read the variable back drops that value first and then loads.
    const char *body;
    // The text RunSnippet returns, with the type in front; a panic text is given down to its final
    // newline.
    const char *expected;
};

// The left operand is pushed first: 3, 10, `sub` is 3 - 10 = -7. For a store by index or key the
// value goes before the index. Results wrap to the width of their type: chars 100 + 100 make 200,
// which as a signed byte is 200 - 256 = -56, and -2147483648 / -1 stays as it is, though plain C++
// leaves that division undefined. Shift amounts beyond the width also have set results: 1 shifted
// left by 40 is 0, and -8 shifted right by 40 is -1.
const Case CASES[] = {
    // constants
    {"push.i", "push.i -123456", "int:-123456"},
    {"push.b sign-extends", "push.b -5", "int:-5"},
    {"push.c", "push.c 'x'", "char:120"},
    {"push.f", "push.f 2.5", "float:2.5"},
    {"const int", "const.i 77", "int:77"},
    {"const date", "const.d 1234", "date:1234"},
    {"const float", "const.f -0.125", "float:-0.125"},
    {"const char", "const.c 65", "char:65"},
    {"const of another type", "const.raw string", "error"},
    {"string constant", "str \"hello\"", "string:hello"},

    // arithmetic and promotion
    {"int + float", "push.i 5\n push.f 2.5\n add", "float:7.5"},
    {"char + int", "push.c 100\n push.i 100\n add", "int:200"},
    {"char + char wraps", "push.c 100\n push.c 100\n add", "char:-56"},
    {"string + int is text", "str \"10\"\n push.i 5\n add", "string:105"},
    {"int + string is text", "push.i 5\n str \"10\"\n add", "string:510"},
    {"string + float", "str \"v=\"\n push.f 2.345\n add", "string:v=2.35"},
    {"strings concatenate", "str \"ab\"\n str \"cd\"\n add", "string:abcd"},
    {"int wraps", "push.i 2147483647\n push.i 1\n add", "int:-2147483648"},
    {"dates do not add", "const.d 1\n const.d 2\n add",
     "PANIC PFunction_IAdd/Date addition not supported in file Plugins\\Script\\Instrs line#293.!!!\n"},
    {"int + date is a date", "push.i 1\n const.d 2\n add",
     "PANIC PFunction_IAdd/Date addition not supported in file Plugins\\Script\\Instrs line#293.!!!\n"},
    {"dates do not subtract", "const.d 1\n push.i 2\n sub",
     "PANIC PFunction_ISub/Date addition not supported in file Plugins\\Script\\Instrs line#320.!!!\n"},
    {"strings do not subtract", "str \"a\"\n str \"b\"\n sub", "error"},
    {"sub", "push.i 3\n push.i 10\n sub", "int:-7"},
    {"float sub", "push.f 1.5\n push.i 1\n sub", "float:0.5"},
    {"mul", "push.i -6\n push.i 7\n mul", "int:-42"},
    {"float mul", "push.c 3\n push.f 0.5\n mul", "float:1.5"},
    {"mul by a resource", "push.i 2\n load r\n mul", "error"},
    {"mul of strings", "str \"2\"\n str \"3\"\n mul", "error"},
    {"div toward zero", "push.i -7\n push.i 2\n div", "int:-3"},
    {"div of floats", "push.i 1\n push.f 4\n div", "float:0.25"},
    {"div by zero", "push.i 1\n push.i 0\n div", "error"},
    {"float div by zero", "push.f 1\n push.f 0\n div", "error"},
    {"most negative / -1 wraps", "push.i -2147483648\n push.i -1\n div", "int:-2147483648"},
    {"char div", "push.c -128\n push.c -1\n div", "char:-128"},
    {"mod keeps the left sign", "push.i 7\n push.i -2\n mod", "int:1"},
    {"mod of a negative", "push.i -7\n push.i 2\n mod", "int:-1"},
    {"most negative % -1", "push.i -2147483648\n push.i -1\n mod", "int:0"},
    {"mod converts to int", "push.f 7.9\n str \"3\"\n mod", "int:1"},
    {"mod by zero", "push.i 1\n push.i 0\n mod", "error"},

    // bitwise and shifts
    {"and", "push.i 12\n push.i 10\n and", "int:8"},
    {"or", "push.c 12\n push.i 3\n or", "int:15"},
    {"xor", "push.i 12\n push.f 10.7\n xor", "int:6"},
    {"shl 40 gives 0", "push.i 1\n push.i 40\n shl", "int:0"},
    {"shr 40 gives the sign", "push.i -8\n push.i 40\n shr", "int:-1"},
    {"shr is arithmetic", "push.i -8\n push.i 1\n shr", "int:-4"},
    {"shl of a char keeps char", "push.c 64\n push.i 1\n shl", "char:-128"},
    {"shl by a negative amount", "push.i 1\n push.i -1\n shl", "int:0"},
    {"shift of a float", "push.f 1\n push.i 1\n shl", "error"},
    {"not", "push.i 0\n not", "int:-1"},
    {"not of a char", "push.c 1\n not", "char:-2"},
    {"not of a float", "push.f 1\n not", "error"},

    // logic and comparisons
    {"lnot of an int", "push.i 5\n lnot", "int:0"},
    {"lnot of 0", "push.i 0\n lnot", "int:1"},
    {"lnot of a char", "push.c 0\n lnot", "char:1"},
    {"lnot of a float", "push.f 0\n lnot", "int:1"},
    {"lnot of a string", "str \"0\"\n lnot", "int:1"},
    {"lnot of a null resource", "load r\n lnot", "resource:1"},
    {"land", "push.i 2\n push.f 3\n land", "char:1"},
    {"land of a small float", "push.i 2\n push.f 0.5\n land", "char:0"},
    {"lor", "push.i 0\n push.c 0\n lor", "char:0"},
    {"lor true", "push.i 0\n push.i 9\n lor", "char:1"},
    {"lt", "push.i 1\n push.i 2\n lt", "char:1"},
    {"gt of floats", "push.f 1\n push.i 2\n gt", "char:0"},
    {"le of chars", "push.c -1\n push.c -1\n le", "char:1"},
    {"ge", "push.i 1\n push.i 2\n ge", "char:0"},
    {"strings compare", "str \"abc\"\n str \"abd\"\n lt", "char:1"},
    {"string against int", "str \"10\"\n push.i 10\n eq", "char:1"},
    {"dates compare equal", "const.d 1\n const.d 2\n eq", "char:1"},
    {"dates: le", "const.d 1\n const.d 2\n le", "char:1"},
    {"dates: lt", "const.d 1\n const.d 2\n lt", "char:0"},
    {"dates: ne", "const.d 1\n const.d 2\n ne", "char:0"},
    {"int against a date", "push.i 5\n const.d 9\n eq", "char:1"},
    {"resource == 0", "load r\n push.i 0\n eq", "char:1"},
    {"resource < 0", "load r\n push.i 0\n lt", "error"},
    {"binary ne", "push.i 3\n cast binary\n push.i 4\n cast binary\n ne", "char:1"},
    {"NaN is never equal", "push.f nan\n push.f nan\n eq", "char:0"},

    // jumps
    {"jf on true", "push.i 1\n push.i 2\n jf skip\n drop\n push.i 3\nskip:", "int:3"},
    {"jf on false", "push.i 1\n push.i 0\n jf skip\n drop\n push.i 3\nskip:", "int:1"},
    {"float condition 2.5 is true", "push.i 1\n push.f 2.5\n jf skip\n drop\n push.i 3\nskip:", "int:3"},
    {"float condition 0.5 truncates to false", "push.i 1\n push.f 0.5\n jf skip\n drop\n push.i 3\nskip:", "int:1"},
    {"string condition", "str \"1\"\n jf skip\nskip:\n push.i 0", "error"},
    {"loop", "push.i 0\n store i\n drop\nloop:\n load i\n push.i 10\n lt\n jf out\n inc i\n jmp loop\nout:\n load i", "int:10"},
    {"case matches", "push.i 3\n push.i 3\n case no\n drop\n push.i 100\n jmp out\nno:\n drop\n push.i 200\nout:", "int:100"},
    {"case does not match", "push.i 3\n push.i 4\n case no\n drop\n push.i 100\n jmp out\nno:\n drop\n push.i 200\nout:", "int:200"},
    {"case value converted", "str \"x7\"\n str \"x\"\n push.i 7\n add\n case no\n drop\n push.i 1\n jmp out\nno:\n drop\n push.i 2\nout:", "int:1"},
    {"case on dates always matches", "const.d 3\n const.d 4\n case no\n drop\n push.i 1\n jmp out\nno:\n drop\n push.i 2\nout:", "int:1"},
    {"range inside", "push.i 5\n push.i 1\n push.i 9\n range no\n drop\n push.i 1\n jmp out\nno:\n drop\n push.i 2\nout:", "int:1"},
    {"range outside", "push.i 10\n push.i 1\n push.f 9.9\n range no\n drop\n push.i 1\n jmp out\nno:\n drop\n push.i 2\nout:", "int:2"},
    {"range of binaries is unsigned", "push.i -1\n cast binary\n push.i 0\n push.i 5\n range no\n drop\n push.i 1\n jmp out\nno:\n drop\n push.i 2\nout:", "int:2"},
    {"range of strings", "str \"m\"\n str \"a\"\n str \"z\"\n range no\n drop\n push.i 1\n jmp out\nno:\n drop\n push.i 2\nout:", "int:1"},

    // casts
    {"cast to string", "push.i 12\n cast string", "string:12"},
    {"cast float to char", "push.f -3.9\n cast char", "char:-3"},
    {"cast float to date", "push.f 1\n cast date", "error"},
    {"cast date to string", "const.d 1\n cast string", "error"},
    {"cast to void", "push.i 1\n cast void", "error"},
    {"cast a tiny number text to float", "str \"1e-400\"\n cast float", "float:0"},
    {"cast a doubly signed text to float", "str \"--5\"\n cast float", "float:0"},

    // variables
    {"store converts", "push.f 3.9\n store i\n drop\n load i", "int:3"},
    {"store leaves the converted value", "push.f 3.9\n store i", "int:3"},
    {"store to string", "push.i 42\n store s\n drop\n load s", "string:42"},
    {"store element", "push.i 9\n push.i 1\n storex i\n drop\n push.i 1\n loadx i", "int:9"},
    {"store element out of range", "push.i 9\n push.i 2\n storex i", "error"},
    {"globals", "push.i 5\n store gi[1]\n drop\n load gi[1]", "int:5"},
    {"fresh int locals are 0", "load i[1]", "int:0"},
    {"fresh string locals are empty", "load s", "string:"},
    {"fresh date globals are 0", "load gd", "date:0"},
    {"inc int", "push.i 41\n store i\n drop\n inc i\n load i", "int:42"},
    {"dec float", "push.f 1.5\n store f\n drop\n dec f\n load f", "float:0.5"},
    {"inc char wraps", "push.c 127\n store c\n drop\n inc c\n load c", "char:-128"},
    {"inc string", "inc s", "error"},
    {"inc date", "inc d", "error"},
    {"index outside the block", "load @l.int.2", "error"},
    {"global index outside the block", "load @g.int.7", "error"},
    {"block bits 2", "load @128.0", "error"},
    {"var of type void", "load @l.void.0", "error"},
    {"store into a void var", "push.i 1\n store @l.void.0", "error"},
    {"store outside the block", "push.i 1\n store @l.int.2", "error"},
    {"loadx element index", "push.i 7\n store i[1]\n drop\n str \"1\"\n loadx i", "int:7"},

    // strings by character
    {"read a character", "str \"abc\"\n store s\n drop\n push.i 1\n getkey s", "char:98"},
    {"read the terminator", "str \"abc\"\n store s\n drop\n push.i 3\n getkey s", "char:0"},
    {"read past the end", "str \"abc\"\n store s\n drop\n push.i 4\n getkey s", "error"},
    {"read before the start", "str \"abc\"\n store s\n drop\n push.i -1\n getkey s", "error"},
    {"read with a string key", "str \"abc\"\n store s\n drop\n str \"2\"\n getkey s", "char:99"},
    {"read with an element", "str \"xy\"\n store gs\n drop\n push.i 0\n push.i 1\n getkeyx gs", "char:121"},
    {"read an int var by key", "push.i 1\n getkey i\n push.i 5", "int:5"},
    {"write a character", "str \"abc\"\n store s\n drop\n push.c 'X'\n push.i 1\n setkey s\n drop\n load s", "string:aXc"},
    {"write past the end grows", "str \"ab\"\n store s\n drop\n push.c 'x'\n push.i 5\n setkey s\n drop\n load s", "string:ab   x"},
    {"write with an int value", "str \"ab\"\n store s\n drop\n push.i 65\n push.i 0\n setkey s\n drop\n load s", "string:Ab"},
    {"write into the shared empty string", "push.c 'x'\n push.i 0\n setkey s", "error"},
    {"write into a stored empty string", "str \"\"\n store s\n drop\n push.c 'x'\n push.i 0\n setkey s\n drop\n load s", "string:x"},
    {"write at a negative key", "str \"ab\"\n store s\n drop\n push.c 'x'\n push.i -1\n setkey s", "error"},
    {"write into an int by key", "push.c 'x'\n push.i 0\n setkey i", "error"},

    // stack
    {"drop clears to the base", "push.i 1\n push.i 2\n drop\n push.i 3", "int:3"},
    {"pop from an empty stack", "drop\n drop\n add", "error"},
    {"push onto a full stack", "loop:\n push.i 1\n jmp loop", "error"},
    {"tnop does nothing", "push.i 4\n tnop 65", "int:4"},
    {"function reference", "funcref Test", "int:0"},
    {"illegal instruction", "illegal 0x52", "error"},
    {"illegal byte", "illegal 0x01", "error"},
};

}  // namespace

// RunSnippet builds a new machine for each row, so globals set by one row cannot reach the next
// and the rows may stand in any order.
TEST(Instructions, TableOfSnippets) {
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunSnippet(c.body), c.expected) << c.body;
    }
}

// Here the real panic path has to run, so no ThrowOnPanic may be alive; that is why the body is
// run by hand and not through RunSnippet, which installs one.
TEST(Instructions, RunErrorsExitWithCodeOne) {
    const std::string text = std::string(PROLOGUE) + "    push.i 1\n    push.i 0\n    div\n    ret\nend\n";
    // Assembled before the death test, so that a failure to assemble is reported as such and not
    // as a wrong exit of the child process.
    const std::vector<uint8_t> bytes = scripttest::AssembleOrFail(text);
    // The statement runs in a child process, which must exit with code 1 and print the text to
    // stderr. That text is a regular expression: "-+" matches a row of one or more dashes and each
    // dot matches any single character.
    EXPECT_EXIT(
        {
            scripttest::Machine m({{"main.nbc", bytes}}, NO_API);
            ScriptStack stack;
            stack.Push(ScriptValue::Resource(0));
            m.vm->CallByName("Test", stack);
        },
        testing::ExitedWithCode(1), "PANIC RunError/Runerror\n-+\n in file Plugins.Script.CLEXEC line#531");
}

namespace {

// A resource whose properties are ints by int key; key 99 refuses.
class FakeResource : public ScriptResource {
public:
    std::map<int, int> values;
    int writes = 0;

    // Returns 1 when the write was taken and 0 when it was refused; `setkey` turns the 0 into a
    // run error. The refusal comes before any change, so a refused key leaves the map as it was.
    int SetProperty(ScriptStack &, ScriptValue *key, ScriptValue *value) override {
        if (key->type != TYPE_INT || key->i == 99) return 0;
        // A value of any type but int is recorded as -1, so a write that arrives with the wrong
        // type does not look like the number sent.
        values[key->i] = value->type == TYPE_INT ? value->i : -1;
        ++writes;
        return 1;
    }
    int GetProperty(ScriptStack &, ScriptValue *out, ScriptValue *key) override {
        // A string key comes back as the result, which shows that the name reached the object
        // unchanged. The text is duplicated so that the result does not share the key's storage.
        if (key->type == TYPE_STRING) {
            *out = ScriptValue::String(ScriptStrDup(key->s));
            return 1;
        }
        // An int key that was never written reads as 0 and not as a refusal, because operator[]
        // adds the missing entry.
        if (key->type != TYPE_INT || key->i == 99) return 0;
        *out = ScriptValue::Int(values[key->i]);
        return 1;
    }
};

// Compared in full, final newline included, since RunSnippet passes on unchanged any panic that is
// not a run error.
const char *const NULL_RESOURCE = "PANIC I_XCHAR/ArrayResource NULL in file Plugins\\Script\\Instrs line#1127.!!!\n";
const char *const DEAD_RESOURCE =
    "PANIC I_XCHAR/ArrayResource invalid (id!=RES_ID) in file Plugins\\Script\\Instrs line#1132.!!!\n";

}  // namespace

// The snippets get only the object's handle, a 32-bit number, and the instructions have to find
// the object through it. The object lives in the test, so what a snippet wrote can be checked
// after its machine is gone.
TEST(Instructions, KeyedAccessOnResources) {
    FakeResource object;
    object.values[3] = 33;
    const uint32_t h = object.ResourceHandle();
    EXPECT_EQ(ScriptResource::FromHandle(h), &object);
    EXPECT_EQ(RunSnippet("push.i 3\n getkey r", h), "int:33");
    EXPECT_EQ(RunSnippet("str \"Name\"\n getkey r", h), "string:Name");
    EXPECT_EQ(RunSnippet("push.i 99\n getkey r", h), "error");
    // The value 7 is pushed before the key 5. `setkey` takes the key off and leaves the value as
    // the result, as a plain store does.
    EXPECT_EQ(RunSnippet("push.i 7\n push.i 5\n setkey r", h), "int:7");
    EXPECT_EQ(object.values[5], 7);
    EXPECT_EQ(RunSnippet("push.i 7\n push.i 99\n setkey r", h), "error");
    // A binary variable holding the handle reaches the object as well.
    EXPECT_EQ(RunSnippet("load r\n cast binary\n store b\n drop\n push.i 3\n getkey b", h), "int:33");
    // Reading and writing end differently without an object: `getkey` panics with a text of its
    // own, one for a null handle and another for a dead one, while `setkey` gives the ordinary run
    // error for both.
    EXPECT_EQ(RunSnippet("push.i 3\n getkey r", 0), NULL_RESOURCE);
    EXPECT_EQ(RunSnippet("push.i 1\n push.i 3\n setkey r", 0), "error");

    uint32_t dead;
    {
        FakeResource gone;
        // Only the number outlives this block. The object is destroyed at its end, and from then
        // on the lookup must give null and not a pointer to freed storage.
        dead = gone.ResourceHandle();
    }
    EXPECT_EQ(ScriptResource::FromHandle(dead), nullptr);
    EXPECT_EQ(RunSnippet("push.i 3\n getkey r", dead), DEAD_RESOURCE);
    EXPECT_EQ(RunSnippet("push.i 1\n push.i 3\n setkey r", dead), "error");
    // A later object in the same slot does not answer to the old handle.
    FakeResource successor;
    // A handle must therefore depend on more than the slot; otherwise a script that kept the old
    // number would reach a stranger.
    EXPECT_NE(successor.ResourceHandle(), dead);
    EXPECT_EQ(ScriptResource::FromHandle(dead), nullptr);
}

TEST(Instructions, StringsStopAtTheLongestAScriptMayBuild) {
    // Left open after the last `push.i`: each use appends the key and the remaining instructions.
    // The key is the position to write, and the gap between the old end and that position is
    // filled with blanks.
    const std::string grow = "str \"ab\"\n store s\n drop\n push.c 'x'\n push.i ";
    // A keyed store may grow a string to MAX_STRING_LENGTH characters and no further.
    const std::string longest = "string:ab" + std::string(MAX_STRING_LENGTH - 3, ' ') + "x";
    // Key MAX_STRING_LENGTH - 1 is the last one allowed: two letters, MAX_STRING_LENGTH - 3 blanks
    // and the x make exactly MAX_STRING_LENGTH characters.
    EXPECT_EQ(RunSnippet(grow + std::to_string(MAX_STRING_LENGTH - 1) + "\n setkey s\n drop\n load s"), longest);
    // The first key is just one past the limit, the second far beyond it.
    for (const int64_t key : {int64_t{MAX_STRING_LENGTH}, int64_t{2000000000}})
        EXPECT_EQ(RunSnippet(grow + std::to_string(key) + "\n setkey s"), "error") << key;
    // Concatenation likewise: the longest string and one more character is a run error.
    const std::string full = grow + std::to_string(MAX_STRING_LENGTH - 1) + "\n setkey s\n drop\n load s\n";
    // Adding an empty string to a full one must still work, because the limit is on the length of
    // the result. Comparing sizes is enough to tell it from "error" and keeps the huge text out of
    // a failure message.
    EXPECT_EQ(RunSnippet(full + " str \"\"\n add").size(), longest.size());
    EXPECT_EQ(RunSnippet(full + " str \"y\"\n add"), "error");
    // A doubling loop ends in a run error long before memory runs out.
    EXPECT_EQ(RunSnippet("str \"x\"\n store s\n drop\nagain:\n load s\n load s\n add\n store s\n drop\n jmp again"),
              "error");
}

// The interpreter's short path for two ints or two floats and the instruction's general handler
// give the same value for every arithmetic and compare operator.
TEST(Instructions, ShortPathsAgreeWithTheHandlers) {
    struct Op {
        const char *mnemonic;
        // One Compare serves all six comparisons and learns from the second argument which is
        // meant. Add, Sub and Mul take the stack alone, so lambdas without captures bring them to
        // the same pointer type.
        void (*handler)(ScriptStack &, uint8_t);
        uint8_t opcode;
    };
    const Op ops[] = {
        {"add", [](ScriptStack &s, uint8_t) { instr::Add(s); }, OP_ADD},
        {"sub", [](ScriptStack &s, uint8_t) { instr::Sub(s); }, OP_SUB},
        {"mul", [](ScriptStack &s, uint8_t) { instr::Mul(s); }, OP_MUL},
        {"lt", instr::Compare, OP_LT}, {"gt", instr::Compare, OP_GT}, {"le", instr::Compare, OP_LE},
        {"ge", instr::Compare, OP_GE}, {"eq", instr::Compare, OP_EQ}, {"ne", instr::Compare, OP_NE},
    };
    // Each pair gives one value twice, as the instruction that pushes it and as the value built
    // directly; the two must stay equal or the sides would work on different inputs. The values
    // are edge cases: 2147483647 + 7 wraps to -2147483642, -0.0 equals 0, NaN does not equal
    // itself, and inf - inf is NaN.
    const std::pair<const char *, ScriptValue> values[] = {
        {"push.i 7", ScriptValue::Int(7)},
        {"push.i -3", ScriptValue::Int(-3)},
        {"push.i 2147483647", ScriptValue::Int(2147483647)},
        {"push.f 2.5", ScriptValue::Float(2.5)},
        {"push.f -0.0", ScriptValue::Float(-0.0)},
        {"push.f 0", ScriptValue::Float(0.0)},
        {"push.f nan", ScriptValue::Float(NAN)},
        {"push.f inf", ScriptValue::Float(INFINITY)},
    };
    // Three ints and five floats give 9 + 25 = 34 pairs for each of the nine operators, so 306
    // snippets are assembled and run.
    for (const Op &op : ops) {
        for (const auto &[leftText, left] : values) {
            for (const auto &[rightText, right] : values) {
                // The list holds nothing but ints and floats, so comparing the two "is an int"
                // answers is enough to find a mixed pair.
                if ((left.type == TYPE_INT) != (right.type == TYPE_INT)) continue;  // the mixed pairs take the handler anyway
                // RunSnippet installs a hook of its own while this one is alive, so the hook has
                // to bear nesting.
                scripttest::ThrowOnPanic hook;
                ScriptStack s;
                s.Push(left);
                s.Push(right);
                // Called directly, with no interpreter in between, so the general code runs even
                // for pairs that the interpreter would handle by its short path.
                op.handler(s, op.opcode);
                const std::string body = std::string(leftText) + "\n " + rightText + "\n " + op.mnemonic;
                // RunSnippet takes the same operands through the interpreter. The type is part of
                // the text, so a comparison that gave an int where the handler gives a char would
                // fail as well.
                EXPECT_EQ(RunSnippet(body), Describe(s.Top())) << body;
            }
        }
    }
}
