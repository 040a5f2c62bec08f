/*
 * Compiles mission script source and runs it on the game's virtual machine, with the API natives
 * replaced by one function that records each call. A source goes through CompileMissionScript, the
 * machine's file loader and LoadModule, then Call runs a function by name; results and recorded
 * calls are compared as text. Natives find the running test through a file-wide pointer, which the
 * fixture sets before a run and clears afterwards. Further tests cover error messages, the round
 * trip through the disassembler, the command-line tool and the step that compiles a staged data
 * set.
 */
#include "lib/missioncompiler.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/api/apisignatures.h"
#include "lib/scriptassembler.h"
#include "script/panic.h"
#include "script/scriptresource.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

using namespace script;

namespace {

// A game object stand-in: int properties by name.
class PropertyBag : public ScriptResource {
public:
    std::map<std::string, int32_t> values;

    // Returns 1 when the value was stored and 0 when it was refused; a key that is no string or a
    // value that is no int leaves the map unchanged. Script assignments such as o["Hull"] = 80
    // arrive here.
    int SetProperty(ScriptStack &, ScriptValue *key, ScriptValue *value) override {
        if (key->type != TYPE_STRING || value->type != TYPE_INT) return 0;
        values[key->s] = value->i;
        return 1;
    }
    int GetProperty(ScriptStack &, ScriptValue *out, ScriptValue *key) override {
        // The key is looked up with count first, because operator[] on a missing name would insert
        // it with 0 and make it exist from then on.
        if (key->type != TYPE_STRING || !values.count(key->s)) return 0;
        *out = ScriptValue::Int(values[key->s]);
        return 1;
    }
};

// Gives type and value together, so an int 5 and a float 5 do not compare equal. Resources become
// words, which keeps handle numbers out of the expected texts; with a null ship, any handle other
// than 0 reads as "resource".
std::string ValueText(const ScriptValue &v, const PropertyBag *ship) {
    char text[64];
    switch (v.type) {
    case TYPE_INT: return "int " + std::to_string(v.i);
    case TYPE_FLOAT: std::snprintf(text, sizeof text, "float %g", v.f); return text;
    case TYPE_STRING: return "string \"" + std::string(v.s) + "\"";
    case TYPE_CHAR: return "char " + std::to_string(v.c);
    case TYPE_RESOURCE:
        return v.res == 0 ? "null" : ship && v.res == ship->ResourceHandle() ? "ship" : "resource";
    default: return "type " + std::to_string(v.type);
    }
}

// Every native of the API records its call (the arguments as the machine converted them) and
// pushes a fixed result of its declared type.
struct Recorder {
    std::vector<std::string> calls;
    PropertyBag ship;
};
// A native receives just the stack and its table entry, so the recorder of the current test has to
// be reached from here. It points into the fixture and owns nothing.
Recorder *recorder = nullptr;

// Stands in for every native. The arguments are the top paramCount values, in source order: with 5
// values on the stack and 3 parameters they lie at 2, 3 and 4. Their text is taken before DropTo
// removes them, and the result is pushed where they began.
void Record(ScriptStack &stack, const ApiEntry &entry) {
    const world::ApiSignature *sig = world::FindApiSignature(entry.name);
    std::string call = std::string(entry.name) + "(";
    const int base = stack.count - sig->paramCount;
    for (int k = 0; k < sig->paramCount; ++k)
        call += (k ? ", " : "") + ValueText(stack.values[base + k], &recorder->ship);
    recorder->calls.push_back(call + ")");
    stack.DropTo(base);
    // The expected results below are built on these constants: Rand() + Rand2(1, 2) is 41 + 41 =
    // 82, and Sin(1024) + 1 is 1.5. A native that returns nothing pushes nothing.
    switch (sig->returnType) {
    case TYPE_INT: stack.Push(ScriptValue::Int(41)); break;
    case TYPE_FLOAT: stack.Push(ScriptValue::Float(0.5)); break;
    case TYPE_STRING: stack.Push(ScriptValue::String(ScriptStrDup("Pilot"))); break;
    case TYPE_RESOURCE: stack.Push(ScriptValue::Resource(recorder->ship.ResourceHandle())); break;
    case TYPE_ANY: stack.Push(ScriptValue::Int(80)); break;
    default: break;
    }
}

const ApiEntry *RecordingApi() {
    // Built once and kept until the program ends, since callers receive a bare pointer into the
    // vector.
    static const std::vector<ApiEntry> table = [] {
        std::vector<ApiEntry> t;
        for (const world::ApiSignature &s : world::ApiSignatures()) t.push_back({s.name, Record, s.paramCount});
        // The null entry marks the end of the table, as the pointer carries no length, and must
        // stay last.
        t.push_back({nullptr, nullptr, 0});
        return t;
    }();
    return table.data();
}

struct PanicThrown {
    std::string text;
};
// Turns a machine panic into an exception that leaves the script run, so the test fails at that
// point instead of going on.
void ThrowPanic(const char *text) { throw PanicThrown{text}; }

// A failed compilation is reported with its message and assembly, but the bytes are returned all
// the same; Load stops if they are empty.
std::vector<uint8_t> Compile(const std::string &source) {
    const tools::CompiledMissionScript r = tools::CompileMissionScript(source, "t.msc");
    EXPECT_TRUE(r.ok) << r.error << "\n" << r.assembly;
    return r.bytes;
}

// A machine that has loaded one compiled script through the game's loader.
class MissionCompilerRun : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = &rec_;
        rec_.ship.values["Hull"] = 100;
        SetPanicHook(ThrowPanic);
    }
    // The members are destroyed after this runs, so the global pointers to the machine and the
    // recorder are cleared while both still exist.
    void TearDown() override {
        VMachine::SetCurrent(nullptr);
        SetPanicHook(nullptr);
        recorder = nullptr;
    }

    // Builds a new machine for each script, so a test can load several and each starts with its
    // own globals. The file loader has to be in place before LoadModule, which asks it for the
    // compiled file, and global blocks are allocated once the module is known.
    void Load(const std::string &source) {
        file_ = Compile(source);
        ASSERT_FALSE(file_.empty());
        vm_ = std::make_unique<VMachine>();
        // Answers to one name, the source's t.msc with the compiled extension, and hands over a
        // copy of the bytes.
        vm_->SetFileLoader([this](const std::string &name, std::vector<uint8_t> &out) {
            if (name != "t.nbc") return false;
            out = file_;
            return true;
        });
        vm_->RegisterApi(RecordingApi());
        // Ends a script that would loop without end; the longest run here, Fib(15), has to fit
        // within it.
        vm_->SetStepLimit(1000000);
        ASSERT_NE(vm_->LoadModule("t.nbc"), nullptr);
        vm_->DropFileCache();
        vm_->AllocGlobalBlocks();
        VMachine::SetCurrent(vm_.get());
    }

    // Calls the function with the arguments given; its result as text ("" for none).
    std::string Call(const char *name, std::vector<ScriptValue> args = {}) {
        // Each call gets its own stack with the arguments pushed first to last. The value left on
        // top is the result; a void function leaves the stack empty and gives "".
        ScriptStack stack;
        for (const ScriptValue &a : args) stack.Push(a);
        if (vm_->CallByName(name, stack) != 1) return "not found";
        return stack.count == 0 ? "" : ValueText(stack.values[stack.count - 1], &rec_.ship);
    }

    // Members are destroyed in reverse order, so the machine goes first, while the recorder, its
    // ship and the file bytes that it can reach still exist. Keep vm_ last.
    Recorder rec_;
    std::vector<uint8_t> file_;
    std::unique_ptr<VMachine> vm_;
};

}  // namespace

TEST_F(MissionCompilerRun, ProgramsGiveTheirResults) {
    // Some results show rules that are easy to miss. The remainder takes the sign of its left
    // side: -7 % 2 is -1 and 7 % -2 is 1, giving -1 + 10 = 9. 0xFFFFFFFF is -1 as an int, so
    // adding 0x10 gives 15. In the logic case just one of three Bump calls runs, so the sum is
    // 1000 + 0 + 10 + 1 + 1 + 1 + 0 = 1013. Writing s[5] in "ab" fills the gap with spaces, and a
    // float joined to a string gets two decimals.
    struct Case {
        const char *source;
        const char *result;
    } cases[] = {
        // arithmetic, precedence, promotion and the conversion of results
        {"int F() { return 7 + 3 * 2 - 10 / 4; }", "int 11"},
        {"int F() { return -7 % 2 + (7 % -2) * 10; }", "int 9"},
        {"int F() { return (1 << 4 | 3) ^ 1; }", "int 18"},
        {"int F() { return ~0 + - -3 - (-8 >> 1); }", "int 6"},
        {"float F() { int a = 7; return a / 2.0; }", "float 3.5"},
        {"float F() { float x = 2.5; return -x * 2; }", "float -5"},
        {"int F() { return 7.9; }", "int 7"},
        {"float F() { return 1e3 + .5; }", "float 1000.5"},
        {"int F() { return 0x10 + 0xFFFFFFFF; }", "int 15"},
        {"int F() { return -2147483648 < 0; }", "int 1"},
        // comparisons and logic (&& and || skip the right side once the left decides)
        {"int F() { return (3 < 4) + (4 <= 4) + (5 == 5.0) + (\"ab\" < \"b\") + (2 != 2) + (3 >= 4); }", "int 4"},
        {"int calls;\nint Bump() { calls = calls + 1; return 1; }\n"
         "int F() { int a = 0 && Bump(); int b = 1 || Bump(); int c = 1 && Bump(); int d = 0 || 2.5;\n"
         "  return calls * 1000 + a * 100 + b * 10 + c + d + !0 + !7; }",
         "int 1013"},
        // a float condition counts by its integer part, as the machine converts it
        {"int F() { if (0.5) return 1; return 0; }", "int 0"},
        // locals start at 0, loops, branches and recursion
        {"int F() { int x; float y; string s; return x + y + (s == \"\"); }", "int 1"},
        {"int F() { int i = 1, sum; while (i <= 10) { sum = sum + i; i = i + 1; } return sum; }", "int 55"},
        {"string Size(int n) { if (n < 10) return \"small\"; else if (n < 100) return \"medium\"; return \"large\"; }\n"
         "string F() { return Size(5) + \",\" + Size(50) + \",\" + Size(500); }",
         "string \"small,medium,large\""},
        {"int Fib(int n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }\nint F() { return Fib(15); }",
         "int 610"},
        {"float Half(float v) { return v / 2; }\nfloat F() { return Half(3); }", "float 1.5"},
        // strings: concatenation with numbers, characters by index, casts
        {"string F() { return \"Score: \" + 42 + \" / \" + 2.5; }", "string \"Score: 42 / 2.50\""},
        {"int F() { string s = \"hello\"; return s[1]; }", "int 101"},
        {"string F() { string s = \"ab\"; s[5] = 120; s[0] = s[1]; return s; }", "string \"bb   x\""},
        {"string F() { return string(7) + string(1.5) + \"\\x41\\\"\" \"more\"; }", "string \"71.50A\"more\""},
        {"int F() { return int(\"42\") + int(2.9); }", "int 44"},
        // natives: results of their declared types, a resource indexed by key
        {"int F() { return Rand() + Rand2(1, 2); }", "int 82"},
        {"float F() { return Sin(1024) + 1; }", "float 1.5"},
        {"string F() { return \"Hi \" + GetPlayerName(); }", "string \"Hi Pilot\""},
        {"int F() { resource o = GetObject(\"Ship\"); o[\"Hull\"] = o[\"Hull\"] - 20; return o[\"Hull\"] + 1; }",
         "int 81"},
        {"int F() { resource o; if (o == 0) return GetProperty(GetObject(\"x\"), \"Hull\"); return 1; }", "int 80"},
        {"resource F() { resource o = CreateObject(\"Fighter\", \"Red1\"); if (o != 0) return o; return 0; }",
         "ship"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        Load(c.source);
        // A failed ASSERT inside Load leaves Load but not this test, so without the check Call
        // would run on a machine that is not ready.
        if (HasFatalFailure()) return;
        EXPECT_EQ(Call("F"), c.result);
    }
}

// Shows where conversion happens: WriteLog gets the string "5", Seed cuts 2.9 to 2 and SetPosition
// gets its ints as floats, while the last argument of SetProperty keeps the type it was written
// with. Inner calls are recorded ahead of the outer one, because arguments are computed first;
// that is why GetPlayerName stands before WriteMsg.
TEST_F(MissionCompilerRun, NativesReceiveTheirArgumentsConverted) {
    Load("void Init() {\n"
         "  WriteLog(5);\n"
         "  Seed(2.9);\n"
         "  resource ship = GetObject(\"Ship\");\n"
         "  SetPosition(ship, 1, 2, 3.5);\n"
         "  SetProperty(ship, \"Speed\", 1.25);\n"
         "  SetProperty(ship, \"Name\", \"Red \" + 1);\n"
         "  WriteMsg(1, \"Go, \" + GetPlayerName(), \"\");\n"
         "  WriteText(\"Level\", 100, -1, GetDifficulty());\n"
         "}\n");
    EXPECT_EQ(Call("Init"), "");
    const std::vector<std::string> expected = {
        "WriteLog(string \"5\")",
        "Seed(int 2)",
        "GetObject(string \"Ship\")",
        "SetPosition(ship, float 1, float 2, float 3.5)",
        "SetProperty(ship, string \"Speed\", float 1.25)",
        "SetProperty(ship, string \"Name\", string \"Red 1\")",
        "GetPlayerName()",
        "WriteMsg(int 1, string \"Go, Pilot\", string \"\")",
        "GetDifficulty()",
        "WriteText(string \"Level\", int 100, int -1, int 41)",
    };
    EXPECT_EQ(rec_.calls, expected);
}

// The recorded registrations start nothing, so the test plays the game's part and calls the
// callbacks by name. kills goes from 0 to 3 and then 5, and last gains the digits of each new
// total, which makes it "35".
TEST_F(MissionCompilerRun, GlobalsLastBetweenCallsAndCallbacksRunByName) {
    Load("int kills;\nstring last;\n"
         "void Init() {\n"
         "  RegisterShipDestroyed(\"Red1\", \"OnDestroyed\");\n"
         "  RegisterTimeEvent(30, \"OnTime\");\n"
         "  RegisterObjPickedUp(\"Pack\", \"OnPicked\");\n"
         "  RegisterShipAttacked(GetObject(\"Ship\"), \"OnAttacked\");\n"
         "  DoHyperJump(\"cb_Jumped\");\n"
         "}\n"
         "int OnDestroyed(resource ship, int how) { kills = kills + how; last = last + kills; return kills; }\n"
         "int OnTime() { UnRegisterEvent(\"OnTime\"); return 0; }\n"
         "int OnPicked(resource pack, resource again) { return pack == again; }\n"
         "int OnAttacked(resource by) { if (by == 0) return 0; return by[\"Hull\"]; }\n"
         "int cb_Jumped() { return 2; }\n"
         "string Last() { return last; }\n");
    EXPECT_EQ(Call("Init"), "");
    // Five registering or jump calls plus the GetObject inside one of them.
    ASSERT_EQ(rec_.calls.size(), 6u);
    EXPECT_EQ(rec_.calls[0], "RegisterShipDestroyed(string \"Red1\", string \"OnDestroyed\")");
    EXPECT_EQ(rec_.calls[1], "RegisterTimeEvent(int 30, string \"OnTime\")");
    const ScriptValue ship = ScriptValue::Resource(rec_.ship.ResourceHandle());
    EXPECT_EQ(Call("OnDestroyed", {ship, ScriptValue::Int(3)}), "int 3");
    EXPECT_EQ(Call("OnDestroyed", {ship, ScriptValue::Int(2)}), "int 5");
    EXPECT_EQ(Call("Last"), "string \"35\"");
    EXPECT_EQ(Call("OnPicked", {ship, ship}), "int 1");
    // A live handle reads Hull through the bag, 100 as SetUp left it; the null handle takes the
    // early return.
    EXPECT_EQ(Call("OnAttacked", {ship}), "int 100");
    EXPECT_EQ(Call("OnAttacked", {ScriptValue::Resource(0)}), "int 0");
    EXPECT_EQ(Call("OnTime"), "int 0");
    EXPECT_EQ(rec_.calls.back(), "UnRegisterEvent(string \"OnTime\")");
    // The globals stay until the machine resets them (strings stay then too).
    vm_->ResetGlobals();
    // kills restarts at 0, so adding 1 gives 1; a value that had survived would give 6.
    EXPECT_EQ(Call("OnDestroyed", {ship, ScriptValue::Int(1)}), "int 1");
}

TEST(MissionCompiler, ReportsErrorsWithFileAndLine) {
    struct Case {
        const char *source;
        const char *error;
    } cases[] = {
        {"int F() {\n  return x;\n}", "t.msc:2: undeclared name x"},
        {"void F() { G(); }", "t.msc:1: undeclared function G"},
        {"int x;\nvoid F() { x(); }", "t.msc:2: x is a variable, not a function"},
        {"void F() {\n  int x = \"a\";\n}", "t.msc:2: type mismatch: x takes int, not string"},
        {"void F() { resource r = 1; }", "t.msc:1: type mismatch: r takes resource, not int"},
        {"void F() { WriteLog(GetObject(\"a\")); }",
         "t.msc:1: type mismatch: argument 1 of WriteLog takes string, not resource"},
        {"string F() { return GetObject(\"a\"); }", "t.msc:1: type mismatch: the result of F takes string, not resource"},
        {"void F() { Seed(1, 2); }", "t.msc:1: Seed takes 1 argument, not 2"},
        {"int G(int a, int b) { return a; }\nvoid F() { G(1); }", "t.msc:2: G takes 2 arguments, not 1"},
        {"int F() { return Seed(1); }", "t.msc:1: Seed returns nothing"},
        {"void F() { return 1; }", "t.msc:1: F returns nothing, so return takes no value"},
        {"int F() { return; }", "t.msc:1: F returns int: return needs a value"},
        {"int F() {\n  if (1) return 1;\n}", "t.msc:1: function F can end without returning a value"},
        {"int F() { string s; return s - 1; }", "t.msc:1: '-' does not take string and int"},
        {"int F() { if (\"a\") return 1; return 0; }", "t.msc:1: a condition is a number or a resource, not string"},
        {"int F() { int x; return x[1]; }", "t.msc:1: a variable of type int takes no key"},
        {"void F() { 1 + 2; }", "t.msc:1: a statement is a call, an assignment or a declaration"},
        {"void F() { Rand() = 2; }", "t.msc:1: only a variable or a variable[key] can be assigned"},
        {"int F() { return \"abc; }", "t.msc:1: string has no closing quote"},
        {"/* open\n\n", "t.msc:1: comment has no end"},
        {"int F() { return 99999999999; }", "t.msc:1: number out of range"},
        {"int F() { return 1 }", "t.msc:1: expected ';'"},
        {"void F() {\n  int a;\n  int a;\n}", "t.msc:3: a is already declared in F"},
        {"int g;\nvoid F() { float g; }", "t.msc:2: g would hide the global of that name"},
        {"int g = 1;", "t.msc:1: a global takes no initial value: globals start at 0 and \"\""},
        {"int Rand() { return 4; }", "t.msc:1: Rand is a native of the API"},
        {"void F() {}\nvoid F() {}", "t.msc:2: function F is declared twice"},
        {"void Init() {\n  RegisterTimeEvent(10, \"Tick\");\n}", "t.msc:2: no function Tick to call back"},
        {"int Tick(int a) { return 0; }\nvoid Init() { RegisterTimeEvent(10, \"Tick\"); }",
         "t.msc:2: the callback of RegisterTimeEvent must be int Tick()"},
        {"void Dead(resource s, int a) {}\nvoid Init() { RegisterShipDestroyed(\"x\", \"Dead\"); }",
         "t.msc:2: the callback of RegisterShipDestroyed must be int Dead(resource, int)"},
        {"void F() { UnRegisterEvent(\"Gone\"); }", "t.msc:1: no function Gone to call back"},
        {"void F() { int x = 1; x = @; }", "t.msc:1: unexpected character '@'"},
    };
    for (const Case &c : cases) {
        const tools::CompiledMissionScript r = tools::CompileMissionScript(c.source, "t.msc");
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.error, c.error) << c.source;
    }
    // Nesting is bounded rather than left to the compiler's own stack.
    EXPECT_EQ(tools::CompileMissionScript("int F() { return " + std::string(300, '(') + "1" + std::string(300, ')') + "; }", "t.msc").error,
              "t.msc:1: nested too deeply");
    // A module name is bounded by the file format.
    const tools::CompiledMissionScript longName =
        tools::CompileMissionScript("void F() {}", "missions/a_module_name_of_24_char.msc");
    // The name has 24 characters, one too many. Folder and extension are not counted, though the
    // message still begins with the full path.
    EXPECT_EQ(longName.error, "missions/a_module_name_of_24_char.msc:1: module name a_module_name_of_24_char is longer "
                              "than 23 characters");
}

// Disassembling and assembling again must give identical bytes, so the text form may lose nothing:
// globals, jumps, native declarations or module name. A new kind of statement belongs in this
// source, or the round trip does not cover it.
TEST(MissionCompiler, RoundTripsThroughTheDisassembler) {
    const std::string source = "// every kind of statement\n"
                               "int count;\nfloat speed;\nstring text;\nresource ship;\n"
                               "void Init() {\n"
                               "  ship = GetObject(\"Ship\");\n"
                               "  while (count < 3 && ship != 0) { count = count + 1; }\n"
                               "  if (count == 3 || speed > 1.5) text = \"ok\"; else text = \"no\";\n"
                               "  ship[\"Hull\"] = Rand2(1, 6);\n"
                               "  RegisterTimeEvent(10, \"Tick\");\n"
                               "}\n"
                               "int Tick() { return count; }\n"
                               "int Done_GetStatus() { return 0; }\n";
    const tools::CompiledMissionScript r = tools::CompileMissionScript(source, "m1.msc");
    ASSERT_TRUE(r.ok) << r.error;
    std::string text, error;
    ASSERT_TRUE(tools::DisassembleScript(r.bytes, text, error)) << error;
    const tools::AssembledScript again = tools::AssembleScript(text);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.bytes, r.bytes);
    // The natives used, and only those, are declared with their API signatures.
    for (const char *native : {"native resource GetObject(string)", "native int Rand2(int, int)",
                               "native void RegisterTimeEvent(int, string)"})
        EXPECT_NE(text.find(native), std::string::npos) << native;
    // Rand is in the API but not called by this source, so declaring the whole API would be
    // noticed.
    EXPECT_EQ(text.find("native int Rand()"), std::string::npos);
    EXPECT_NE(text.find("module \"m1\""), std::string::npos);
    // Data-set names separate their folders with '\\'.
    EXPECT_NE(tools::CompileMissionScript(source, "missions\\pack\\m2.msc").assembly.find("module \"m2\""),
              std::string::npos);
    // Named options override the module name.
    tools::MissionCompileOptions options;
    options.moduleName = "Other";
    EXPECT_NE(tools::CompileMissionScript(source, "m1.msc", options).assembly.find("module \"Other\""),
              std::string::npos);
}

TEST(MissionCompiler, CommandWritesTheFileOrFailsWithTheMessage) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("missionc_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tool = std::string(MORVANE_TOOLS_DIR) + "/missionc";
    // The unnamed stream closes at the end of its statement, so the file is complete on disk
    // before the tool reads it. The path is returned for the command line.
    auto write = [&](const char *name, const char *text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::string good = write("good.msc", "int Done_GetStatus() { return 0; }\n");
    const std::string bad = write("bad.msc", "int F() {\n  return y;\n}\n");
    const std::string out = (dir / "good.nbc").string(), log = (dir / "log.txt").string();
    EXPECT_EQ(std::system((tool + " " + good + " -o " + out + " 2>" + log).c_str()), 0);
    std::ifstream compiled(out, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named bytes.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(compiled)), std::istreambuf_iterator<char>());
    // The path is passed here too, since the module name stored in the bytes is taken from it.
    EXPECT_EQ(bytes, tools::CompileMissionScript("int Done_GetStatus() { return 0; }\n", good).bytes);
    EXPECT_NE(std::system((tool + " " + bad + " -o " + (dir / "bad.nbc").string() + " 2>" + log).c_str()), 0);
    std::stringstream message;
    // The second command's redirection emptied the log first, so it holds that run's message
    // alone, led by the path as given to the tool.
    message << std::ifstream(log).rdbuf();
    EXPECT_EQ(message.str(), bad + ":2: undeclared name y\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.nbc"));
    std::filesystem::remove_all(dir);
}

TEST(MissionCompiler, TheDataSetStepCompilesEverySourceAndPacksNone) {
    const std::filesystem::path staging = std::filesystem::temp_directory_path() / ("missionc_staging_" + std::to_string(::getpid()));
    // Removes what an aborted run with the same process id may have left, so the checks see just
    // the files written below.
    std::filesystem::remove_all(staging);
    std::filesystem::create_directories(staging / "missions/pack/m1");
    const std::string source = "int Done_GetStatus() { return 0; }\n";
    std::ofstream(staging / "missions/pack/m1/m1.msc") << source;
    std::ofstream(staging / "missions/pack/m1/m1.def") << "kept\n";
    ASSERT_TRUE(tools::CompileStagedMissionScripts(staging));
    // The step replaces a source with its compiled file in the same folder and leaves other files,
    // such as m1.def, where they are.
    EXPECT_FALSE(std::filesystem::exists(staging / "missions/pack/m1/m1.msc"));
    EXPECT_TRUE(std::filesystem::exists(staging / "missions/pack/m1/m1.def"));
    std::ifstream compiled(staging / "missions/pack/m1/m1.nbc", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(compiled)), std::istreambuf_iterator<char>());
    // Compiling under the bare name gives equal bytes, because the folders do not enter the module
    // name.
    EXPECT_EQ(bytes, tools::CompileMissionScript(source, "m1.msc").bytes);
    // A source that does not compile stops the build.
    std::ofstream(staging / "missions/pack/bad.msc") << "int F() { return x; }\n";
    // The first step already removed m1.msc, so bad.msc is the one source left and the failure can
    // come from nothing else.
    EXPECT_FALSE(tools::CompileStagedMissionScripts(staging));
    std::filesystem::remove_all(staging);
}
