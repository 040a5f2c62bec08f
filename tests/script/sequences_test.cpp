// The instruction sequences a compiled script is made of most often (a local compared with a
// local or a constant and a conditional jump, arithmetic stored into a local and dropped, an
// increment and a jump back, float arithmetic with constants) give the same values, stack,
// errors and step counts whatever state they meet: values below them on the stack, a stack
// nearly full, a jump into their middle, indices outside the block, operands of other types.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/fusedcode.h"
#include "script/module.h"
#include "script/opcodes.h"
#include "script/panic.h"
#include "scriptrunner.h"
#include "scripttesting.h"

using namespace script;
using scripttest::Describe;

namespace {

const ApiEntry NO_API[] = {{nullptr, nullptr, 0}};

// Three int locals, two floats and a string; Eat(int p) leaves the caller's stack one value
// shorter than its base (it adds the two values below its argument).
const char *const PROLOGUE = R"(
module "T"
function int Eat(int p)
    local int q
    add
    push.i 3
    store q
    drop
    load q
    load q
    add
    store q
    drop
    load q
    ret
end
function any Test()
    local int a
    local int b
    local int c
    local float x
    local float y
    local string s
)";

struct Outcome {
    std::string result;  // "int:7", "error" for a run error, or the panic text
    int count = 0;       // the values left on the caller's stack
};

// Runs body as the function Test (a "ret" is added), with a step limit when steps >= 0.
Outcome RunBody(const std::string &body, int64_t steps = -1) {
    scripttest::ThrowOnPanic hook;
    const std::string text = std::string(PROLOGUE) + body + "\n    ret\nend\n";
    scripttest::Machine m({{"main.nbc", scripttest::AssembleOrFail(text)}}, NO_API);
    if (steps >= 0) m.vm->SetStepLimit(steps);
    ScriptStack stack;
    Outcome r;
    try {
        if (m.vm->CallByName("Test", stack) != 1) return {"not run", 0};
    } catch (const scripttest::PanicThrown &p) {
        r.result = p.text == scripttest::RUN_ERROR_TEXT ? "error" : p.text;
        r.count = stack.count;
        return r;
    }
    r.count = stack.count;
    r.result = stack.count > 0 ? Describe(stack.Top()) : "empty";
    return r;
}

std::string Result(const std::string &body, int64_t steps = -1) { return RunBody(body, steps).result; }

std::string Set(const char *var, int32_t value) {
    return "push.i " + std::to_string(value) + "\n store " + var + "\n drop\n";
}

std::string Filler(int values) {
    std::string text;
    for (int k = 0; k < values; ++k) text += "push.i 0\n";
    return text;
}

const std::pair<int32_t, int32_t> INT_PAIRS[] = {
    {3, 5}, {5, 3}, {4, 4}, {-7, 2}, {INT32_MIN, INT32_MAX}, {INT32_MAX, -1}, {INT32_MIN, -1}, {65536, 65536},
};

}  // namespace

TEST(Sequences, CompareAndJumpOnIntLocalsAndConstants) {
    struct Compare {
        const char *mnemonic;
        bool (*holds)(int32_t, int32_t);
    };
    const Compare compares[] = {
        {"lt", [](int32_t l, int32_t r) { return l < r; }}, {"gt", [](int32_t l, int32_t r) { return l > r; }},
        {"le", [](int32_t l, int32_t r) { return l <= r; }}, {"ge", [](int32_t l, int32_t r) { return l >= r; }},
        {"eq", [](int32_t l, int32_t r) { return l == r; }}, {"ne", [](int32_t l, int32_t r) { return l != r; }},
    };
    for (const Compare &cmp : compares) {
        for (const auto &[l, r] : INT_PAIRS) {
            const std::string tail = std::string("\n ") + cmp.mnemonic + "\n jf no\n push.i 1\n ret\nno:\n push.i 0";
            const std::string expected = cmp.holds(l, r) ? "int:1" : "int:0";
            const std::string locals = Set("a", l) + Set("b", r) + " load a\n load b" + tail;
            const std::string constant = Set("a", l) + " load a\n push.i " + std::to_string(r) + tail;
            EXPECT_EQ(Result(locals), expected) << locals;
            EXPECT_EQ(Result(constant), expected) << constant;
        }
    }
}

TEST(Sequences, IntArithmeticIntoALocalWrapsLikeTheOperators) {
    struct Arith {
        const char *mnemonic;
        uint32_t (*apply)(uint32_t, uint32_t);
    };
    const Arith ops[] = {
        {"add", [](uint32_t l, uint32_t r) { return l + r; }},
        {"sub", [](uint32_t l, uint32_t r) { return l - r; }},
        {"mul", [](uint32_t l, uint32_t r) { return l * r; }},
    };
    for (const Arith &op : ops) {
        for (const auto &[l, r] : INT_PAIRS) {
            const std::string expected =
                "int:" + std::to_string(static_cast<int32_t>(op.apply(static_cast<uint32_t>(l), static_cast<uint32_t>(r))));
            const std::string setup = Set("a", l) + Set("b", r);
            const std::string k = std::to_string(r);
            const std::string m = op.mnemonic;
            const std::string bodies[] = {
                setup + " load a\n load b\n " + m + "\n store c\n drop\n load c",
                setup + " load a\n push.i " + k + "\n " + m + "\n store c\n drop\n load c",
                setup + " load a\n push.i " + k + "\n " + m + "\n store a\n drop\n load a",  // into its own operand
                setup + " load a\n push.i " + k + "\n " + m,                                // left on the stack
                setup + " load a\n load b\n " + m,
                setup + " load a\n push.i " + k + "\n " + m + "\n store x\n drop\n load x\n cast int",
            };
            for (const std::string &body : bodies) EXPECT_EQ(Result(body), expected) << body;
        }
    }
}

TEST(Sequences, FloatArithmeticWithConstantsKeepsEveryBit) {
    // Seventeen digits give a double back exactly; the script compares its result with them.
    const auto exact = [](double d) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", d);
        return std::string(text);
    };
    const double xs[] = {0.0, -0.0, 1.5, 1e308, -3.25e-310, 123456.789};
    for (const double x0 : xs) {
        // x * 1.0001 + 0.5 rounds twice, once for each operator
        volatile double product = x0 * 1.0001;
        const double sum = product + 0.5;
        const double difference = x0 - 0.25;
        const std::string setup = "push.f " + exact(x0) + "\n store x\n drop\n";
        const std::pair<std::string, double> bodies[] = {
            {setup + " load x\n push.f 1.0001\n mul\n push.f 0.5\n add\n store y\n drop\n load y", sum},
            {setup + " load x\n push.f 1.0001\n mul\n push.f 0.5\n add\n store x\n drop\n load x", sum},
            {setup + " load x\n push.f 1.0001\n mul\n push.f 0.5\n add", sum},
            {setup + " load x\n push.f 0.25\n sub\n store y\n drop\n load y", difference},
        };
        for (const auto &[code, expected] : bodies) {
            const std::string check = code + "\n push.f " + exact(expected) + "\n eq";
            EXPECT_EQ(Result(check), "char:1") << check;
            EXPECT_EQ(Result(code).rfind("float:", 0), 0u) << code;
        }
    }
}

// The states in which a sequence must behave as its instructions one by one.
TEST(Sequences, BehaveAsTheirInstructionsInEveryState) {
    struct Case {
        const char *name;
        std::string body;
        const char *expected;
        int count;
    };
    const std::string ab = Set("a", 20) + Set("b", 22);
    const Case cases[] = {
        // drop takes every value above the frame's base, also those below the sequence
        {"values below a stored sum are dropped with it", ab + "push.i 9\n load a\n load b\n add\n store c\n drop\n push.i 100\n add",
         "error", 1},
        {"a string below a stored sum is freed with it", ab + "str \"x\"\n load a\n push.i 1\n add\n store c\n drop\n load c",
         "int:21", 1},
        {"a float below a stored float is dropped",
         "push.f 1\n push.f 2\n push.f 3\n add\n store x\n drop\n push.i 5\n add", "error", 1},
        {"below the frame's base the drop keeps the sum", "push.i 5\n push.i 6\n push.i 1\n call Eat", "int:6", 1},
        {"what Eat leaves below its result", "push.i 5\n push.i 6\n push.i 1\n call Eat\n add", "int:9", 1},
        // the stack's capacity counts every push the instructions make
        {"compare on a stack with room for two", ab + Filler(98) + "load a\n load b\n lt\n jf no\n push.i 1\n ret\nno:\n drop",
         "int:1", 1},
        {"compare on a stack with room for one", ab + Filler(99) + "load a\n load b\n lt\n jf no\nno:", "error", 100},
        {"constant compare with room for one", ab + Filler(99) + "load a\n push.i 3\n lt\n jf no\nno:", "error", 100},
        {"stored sum with room for one", ab + Filler(99) + "load a\n load b\n add\n store c\n drop", "error", 100},
        {"stored sum with room for two", ab + Filler(98) + "load a\n load b\n add\n store c\n drop\n load c",
         "int:42", 1},
        {"pushed difference with room for one", ab + Filler(99) + "load a\n push.i 1\n sub", "error", 100},
        {"float product with room for one", Filler(99) + "load x\n push.f 2\n mul", "error", 100},
        {"constant added to the top of a full stack", Filler(100) + "push.i 1\n add", "error", 100},
        {"float constant added to the top of a full stack", Filler(99) + "push.f 1\n push.f 1\n add", "error", 100},
        // jumps into the middle run the rest as it stands
        {"a jump to the second load", ab + "push.i 50\n jmp mid\nhead:\n load a\nmid:\n load b\n lt\n jf no\n push.i 1\n ret\nno:\n push.i 0",
         "int:0", 1},
        {"a jump to the compare", ab + "push.i 1\n push.i 2\n jmp mid\n load a\n load b\nmid:\n lt\n jf no\n push.i 1\n ret\nno:\n push.i 0",
         "int:1", 1},
        {"a jump to the store", ab + "push.i 7\n jmp mid\n load a\n load b\n add\nmid:\n store c\n drop\n load c", "int:7", 1},
        {"a jump to the drop", ab + "push.i 7\n push.i 8\n jmp mid\n load a\n push.i 1\n add\n store c\nmid:\n drop\n load c", "int:0", 1},
        {"a jump to the jump after an increment", Set("a", 0) + "jmp mid\nloop:\n inc a\nmid:\n load a\n push.i 3\n lt\n jf out\n jmp loop\nout:\n load a",
         "int:3", 1},
        // operands outside the blocks or of other types
        {"a compared local outside the block", ab + "load @l.int.3\n load a\n lt\n jf no\nno:", "error", 0},
        {"a second local outside the block", ab + "load a\n load @l.int.3\n lt\n jf no\nno:", "error", 1},
        {"a sum stored outside the block", ab + "load a\n load b\n add\n store @l.int.3\n drop", "error", 1},
        {"an increment outside the block before a jump", "inc @l.int.3\n jmp out\nout:\n push.i 1", "error", 0},
        {"a global of the same index", ab + "load @g.int.0\n load a\n lt\n jf no\nno:", "error", 0},
        {"an int local compared with a float", ab + "load a\n push.f 20.5\n lt\n jf no\n push.i 1\n ret\nno:\n push.i 0", "int:1", 1},
        {"a float local compared with an int", "push.f 2.5\n store x\n drop\n load x\n push.i 2\n gt\n jf no\n push.i 1\n ret\nno:\n push.i 0",
         "int:1", 1},
        {"a sum stored into a float", ab + "load a\n load b\n add\n store x\n drop\n load x", "float:42", 1},
        {"a sum stored into a string", ab + "load a\n push.i 1\n add\n store s\n drop\n load s", "string:21", 1},
        {"an int below a stored sum", ab + "push.i 1\n load a\n load b\n add\n store c\n drop\n load c", "int:42", 1},
        {"a float constant added to an int", ab + "load a\n push.f 0.5\n add", "float:20.5", 1},
        {"an int constant added to a string", "str \"7\"\n push.i 1\n add", "string:71", 1},
        {"an int constant added to a float", "push.f 0.5\n push.i 1\n add", "float:1.5", 1},
        {"a float constant added to a char", "push.c 3\n push.f 0.5\n add\n store y\n drop\n load y", "float:3.5", 1},
        {"a float constant added to an empty stack", "push.f 0.5\n add", "error", 1},
        {"a float local times an int constant", "push.f 2.5\n store x\n drop\n load x\n push.i 2\n mul", "float:5", 1},
    };
    for (const Case &c : cases) {
        const Outcome r = RunBody(c.body);
        EXPECT_EQ(r.result, c.expected) << c.name;
        EXPECT_EQ(r.count, c.count) << c.name;
    }
}

// Only a jump taken counts a step: a loop of n rounds takes n jumps back and one jf out.
TEST(Sequences, StepsCountTheJumpsTaken) {
    const std::string loop = Set("a", 0) + Set("c", 0) +
                             "loop:\n load a\n push.i 10\n lt\n jf out\n load c\n load a\n add\n store c\n drop\n inc a\n jmp loop\n"
                             "out:\n load c";
    EXPECT_EQ(Result(loop, 11), "int:45");
    EXPECT_EQ(Result(loop, 10), "PANIC VMachine::Run/step limit reached in file Plugins\\Script\\CLEXEC line#0.!!!\n");
    const std::string locals = Set("a", 0) + Set("b", 4) + "loop:\n load a\n load b\n ge\n jf more\n load a\n ret\nmore:\n inc a\n jmp loop";
    // four rounds: each jf into the body and each jump back is a step, the last jf goes on
    EXPECT_EQ(Result(locals, 8), "int:4");
    EXPECT_EQ(Result(locals, 7), "PANIC VMachine::Run/step limit reached in file Plugins\\Script\\CLEXEC line#0.!!!\n");
}

// Every byte that is no opcode stops the run wherever it stands, also the bytes the machine
// may use for itself.
TEST(Sequences, EveryByteThatIsNoOpcodeIsAnIllegalInstruction) {
    for (int byte = 1; byte < 256; ++byte) {
        if (IsKnownOpcode(static_cast<uint8_t>(byte))) continue;
        char text[32];
        std::snprintf(text, sizeof text, "illegal 0x%02X", byte);
        EXPECT_EQ(Result(text), "error") << text;
        // also as the first byte of what looks like a sequence's operands
        const std::string body = std::string(text) + "\n load a\n load b\n lt\n jf no\nno:";
        EXPECT_EQ(Result(body), "error") << body;
    }
}

// Where the sequences are fused: at their first instruction, with every other byte as the file
// has it; a local outside the block, a keyed or indexed store, or a store of another type
// leaves the code as it is.
TEST(Sequences, AreFusedAtTheirFirstByteOnlyWhenTheirLocalsAreInTheBlock) {
    struct Case {
        const char *body;
        std::vector<std::pair<size_t, uint8_t>> fused;  // offset, fused opcode
    };
    const Case cases[] = {
        {"load a\n load b\n lt\n jf out\nout:", {{0, FUSED_LT_LOCALS_JF}}},
        {"load a\n push.i 2\n ne\n jf out\nout:", {{0, FUSED_NE_CONST_JF}}},
        {"load a\n load b\n add\n store c\n drop", {{0, FUSED_ADD_LOCALS_STORE}}},
        {"load a\n push.i 1\n sub\n store a\n drop", {{0, FUSED_SUB_CONST_STORE}, {4, FUSED_SUB_TOP_INT}}},
        {"load a\n push.i 1\n mul", {{0, FUSED_MUL_CONST}, {4, FUSED_MUL_TOP_INT}}},
        {"load a\n load b\n mul\n store x\n drop", {{0, FUSED_MUL_LOCALS}}},
        // the second sequence starts inside the first: both are fused
        {"load x\n push.f 2\n mul\n push.f 1\n add\n store x\n drop",
         {{0, FUSED_MUL_FLOAT_CONST}, {4, FUSED_MUL_TOP_FLOAT}, {14, FUSED_ADD_TOP_FLOAT_STORE}}},
        {"push.i 1\n add", {{0, FUSED_ADD_TOP_INT}}},
        {"loop:\n inc a\n jmp loop", {{0, FUSED_INC_JUMP}}},
        {"load @l.int.3\n load a\n lt\n jf out\nout:", {}},
        {"load a\n load @l.int.3\n lt\n jf out\nout:", {}},
        {"load a\n load b\n add\n store @l.int.3\n drop", {{0, FUSED_ADD_LOCALS}}},
        {"load a\n load b\n add\n store c\n push.i 0", {{0, FUSED_ADD_LOCALS}}},
        {"load a\n load x\n add", {}},
        {"inc @l.int.3\n jmp out\nout:", {}},
        {"inc x\n jmp out\nout:", {}},
        {"load x\n push.i 2\n mul", {{4, FUSED_MUL_TOP_INT}}},
        {"push.f 1\n add\n store a\n drop", {{0, FUSED_ADD_TOP_FLOAT}}},
        {"illegal 0x80\n illegal 0xA4", {{0, 0}, {1, 0}}},
    };
    for (const Case &c : cases) {
        const std::string text = std::string(PROLOGUE) + " " + c.body + "\n    ret\nend\n";
        scripttest::Machine m({{"main.nbc", scripttest::AssembleOrFail(text)}}, NO_API);
        const FunctionDef &f = m.vm->Modules()[0]->functions[1];
        ASSERT_EQ(f.name, "Test");
        ASSERT_EQ(f.exec.size(), f.code.size());
        std::vector<uint8_t> expected = f.code;
        for (const auto &[at, op] : c.fused) expected[at] = op;
        EXPECT_EQ(f.exec, expected) << c.body;
    }
}
