// The natives that create, find, move and change game objects.
#include <cmath>

#include "engine/files/defvalue.h"
#include "game/api/apinatives_local.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "platform/debugoutput.h"
#include "render3d/math/vec3.h"
#include "render3d/math/vec64.h"
#include "script/panic.h"

namespace world::api {

using script::ScriptValue;

namespace {

// Takes the results of PopObject and GetPropertyId unchecked: a null object or PropertyId::None
// makes the call do nothing.
void Apply(KXObject *object, PropertyId id, const engine::DefKey &key) {
    if (object && id != PropertyId::None) object->SetPropertyValue(key, id, Scene());
}

engine::DefKey Numbers(std::initializer_list<double> values) {
    engine::DefKey key;
    int k = 0;
    // Values are indexed from 0 in list order, so {x, y, z} gets the indices 0, 1 and 2.
    for (double v : values) key.AddValue(engine::DefValue::Number(k++, v));
    return key;
}

// The property read of GetProperty and GetAdvProperty: the value of that index when the
// getter gave one, else its first; no object -1, no value (or another kind) 0.
void PushProperty(script::ScriptStack &stack, KXObject *object, const std::string &name, int index) {
    if (!object) {
        PushInt(stack, -1);
        return;
    }
    engine::DefKey key;
    object->GetPropertyValue(key, GetPropertyId(name));
    // v points into key, so key has to stay alive and unchanged until the value is pushed.
    const engine::DefValue *v = key.GetValue(index);
    if (!v && !key.values.empty()) v = &key.values.front();
    if (!v) PushInt(stack, 0);
    else if (v->IsInt()) PushInt(stack, v->integer);
    else if (v->type == engine::DEF_STRING) PushString(stack, v->text);
    else if (v->type == engine::DEF_NUMBER) PushFloat(stack, v->number);
    else PushInt(stack, 0);
}

}  // namespace

void CreateObject(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string name = PopString(stack);
    const std::string templateName = PopString(stack);
    KXScene *scene = Scene();
    Mission *mission = CurrentMission();
    // The new object belongs to this function until AddObject hands it to the scene.
    KXObject *object = mission ? mission->CreateFromTemplate(templateName) : nullptr;
    if (!object || !scene) {
        if (!object) platform::DebugOutput("CreateObject: no template \"%s\" makes an object\n", templateName.c_str());
        // Reached with an object only when there is no scene to take it, so it is deleted here;
        // deleting null does nothing. The script still gets a result, the handle for null.
        delete object;
        PushObject(stack, nullptr);
        return;
    }
    // Named before it is added, so the object already carries the script's name when the scene
    // receives it.
    object->SetName(name);
    scene->AddObject(object);
    PushObject(stack, object);
}

void GetObject(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string name = PopString(stack);
    KXScene *scene = Scene();
    PushObject(stack, scene ? scene->FindObjectByName(name) : nullptr);
}

void GetObjectByGroup(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string group = PopString(stack);
    KXScene *scene = Scene();
    PushObject(stack, scene ? scene->FindObjectByGroup(group) : nullptr);
}

void SetProperty(script::ScriptStack &stack, const script::ApiEntry &) {
    // Popped raw instead of through a typed popper, because the value's own type picks the kind
    // that is stored. It therefore has to be released by hand on each path.
    ScriptValue value = stack.Pop();
    const std::string name = PopString(stack);
    KXObject *object = PopObject(stack);
    engine::DefKey key;
    engine::DefValue v;
    switch (value.type) {
    case script::TYPE_INT: v = engine::DefValue::Int(0, value.i); break;
    // A handle is stored as a plain integer, so a property can refer to another object.
    case script::TYPE_RESOURCE: v = engine::DefValue::Int(0, static_cast<int32_t>(value.res)); break;
    case script::TYPE_FLOAT: v = engine::DefValue::Number(0, value.f); break;
    case script::TYPE_STRING: v = engine::DefValue::String(0, value.s ? value.s : ""); break;
    case script::TYPE_DATE:
    case script::TYPE_CHAR:
    case script::TYPE_BINARY: break;  // a value without kind: no setter takes it
    default:
        // Depends on RunError not returning; if it did, the value would be released a second time
        // below the switch.
        script::ReleaseValue(value);
        script::RunError("SetProperty", "unknown data type");
    }
    // Comes after the switch because the string case reads value.s.
    script::ReleaseValue(value);
    key.AddValue(v);
    if (object) Apply(object, GetPropertyId(name), key);
}

void GetProperty(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string name = PopString(stack);
    KXObject *object = PopObject(stack);
    PushProperty(stack, object, name, 0);
}

void GetAdvProperty(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t index = PopInt(stack);
    const std::string name = PopString(stack);
    KXObject *object = PopObject(stack);
    PushProperty(stack, object, name, index);
}

void SetPosition(script::ScriptStack &stack, const script::ApiEntry &) {
    // The last coordinate is popped first, and each is rounded to single precision; the object,
    // passed first, comes off last.
    const double z = PopSingle(stack), y = PopSingle(stack), x = PopSingle(stack);
    KXObject *object = PopObject(stack);
    Apply(object, PropertyId::Position, Numbers({x, y, z}));
}

void SetRotation(script::ScriptStack &stack, const script::ApiEntry &) {
    const double z = PopSingle(stack), y = PopSingle(stack), x = PopSingle(stack);
    KXObject *object = PopObject(stack);
    Apply(object, PropertyId::Rotation, Numbers({x, y, z}));
}

void SetVector(script::ScriptStack &stack, const script::ApiEntry &) {
    const double z = PopSingle(stack), y = PopSingle(stack), x = PopSingle(stack);
    const std::string name = PopString(stack);
    KXObject *object = PopObject(stack);
    // The property is chosen by name at run time, unlike SetPosition and SetRotation; a name that
    // maps to PropertyId::None changes nothing.
    Apply(object, GetPropertyId(name), Numbers({x, y, z}));
}

void SetMatrix(script::ScriptStack &stack, const script::ApiEntry &) {
    // Script order is the object, then vector a, then vector b. Neither is normalised here, so a
    // pure rotation needs unit vectors at right angles.
    const double bz = PopSingle(stack), by = PopSingle(stack), bx = PopSingle(stack);
    const double az = PopSingle(stack), ay = PopSingle(stack), ax = PopSingle(stack);
    KXObject *object = PopObject(stack);
    const render3d::Vec3d a{ax, ay, az};
    // b is negated, and c below is the negated cross product of a and the new b, which equals a x
    // b for the b passed in. With a (0, 0, 1) and b (0, 1, 0), the new b is (0, -1, 0) and c is
    // (-1, 0, 0).
    const render3d::Vec3d b{-bx, -by, -bz};
    const render3d::Vec3d axb = render3d::VecCrossDouble(a, b);
    const render3d::Vec3d c{-axb.x, -axb.y, -axb.z};
    // The rows go in as c, b, a, at indices 0 to 8. In this order the determinant is not negative,
    // so the matrix does not mirror the object.
    Apply(object, PropertyId::Matrix, Numbers({c.x, c.y, c.z, b.x, b.y, b.z, a.x, a.y, a.z}));
}

void GetDistance(script::ScriptStack &stack, const script::ApiEntry &) {
    KXObject *b = PopObject(stack);
    KXObject *a = PopObject(stack);
    // The script also gets 0 when either handle has no live object, so 0 does not prove that two
    // objects share a place.
    if (!a || !b) {
        PushInt(stack, 0);
        return;
    }
    // The shift divides the raw length by 1024, so a length of 65536 gives 64; the cast below then
    // keeps 32 bits.
    const int64_t d = render3d::LengthVec64(render3d::SubVec64(b->position, a->position)) >> 10;
    PushInt(stack, static_cast<int32_t>(d));
}

void ResetStatus(script::ScriptStack &stack, const script::ApiEntry &) {
    if (KXObject *object = PopObject(stack)) {
        // Each value is refilled from the object's own maximum, so changed maxima must be set
        // before this call.
        object->Shield = object->MaxShield;
        object->Hull = object->MaxHull;
        object->System = object->MaxSystem;
    }
}

void DeleteAllObject(script::ScriptStack &, const script::ApiEntry &) {
    if (KXScene *scene = Scene()) scene->DeleteAllObject();
}

void DestroyAllGroupMember(script::ScriptStack &stack, const script::ApiEntry &) {
    const int32_t withExplosion = PopInt(stack);
    const std::string group = PopString(stack);
    // Any nonzero last argument asks for explosions, not just 1.
    if (KXScene *scene = Scene()) scene->DestroyAllGroupMember(group, withExplosion != 0);
}

}  // namespace world::api
