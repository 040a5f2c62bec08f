/*
 * Holds the stack's failure paths, which end in a run error, and the release of values from the
 * top down.
 */
#include "script/scriptstack.h"

#include "script/panic.h"

namespace script {

void ScriptStack::PushFailed(const ScriptValue &v) {
    // RunError does not return, so the string must be freed before it.
    ScriptValue lost = v;
    ReleaseValue(lost);
    RunError("push", "stack overflow");
}

void ScriptStack::PopFailed() { RunError("pop", "stack underflow"); }

void ScriptStack::DropTo(int32_t n) {
    if (n < 0) n = 0;
    while (count > n) ReleaseValue(values[--count]);
}

}  // namespace script
