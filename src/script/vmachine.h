#pragma once
// The mission script's run-time: loaded modules, one block of globals per module, the native
// API table and the contexts that run p-code. Every call runs to completion inside the host
// call that makes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/apientry.h"
#include "script/module.h"
#include "script/scriptcontext.h"
#include "script/scriptstack.h"
#include "script/varblock.h"

// The world's classes that the natives reach through the machine (declared by the game).
namespace world {
class Mission;
class KXScene;
}  // namespace world

namespace script {

// Loads a whole compiled file by name; false when it cannot be read.
using ScriptFileLoader = std::function<bool(const std::string &name, std::vector<uint8_t> &bytes)>;

class VMachine {
public:
    static constexpr int32_t FIRST_CONTEXT_ID = 0x40000000;
    static constexpr int32_t MODULE_REFERENCE = 0x40000000;
    static constexpr uint32_t CACHE_LIMIT = 0x80000;
    // The memory the call frames may hold (live and kept for reuse), each counted at the size
    // of the largest frame a loaded function needs: a call that needs a frame beyond it (a
    // runaway recursion) is a run error instead of exhausting the program's memory.
    static constexpr size_t FRAME_MEMORY_LIMIT = 16u << 20;

    VMachine();
    ~VMachine();
    VMachine(const VMachine &) = delete;
    VMachine &operator=(const VMachine &) = delete;

    // --- loading (before any call) ---
    // Stores the table (ended by a null name), which must outlive the machine.
    void RegisterApi(const ApiEntry *table);
    // The loaded module of that name, or a newly loaded one (imports load depth first).
    CModule *LoadModule(const std::string &fileName);
    // Binds a native record to the first API entry of its name and arity; panics when none.
    void LinkApi(FunctionDef &function);
    // Up to length bytes of the file from offset, fewer at its end; through the whole-file cache.
    std::vector<uint8_t> ReadPart(const std::string &fileName, uint32_t offset, uint32_t length);
    void DropFileCache();
    // Where files come from (by default the static file manager).
    void SetFileLoader(ScriptFileLoader loader) { loader_ = std::move(loader); }

    // --- globals ---
    // New global blocks, one per module, every value 0 and strings empty.
    void AllocGlobalBlocks();
    // Sets int, float, char and resource globals to 0; strings, dates and binaries stay.
    void ResetGlobals();

    // --- calls ---
    // Runs the first script function of that name (modules in load order) with the arguments on
    // stack: 1 ran, 0 no such function (or a native; nothing ran, stack unchanged). After a run
    // the result (converted to the return type) stands in place of the arguments; nothing for
    // void. The host owns the stack and restores its own count after taking the result.
    int CallByName(const char *name, ScriptStack &stack);

    // Enters function index of the module named by reference (0 the context's module, bit 30
    // set the module of that index, k the context module's import k - 1).
    void CallFunction(ScriptContext &context, int32_t reference, int32_t index);
    // Leaves the context's current frame.
    void PopFrame(ScriptContext &context);
    // A new context in the ring after the current one; with ownStack it gets an empty stack.
    ScriptContext *NewContext(bool ownStack);
    // Unlinks the context from the ring; the caller frees it.
    void DeleteContext(ScriptContext *context);
    // Runs the current context until it finishes (spawned contexts run inside it).
    void Run();

    // Bounds the jumps and calls a run may take before it panics; a negative limit is none.
    void SetStepLimit(int64_t steps) { stepsLeft_ = steps < 0 ? INT64_MAX : steps; }

    // --- state ---
    const std::vector<std::unique_ptr<CModule>> &Modules() const { return modules_; }
    VarBlock *GlobalBlock(int module) { return module < static_cast<int>(globals_.size()) ? globals_[module].get() : nullptr; }
    ScriptContext *CurrentContext() const { return current_; }
    int LiveContexts() const { return liveContexts_; }
    int32_t NextContextId() const { return nextContextId_; }
    ScriptStack *LastStack() const { return lastStack_; }
    const ApiEntry *Api() const { return api_; }
    int ApiCount() const { return apiCount_; }

    // The host links of the natives: the mission and the scene they work on, set at every
    // mission start (null when none). The host owns both and clears the links before they go.
    void SetHost(world::Mission *mission, world::KXScene *scene) {
        hostMission_ = mission;
        hostScene_ = scene;
    }
    world::Mission *HostMission() const { return hostMission_; }
    world::KXScene *HostScene() const { return hostScene_; }

    // The machine the natives work through; the host sets it.
    static VMachine *Current();
    static void SetCurrent(VMachine *machine);

private:
    friend class Interpreter;

    // A frame from the pool, or a new one counted against FRAME_MEMORY_LIMIT.
    CallFrame *NewFrame() {
        if (framePool_.empty()) return MakeFrame();
        CallFrame *frame = framePool_.back().release();
        framePool_.pop_back();
        return frame;
    }
    CallFrame *MakeFrame();
    void Spawn(ScriptContext &spawner, int32_t index);
    void ReleaseContext(ScriptContext *context);
    [[noreturn]] void StepLimitReached();

    ScriptContext *current_ = nullptr;
    std::vector<std::unique_ptr<VarBlock>> globals_;
    std::vector<std::unique_ptr<CModule>> modules_;
    std::vector<std::string> loading_;  // files whose load is under way, to catch import cycles
    const ApiEntry *api_ = nullptr;
    int apiCount_ = 0;
    int liveContexts_ = 0;
    int32_t nextContextId_ = FIRST_CONTEXT_ID;
    ScriptStack *lastStack_ = nullptr;
    int64_t stepsLeft_ = INT64_MAX;
    size_t frameBytes_ = 0;  // counted for the frames made so far
    size_t largestFrame_ = sizeof(CallFrame);  // a frame with the largest locals of a loaded function

    std::vector<std::unique_ptr<CallFrame>> framePool_;
    std::vector<std::unique_ptr<ScriptContext>> contextPool_;  // released contexts, made new again
    // The first function of each name, modules in load order, for CallByName; taken again
    // whenever the number of functions changed.
    struct NamedFunction {
        CModule *module;
        int index;
    };
    std::unordered_map<std::string_view, NamedFunction> functionsByName_;
    size_t namedFunctionCount_ = SIZE_MAX;

    world::Mission *hostMission_ = nullptr;
    world::KXScene *hostScene_ = nullptr;

    ScriptFileLoader loader_;
    std::string cacheName_;
    std::vector<uint8_t> cache_;
    bool cacheValid_ = false;
};

}  // namespace script
