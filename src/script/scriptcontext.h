#pragma once
// Execution state of the machine: a context runs one chain of call frames on one stack.

#include <cstdint>
#include <memory>

#include "script/scriptstack.h"
#include "script/varblock.h"

namespace script {

class CModule;
class VMachine;
struct FunctionDef;
struct ScriptContext;

// One active call of a script function.
struct CallFrame {
    const FunctionDef *function = nullptr;
    const uint8_t *pc = nullptr;
    VarBlock locals;
    CallFrame *caller = nullptr;
    ScriptContext *context = nullptr;
    CModule *module = nullptr;
    ScriptStack *stack = nullptr;
    int32_t stackBase = 0;  // the stack count after the arguments were taken
};

struct ScriptContext {
    CallFrame *frame = nullptr;  // none once the context has finished
    VMachine *machine = nullptr;
    VarBlock *globals = nullptr;  // the block of the module whose code runs
    ScriptStack *stack = nullptr;
    int32_t id = 0;
    CModule *module = nullptr;  // the module the context started in
    ScriptContext *next = nullptr;
    ScriptContext *prev = nullptr;
    // A spawned context: the context that spawned it and runs on once it has finished.
    ScriptContext *spawner = nullptr;
    std::unique_ptr<ScriptStack> ownStack;
};

}  // namespace script
