#pragma once
// Objects that scripts hold as resource values. A script value never holds a pointer: it holds
// a 32-bit handle into the registry of live resources, which turns invalid when the object is
// destroyed. Handle 0 is the null resource.

#include <cstdint>

namespace script {

struct ScriptStack;
struct ScriptValue;

class ScriptResource {
public:
    // Registers the object; its handle is valid until the destructor runs.
    ScriptResource();
    virtual ~ScriptResource();
    ScriptResource(const ScriptResource &) = delete;
    ScriptResource &operator=(const ScriptResource &) = delete;

    uint32_t ResourceHandle() const { return handle_; }

    // Keyed write of the machine (a[key] = value): 0 refuses, which is a run error. The key and
    // the value stay owned by the machine; an implementation may take a string out of either by
    // putting the shared empty string in its place.
    virtual int SetProperty(ScriptStack &stack, ScriptValue *key, ScriptValue *value) = 0;
    // Keyed read (a[key]): writes the result into *out, which then belongs to the machine;
    // 0 refuses, which is a run error. The key stays owned by the machine.
    virtual int GetProperty(ScriptStack &stack, ScriptValue *out, ScriptValue *key) = 0;

    // The live object of a handle, or null for 0 and for handles of destroyed objects.
    static ScriptResource *FromHandle(uint32_t handle);
    // The number of live resources.
    static int LiveCount();

private:
    uint32_t handle_;
};

}  // namespace script
