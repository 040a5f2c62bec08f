// The script benchmark's work gives the same results, bit for bit, on every build: the
// machine's speed work must not change a single value. Each case runs one function of the
// benchmark on a fresh machine and checks its result (the float's bits exactly), the stack
// left behind and the globals it changed.
#include <gtest/gtest.h>

#include <cstring>

#include "../../bench/script_bench_work.h"
#include "scriptrunner.h"

namespace {

struct Case {
    const char *function;
    int32_t argument;
    uint8_t type;
    uint64_t bits;  // the int as it stands, or the float's bits
};

uint64_t Bits(const script::ScriptValue &v) {
    if (v.type == script::TYPE_FLOAT) {
        uint64_t b;
        std::memcpy(&b, &v.f, 8);
        return b;
    }
    return static_cast<uint32_t>(v.i);
}

TEST(ScriptBenchWork, EveryFunctionGivesItsKnownResult) {
    const Case cases[] = {
        {"IntLoop", 100000, script::TYPE_INT, 0x2a052eb0},  // 4999950000, wrapped to 32 bits
        {"IntLoop", 7, script::TYPE_INT, 21},
        {"FloatLoop", 100000, script::TYPE_FLOAT, 0x419a3e4760f879bc},
        {"FloatLoop", 3, script::TYPE_FLOAT, 0x3ff8009d4aa91b97},
        {"Fib", 20, script::TYPE_INT, 6765},
        {"Fib", 1, script::TYPE_INT, 1},
        {"Concat", 1000, script::TYPE_INT, 1000},
        {"NativeLoop", 100000, script::TYPE_INT, 100000},
    };
    for (const Case &c : cases) {
        scripttest::Machine m({{"main.nbc", scripttest::AssembleOrFail(scriptbench::SCRIPT)}}, scriptbench::API);
        script::ScriptStack stack;
        stack.Push(script::ScriptValue::Int(7777));  // the caller's own value stays below
        stack.Push(script::ScriptValue::Int(c.argument));
        ASSERT_EQ(m.vm->CallByName(c.function, stack), 1) << c.function;
        ASSERT_EQ(stack.count, 2) << c.function;
        EXPECT_EQ(stack.values[0].i, 7777) << c.function;
        EXPECT_EQ(stack.Top().type, c.type) << c.function;
        EXPECT_EQ(Bits(stack.Top()), c.bits) << c.function << "(" << c.argument << ")";
    }
}

// The event callback as the scene calls it, many times on one long-lived stack: the counter
// global counts the kills, the result is 0 until the limit.
TEST(ScriptBenchWork, TheEventCallbackCountsOnALongLivedStack) {
    scripttest::Machine m({{"main.nbc", scripttest::AssembleOrFail(scriptbench::SCRIPT)}}, scriptbench::API);
    script::ScriptStack stack;
    for (int k = 0; k < 1000; ++k) {
        stack.Push(script::ScriptValue::Resource(0));
        stack.Push(script::ScriptValue::Int(k % 3 == 0 ? 1 : 2));
        ASSERT_EQ(m.vm->CallByName("OnDestroyed", stack), 1);
        ASSERT_EQ(stack.count, 1);
        EXPECT_EQ(stack.Top().type, script::TYPE_INT);
        EXPECT_EQ(stack.Pop().i, 0);
    }
    EXPECT_EQ(m.vm->GlobalBlock(0)->ints[0], 666);
}

}  // namespace
