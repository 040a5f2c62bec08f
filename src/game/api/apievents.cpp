// The natives that register and remove the script's event callbacks.
#include <cmath>

#include "game/api/apinatives_local.h"
#include "game/scene.h"

namespace world::api {

namespace {

// Two strings (name, function) into a registration of the scene.
template <class F>
void NameAndFunction(script::ScriptStack &stack, F &&registerWith) {
    // The script passes the name first, so the function comes off the stack first. Both are popped
    // before the scene is looked up, which keeps the stack balanced when there is no scene.
    const std::string function = PopString(stack);
    const std::string name = PopString(stack);
    if (KXScene *scene = Scene()) registerWith(*scene, name, function);
}

// A float x 65536 as a 64-bit integer (toward zero; out of range or not a number: the limit or 0).
int64_t Fixed64Of(double v) {
    // 1.5 becomes 98304, and -0.00001 becomes -0.65536, which truncates to 0.
    const double scaled = std::trunc(v * 65536.0);
    if (!std::isfinite(scaled)) return std::isnan(scaled) ? 0 : scaled > 0 ? INT64_MAX : INT64_MIN;
    // The bound lies a little below 2^63 (about 9.223e18), so the cast at the end never sees a
    // value outside int64_t, which would be undefined behaviour.
    if (scaled >= 9.2e18) return INT64_MAX;
    if (scaled <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(scaled);
}

}  // namespace

void RegisterTimeEvent(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string function = PopString(stack);
    const int32_t frames = PopInt(stack);
    if (KXScene *scene = Scene()) scene->RegisterTimeEvent(frames, function);
}

void RegisterGroupMemberDestroyed(script::ScriptStack &stack, const script::ApiEntry &) {
    NameAndFunction(stack, [](KXScene &s, const std::string &n, const std::string &f) { s.RegisterGroupMemberDestroyed(n, f); });
}

void RegisterShipDestroyed(script::ScriptStack &stack, const script::ApiEntry &) {
    NameAndFunction(stack, [](KXScene &s, const std::string &n, const std::string &f) {
        // The natives for single objects share RegisterObjectEvent and differ only in the event
        // constant; the two group natives have scene methods of their own.
        s.RegisterObjectEvent(n, f, EVENT_SHIP_DESTROYED);
    });
}

void RegisterShipDisabled(script::ScriptStack &stack, const script::ApiEntry &) {
    NameAndFunction(stack, [](KXScene &s, const std::string &n, const std::string &f) {
        s.RegisterObjectEvent(n, f, EVENT_SHIP_DISABLED);
    });
}

void RegisterShipArrived(script::ScriptStack &stack, const script::ApiEntry &) {
    NameAndFunction(stack, [](KXScene &s, const std::string &n, const std::string &f) {
        s.RegisterObjectEvent(n, f, EVENT_SHIP_ARRIVED);
    });
}

void RegisterObjPickedUp(script::ScriptStack &stack, const script::ApiEntry &) {
    NameAndFunction(stack, [](KXScene &s, const std::string &n, const std::string &f) {
        s.RegisterObjectEvent(n, f, EVENT_OBJECT_PICKED_UP);
    });
}

void RegisterGroupMemberPickedUp(script::ScriptStack &stack, const script::ApiEntry &) {
    NameAndFunction(stack, [](KXScene &s, const std::string &n, const std::string &f) { s.RegisterGroupMemberPickedUp(n, f); });
}

void RegisterShipAttacked(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string function = PopString(stack);
    // Takes an object handle where the other ship events take a name. A handle without a live
    // object reaches the scene as null.
    KXObject *ship = PopObject(stack);
    if (KXScene *scene = Scene()) scene->RegisterShipAttacked(ship, function);
}

void RegisterPositionReached(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string function = PopString(stack);
    // Script order is x, y, z, radius, function, so the pops run backwards.
    const double radius = PopSingle(stack);
    const double z = PopSingle(stack);
    const double y = PopSingle(stack);
    const double x = PopSingle(stack);
    const int64_t r = Fixed64Of(radius);
    // The radius is kept in 32 bits while the position has 64. A radius of 32768 scales to 2^31,
    // one above INT32_MAX, so radii from there up are all held at the limit.
    const int32_t radius32 = r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
    if (KXScene *scene = Scene()) scene->RegisterPositionReached({Fixed64Of(x), Fixed64Of(y), Fixed64Of(z)}, radius32, function);
}

void RegisterPlayerUnHide(script::ScriptStack &stack, const script::ApiEntry &) {
    const std::string function = PopString(stack);
    if (KXScene *scene = Scene()) scene->RegisterPlayerUnHide(function);
}

void UnRegisterEvent(script::ScriptStack &stack, const script::ApiEntry &) {
    // Only the function name identifies what to remove; neither the event kind nor the object is
    // passed.
    const std::string function = PopString(stack);
    if (KXScene *scene = Scene()) scene->UnRegisterEvent(function);
}

}  // namespace world::api
