// Feeds arbitrary bytes to the compiled-script loader as a main module, linked against stand-ins
// for the game's natives, and runs its "Init" with a bounded number of steps. Panics are the
// machine's clean refusals: the hook turns them into an exception that ends the input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/api/apisignatures.h"
#include "script/panic.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

namespace {

struct Refused {};

void ThrowOnPanic(const char *) { throw Refused{}; }

// Takes the arguments and pushes an int for natives that have a result.
void StandIn(script::ScriptStack &stack, const script::ApiEntry &entry) {
    stack.DropTo(stack.count - entry.arity);
    if (entry.name[0] == 'G' || entry.name[0] == 'R' || entry.name[0] == 'C' || entry.name[0] == 'S')
        stack.Push(script::ScriptValue::Int(1));
}

const std::vector<script::ApiEntry> &Api() {
    static const std::vector<script::ApiEntry> table = [] {
        std::vector<script::ApiEntry> t;
        for (const world::ApiSignature &s : world::ApiSignatures()) t.push_back({s.name, StandIn, s.paramCount});
        t.push_back({nullptr, nullptr, 0});
        return t;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    script::SetPanicHook(ThrowOnPanic);
    const std::vector<uint8_t> file(data, data + size);
    try {
        script::VMachine vm;
        vm.SetFileLoader([&](const std::string &name, std::vector<uint8_t> &out) {
            if (name != "main.nbc") return false;
            out = file;
            return true;
        });
        vm.RegisterApi(Api().data());
        vm.LoadModule("main.nbc");
        vm.DropFileCache();
        vm.AllocGlobalBlocks();
        vm.SetStepLimit(10000);
        script::ScriptStack stack;
        vm.CallByName("Init", stack);
    } catch (const Refused &) {
    }
    return 0;
}
