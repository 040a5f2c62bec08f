// The argument handling shared by every native.
#include "game/api/apinatives_local.h"

#include "game/mission.h"
#include "game/scene.h"
#include "objects/objecthandle.h"
#include "script/vmachine.h"

namespace world::api {

using script::ScriptValue;

KXScene *Scene() { return CurrentScriptScene(); }

Mission *CurrentMission() {
    script::VMachine *vm = script::VMachine::Current();
    return vm ? vm->HostMission() : nullptr;
}

// Goes through the script's scene, so it is null both without a scene and in a scene that has no
// battle.
BattleHost *Battle() {
    KXScene *scene = Scene();
    return scene ? scene->battle : nullptr;
}

SoundHost *Sound() {
    KXScene *scene = Scene();
    return scene ? scene->sound : nullptr;
}

int32_t PopInt(script::ScriptStack &stack) {
    ScriptValue v = stack.Pop();
    // There is no conversion: a float argument counts as 0 here, while PopFloat takes an int as
    // well.
    const int32_t r = v.type == script::TYPE_INT ? v.i : 0;
    script::ReleaseValue(v);
    return r;
}

double PopFloat(script::ScriptStack &stack) {
    ScriptValue v = stack.Pop();
    const double r = v.type == script::TYPE_FLOAT ? v.f : v.type == script::TYPE_INT ? v.i : 0.0;
    script::ReleaseValue(v);
    return r;
}

double PopSingle(script::ScriptStack &stack) { return static_cast<double>(static_cast<float>(PopFloat(stack))); }

std::string PopString(script::ScriptStack &stack) {
    ScriptValue v = stack.Pop();
    // The text is copied out before ReleaseValue, after which v.s must not be read.
    std::string r = v.type == script::TYPE_STRING && v.s ? std::string(v.s) : std::string();
    script::ReleaseValue(v);
    return r;
}

KXObject *PopObject(script::ScriptStack &stack) {
    ScriptValue v = stack.Pop();
    // A value of another type, like a handle without a live object, gives null, so callers have to
    // check the result.
    KXObject *r = v.type == script::TYPE_RESOURCE ? LiveObject(v.res) : nullptr;
    script::ReleaseValue(v);
    return r;
}

void Discard(script::ScriptStack &stack, int n) {
    // Stops at an empty stack, so n may exceed the number of values left.
    for (int k = 0; k < n && stack.count > 0; ++k) {
        ScriptValue v = stack.Pop();
        script::ReleaseValue(v);
    }
}

void PushInt(script::ScriptStack &stack, int32_t v) { stack.Push(ScriptValue::Int(v)); }
void PushFloat(script::ScriptStack &stack, double v) { stack.Push(ScriptValue::Float(v)); }
void PushString(script::ScriptStack &stack, std::string_view text) {
    // Duplicates by length, so text need not end in a zero.
    stack.Push(ScriptValue::String(script::ScriptStrDupN(text.data(), text.size())));
}
void PushObject(script::ScriptStack &stack, const KXObject *object) {
    stack.Push(ScriptValue::Resource(HandleOfObject(object)));
}

// The state starts at 0 and lives as long as the process: until Seed is called, Rand gives the
// same sequence in each run.
uint32_t &RandState() {
    static uint32_t state = 0;
    return state;
}

}  // namespace world::api
