#include "script/scriptstack.h"

#include "script/panic.h"

namespace script {

void ScriptStack::Push(const ScriptValue &v) {
    if (count >= CAPACITY || count < 0) {
        ScriptValue lost = v;
        ReleaseValue(lost);
        RunError("push", "stack overflow");
    }
    values[count++] = v;
}

ScriptValue ScriptStack::Pop() {
    if (count <= 0) RunError("pop", "stack underflow");
    return values[--count];
}

void ScriptStack::DropTo(int32_t n) {
    if (n < 0) n = 0;
    while (count > n) ReleaseValue(values[--count]);
}

}  // namespace script
