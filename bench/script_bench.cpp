// The script machine on typical work: an integer loop, a float loop, recursive calls, string
// concatenation, a loop calling a trivial native, and an event callback called from the host.
// The same functions run in Lua 5.4 through its C API (when built with it), so the two
// interpreters can be compared case by case.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lib/scriptassembler.h"
#include "script_bench_work.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

#ifdef MORVANE_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

using scriptbench::API;
using scriptbench::SCRIPT;


// Runs the same small functions in two interpreters. Machine assembles the script text, hands the
// bytes to the virtual machine through a file loader and calls functions by name with a value
// stack; the Lua half compiles its own source into a state and calls through the C API. Both are
// built before the timed loop, so only calls are measured, and script globals carry over from one
// iteration to the next.
struct Machine {
    std::vector<uint8_t> bytes;
    script::VMachine vm;

    Machine() {
        const tools::AssembledScript r = tools::AssembleScript(SCRIPT, tools::AssemblerOptions{nullptr});
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            std::abort();
        }
        bytes = r.bytes;
        // The loader answers every file name with the same bytes, so it must be set, and bytes
        // filled, before LoadModule. It captures this, which ties it to the address of this
        // Machine.
        vm.SetFileLoader([this](const std::string &, std::vector<uint8_t> &out) {
            out = bytes;
            return true;
        });
        vm.RegisterApi(API);
        vm.LoadModule("bench.nbc");
        vm.DropFileCache();
        vm.AllocGlobalBlocks();
    }

    // Calls name(n) and returns the int result (floats truncated).
    int64_t Call(const char *name, int n) {
        // A fresh stack per call means the result can be read with Top and left there.
        script::ScriptStack stack;
        stack.Push(script::ScriptValue::Int(n));
        vm.CallByName(name, stack);
        const script::ScriptValue v = stack.Top();
        // A float result of 2.9 comes back as 2; every other type is read through the integer
        // field.
        return v.type == script::TYPE_FLOAT ? static_cast<int64_t>(v.f) : v.i;
    }
};

void RunScript(benchmark::State &state, const char *name, int n) {
    Machine m;
    for (auto _ : state) benchmark::DoNotOptimize(m.Call(name, n));
}

void BM_Script_IntLoop(benchmark::State &s) { RunScript(s, "IntLoop", 100000); }
void BM_Script_FloatLoop(benchmark::State &s) { RunScript(s, "FloatLoop", 100000); }
void BM_Script_Fib20(benchmark::State &s) { RunScript(s, "Fib", 20); }
void BM_Script_Concat1000(benchmark::State &s) { RunScript(s, "Concat", 1000); }
void BM_Script_NativeLoop(benchmark::State &s) { RunScript(s, "NativeLoop", 100000); }

// The scene's way: its long-lived stack, the arguments pushed, the result popped.
void BM_Script_EventCallback(benchmark::State &state) {
    Machine m;
    // This stack outlives the iterations, so each result has to be popped or the stack would grow.
    script::ScriptStack stack;
    for (auto _ : state) {
        stack.Push(script::ScriptValue::Resource(0));
        stack.Push(script::ScriptValue::Int(2));
        m.vm.CallByName("OnDestroyed", stack);
        benchmark::DoNotOptimize(stack.Pop().i);
    }
}

BENCHMARK(BM_Script_IntLoop);
BENCHMARK(BM_Script_FloatLoop);
BENCHMARK(BM_Script_Fib20);
BENCHMARK(BM_Script_Concat1000);
BENCHMARK(BM_Script_NativeLoop);
BENCHMARK(BM_Script_EventCallback);

#ifdef MORVANE_HAVE_LUA

// Concat returns its counter, not the string, so every function gives a number. The global kills
// lives in the state and grows with each call where how is 2; OnDestroyed returns 0 until it
// reaches 1000000000.
const char *const LUA_SOURCE = R"(
function IntLoop(n) local i, sum = 0, 0 while i < n do sum = sum + i i = i + 1 end return sum end
function FloatLoop(n) local i, x = 0, 0.0 while i < n do x = x * 1.0001 + 0.5 i = i + 1 end return x end
function Fib(n) if n < 2 then return n end return Fib(n - 1) + Fib(n - 2) end
function Concat(n) local i, s = 0, "" while i < n do s = s .. "x" i = i + 1 end return i end
function NativeLoop(n) local i, sum = 0, 0 while i < n do sum = sum + Trivial() i = i + 1 end return sum end
kills = 0
function OnDestroyed(ship, how)
    if how == 2 then kills = kills + 1 end
    if kills >= 1000000000 then return 1 end
    return 0
end
)";

int LuaTrivial(lua_State *L) {
    // The pushed 1 is the value the script sees; the returned 1 tells Lua how many results were
    // pushed.
    lua_pushinteger(L, 1);
    return 1;
}

struct Lua {
    lua_State *L = luaL_newstate();
    Lua() {
        luaL_openlibs(L);
        // Trivial is looked up when NativeLoop runs, so it has to be registered before the first
        // call, not before the source is compiled.
        lua_register(L, "Trivial", LuaTrivial);
        if (luaL_dostring(L, LUA_SOURCE) != LUA_OK) std::abort();
    }
    ~Lua() { lua_close(L); }
    double Call(const char *name, int n) {
        lua_getglobal(L, name);
        lua_pushinteger(L, n);
        // lua_pcall removes the function and its argument and leaves one result, which the pop
        // below takes off, so the Lua stack is level again after each call.
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) std::abort();
        const double r = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return r;
    }
};

void RunLua(benchmark::State &state, const char *name, int n) {
    Lua lua;
    for (auto _ : state) benchmark::DoNotOptimize(lua.Call(name, n));
}

void BM_Lua_IntLoop(benchmark::State &s) { RunLua(s, "IntLoop", 100000); }
void BM_Lua_FloatLoop(benchmark::State &s) { RunLua(s, "FloatLoop", 100000); }
// Fib(20) is 6765 and takes 21891 calls, counting the outermost, so call overhead dominates.
void BM_Lua_Fib20(benchmark::State &s) { RunLua(s, "Fib", 20); }
void BM_Lua_Concat1000(benchmark::State &s) { RunLua(s, "Concat", 1000); }
void BM_Lua_NativeLoop(benchmark::State &s) { RunLua(s, "NativeLoop", 100000); }

void BM_Lua_EventCallback(benchmark::State &state) {
    Lua lua;
    for (auto _ : state) {
        lua_getglobal(lua.L, "OnDestroyed");
        // The function never reads ship, so a null pointer is enough; the 2 passed as how takes
        // the branch that counts a kill.
        lua_pushlightuserdata(lua.L, nullptr);
        lua_pushinteger(lua.L, 2);
        if (lua_pcall(lua.L, 2, 1, 0) != LUA_OK) std::abort();
        benchmark::DoNotOptimize(lua_tointeger(lua.L, -1));
        lua_pop(lua.L, 1);
    }
}

BENCHMARK(BM_Lua_IntLoop);
BENCHMARK(BM_Lua_FloatLoop);
BENCHMARK(BM_Lua_Fib20);
BENCHMARK(BM_Lua_Concat1000);
BENCHMARK(BM_Lua_NativeLoop);
BENCHMARK(BM_Lua_EventCallback);

#endif

}  // namespace
