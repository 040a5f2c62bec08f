// The machine's calls: contexts, frames, entering and leaving functions, spawn, and calls by
// name from the host.

#include <cstring>

#include "script/conversion.h"
#include "script/panic.h"
#include "script/varaccess.h"
#include "script/vmachine.h"

namespace script {

// Gives each run of a script function a context with its stack, module, globals and chain of
// frames, and links the contexts into a ring. CallByName makes one on the host's own stack, has
// CallFunction enter the function, lets Run execute it and then releases the context. Spawn starts
// one from inside a run, on a copied stack, and makes it current. CallFunction only prepares the
// frame of a script function, but runs a native to its end. Popped frames and released contexts go
// to pools for reuse.
ScriptContext *VMachine::NewContext(bool ownStack) {
    ScriptContext *c;
    if (contextPool_.empty()) {
        c = new ScriptContext;
    } else {
        c = contextPool_.back().release();
        contextPool_.pop_back();
        *c = ScriptContext();
    }
    c->machine = this;
    c->id = nextContextId_++;
    if (ownStack) {
        c->ownStack = std::make_unique<ScriptStack>();
        c->stack = c->ownStack.get();
    }
    // With no current context the new one is a ring of its own. Otherwise it goes right behind the
    // current one: A, B with A current becomes A, new, B.
    if (!current_) {
        c->next = c->prev = c;
    } else {
        c->prev = current_;
        c->next = current_->next;
        current_->next->prev = c;
        current_->next = c;
    }
    ++liveContexts_;
    return c;
}

void VMachine::DeleteContext(ScriptContext *c) {
    if (c->next && c->next != c) {
        c->prev->next = c->next;
        c->next->prev = c->prev;
    }
    c->next = c->prev = c;
    if (current_ == c) current_ = nullptr;
    --liveContexts_;
}

// Frames are popped first, because reuse overwrites the pooled context and would lose the chain.
// The pool then owns the context, so the caller must not use the pointer again.
void VMachine::ReleaseContext(ScriptContext *c) {
    while (c->frame) PopFrame(*c);
    DeleteContext(c);
    contextPool_.emplace_back(c);
}

// Pooled frames stay counted. If the largest frame is 4096 bytes, 4096 frames fit into the limit
// of 16777216 and making another fails. Checking before each addition keeps the unsigned
// subtraction from wrapping.
CallFrame *VMachine::MakeFrame() {
    // A frame, once made, may come to hold the locals of any loaded function.
    if (largestFrame_ > FRAME_MEMORY_LIMIT - frameBytes_) RunError("call", "calls nested too deep");
    frameBytes_ += largestFrame_;
    return new CallFrame;
}

void VMachine::PopFrame(ScriptContext &context) {
    CallFrame *frame = context.frame;
    if (!frame) return;
    CallFrame *caller = frame->caller;
    // Globals follow the module of the running frame; a call within one module never switched
    // them, so there is nothing to restore.
    if (caller && caller->module != frame->module) context.globals = globals_[caller->module->index].get();
    context.frame = caller;
    frame->locals.Release();
    framePool_.emplace_back(frame);
}

void VMachine::CallFunction(ScriptContext &context, int32_t reference, int32_t index) {
    CModule *module;
    if (reference == 0) {
        module = context.module;
    } else if (reference & MODULE_REFERENCE) {
        // 0x40000002 gives module 2. A negative reference with bit 30 set, such as -1, also comes
        // here and stays below 0, so the range check refuses it.
        const int32_t m = reference - MODULE_REFERENCE;
        if (m < 0 || m >= static_cast<int32_t>(modules_.size())) RunError("call", "no such module");
        module = modules_[m].get();
    } else {
        if (reference < 1 || reference > static_cast<int32_t>(context.module->imports.size()))
            RunError("call", "no such import");
        module = context.module->imports[reference - 1];
    }
    if (index < 0 || index >= static_cast<int32_t>(module->functions.size())) RunError("call", "no such function");
    const FunctionDef &f = module->functions[index];
    if (reference != 0 && module->index >= static_cast<int>(globals_.size())) RunError("call", "no globals");
    // Kept for natives, which have no frame from which PopFrame could restore the globals.
    VarBlock *previousGlobals = context.globals;
    if (reference != 0) context.globals = globals_[module->index].get();
    ScriptStack &stack = *context.stack;
    const int32_t params = f.paramCount;
    if (stack.count < params) RunError("call", "fewer arguments than parameters");

    if (!f.IsNative()) {
        CallFrame *frame = NewFrame();
        // The frame points into the module's function table and code, so neither may move while
        // the frame is live.
        frame->function = &f;
        frame->pc = f.exec.data();
        // Cleared, so that a run never depends on what an earlier call left.
        if (!frame->locals.ReuseCleared(f.locals)) frame->locals.Allocate(f.locals, true);
        frame->caller = context.frame;
        frame->context = &context;
        frame->module = module;
        frame->stack = &stack;
        frame->stackBase = stack.count - params;
        context.frame = frame;
        // The arguments stay on the stack (and owned by it) until all of them are stored.
        VarCounts used;
        // Parameters take the first locals of their kind, each kind counted separately: int,
        // float, int fill ints[0], floats[0] and ints[1].
        for (int32_t k = 0; k < params; ++k) {
            const int type = f.paramTypes[k];
            const ScriptValue &arg = stack.values[frame->stackBase + k];
            // An int or float argument for a parameter of its own type goes straight in.
            if (type == TYPE_INT && arg.type == TYPE_INT && used[SLOT_INT] < frame->locals.counts[SLOT_INT]) {
                frame->locals.ints[used[SLOT_INT]++] = arg.i;
                continue;
            }
            if (type == TYPE_FLOAT && arg.type == TYPE_FLOAT && used[SLOT_FLOAT] < frame->locals.counts[SLOT_FLOAT]) {
                frame->locals.floats[used[SLOT_FLOAT]++] = arg.f;
                continue;
            }
            // So does a resource for a resource parameter (an event's object).
            if (type == TYPE_RESOURCE && arg.type == TYPE_RESOURCE &&
                used[SLOT_RESOURCE] < frame->locals.counts[SLOT_RESOURCE]) {
                frame->locals.resources[used[SLOT_RESOURCE]++] = arg.res;
                continue;
            }
            const VarSlot slot = VarSlotOf(type);
            if (slot == SLOT_NONE) RunError("Rval->Lval", "parameter type without variables");
            StoreVar(frame->locals, type, stack.values[frame->stackBase + k], used[slot]++, true);
        }
        stack.DropTo(frame->stackBase);
        return;
    }

    if (!f.api || !f.api->function) RunError("call", "native not linked");
    // Arguments are converted, in place, only for a call from a script frame. In a context without
    // a frame, as Spawn makes it, a native gets them as they are.
    if (context.frame) {
        for (int32_t k = 0; k < params; ++k) {
            if (f.paramTypes[k] != TYPE_ANY)
                ConvertValue(stack.values[stack.count - params + k], f.paramTypes[k], "param conv to api call");
        }
    }
    f.api->function(stack, *f.api);
    if (reference != 0) context.globals = previousGlobals;
}

void VMachine::Spawn(ScriptContext &spawner, int32_t index) {
    CallFrame &frame = *spawner.frame;
    ScriptStack &from = *frame.stack;
    ScriptContext *s = NewContext(true);
    // Only the live slots: those above the count hold values already given away.
    for (int32_t k = 0; k < from.count; ++k) s->stack->values[k] = CopyValue(from.values[k]);
    s->stack->count = from.count;
    s->module = frame.module;
    s->globals = spawner.globals;
    s->spawner = &spawner;
    // Reference 0 makes CallFunction use the module and globals already in the context, so both
    // must be set before this.
    CallFunction(*s, 0, index);
    current_ = s;
    from.Push(ScriptValue::Int(s->id));
}

int VMachine::CallByName(const char *name, ScriptStack &stack) {
    size_t functionCount = 0;
    for (const auto &m : modules_) functionCount += m->functions.size();
    // The count starts at SIZE_MAX, so the first call builds the table. Its keys view names held
    // by the modules, which must stay in place while it is used.
    if (functionCount != namedFunctionCount_) {
        functionsByName_.clear();
        for (const auto &m : modules_)
            for (size_t k = 0; k < m->functions.size(); ++k)
                functionsByName_.try_emplace(m->functions[k].name, NamedFunction{m.get(), static_cast<int>(k)});
        namedFunctionCount_ = functionCount;
    }
    const auto found = functionsByName_.find(std::string_view(name));
    if (found == functionsByName_.end()) return 0;
    CModule *module = found->second.module;
    const int index = found->second.index;
    if (module->functions[index].IsNative()) return 0;
    if (globals_.size() < modules_.size()) AllocGlobalBlocks();

    // A native may call back into the machine while a script runs: the running context is put
    // aside and comes back once this call has finished.
    ScriptContext *saved = current_;
    ScriptContext *context = NewContext(false);
    lastStack_ = &stack;
    context->stack = &stack;
    context->module = module;
    current_ = context;
    // The new context has no globals yet, and CallFunction sets them only for a nonzero reference;
    // module 2 is passed as 0x40000002.
    CallFunction(*context, module->index + MODULE_REFERENCE, index);
    Run();
    ReleaseContext(context);
    current_ = saved;
    return 1;
}

void VMachine::StepLimitReached() { Panic("VMachine::Run", "step limit reached", SOURCE_CLEXEC, 0); }

}  // namespace script
