// The scene's level events: registration, the firing walks and the callback protocol on the
// scene's own script stack.
#include <algorithm>
#include <cmath>

#include "game/scene.h"
#include "render3d/math/vec64.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

namespace world {

using script::ScriptValue;

namespace {

// Scripts receive an object as a handle resource, not as a pointer, so a script that keeps the
// value holds no raw address.
ScriptValue ObjectValue(const KXObject *object) { return ScriptValue::Resource(HandleOfObject(object)); }

// The callback's result as the pending result takes it.
int32_t ResultOf(const ScriptValue &v) {
    switch (v.type) {
    case script::TYPE_INT:
        return v.i;
    case script::TYPE_FLOAT: {
        // Casting NaN, an infinity or a number outside the int32 range is undefined, so these give
        // 0. The lower limit is one below the minimum because a value between the two, such as
        // -2147483648.5, still truncates to a valid int.
        if (!std::isfinite(v.f) || v.f >= 2147483648.0 || v.f <= -2147483649.0) return 0;
        return static_cast<int32_t>(v.f);
    }
    default:
        return 0;
    }
}

}  // namespace

// --- the callback protocol ---------------------------------------------------------------

int KXScene::CallScript(const char *name) {
    if (!machine || !name) return 0;
    return machine->CallByName(name, *scriptStack);
}

// Arguments and result share the scene's one stack, so the count on entry is the mark for
// everything below. With base 4 and two arguments the count is 6 before the call; if the function
// leaves 5, the value at index 4 is the result, and the stack then drops back to 4.
int KXScene::CallScriptWith(std::string_view name, std::span<const ScriptValue> arguments, int32_t *result) {
    script::ScriptStack &stack = *scriptStack;
    ScriptCallRecord record;
    record.frame = frameCounter;
    record.name = std::string(name);
    record.arguments.assign(arguments.begin(), arguments.end());
    const int32_t base = stack.count;
    int ran = 0;
    // Arguments that would not fit are never pushed: the call is skipped and counts as not run,
    // just as without a machine.
    if (machine && base + static_cast<int32_t>(arguments.size()) <= script::ScriptStack::CAPACITY) {
        for (const ScriptValue &v : arguments) stack.Push(v);
        ran = CallScript(record.name.c_str());
        // A function that leaves nothing above the base gives no result, and *result keeps its
        // value. For the firing functions this means that a pending result from an earlier
        // callback survives.
        if (ran && stack.count > base) {
            const int32_t value = ResultOf(stack.values[stack.count - 1]);
            record.result = value;
            if (result) *result = value;
        }
        stack.DropTo(base);  // frees a string result and, when nothing ran, the arguments
    }
    record.ran = ran != 0;
    // Reported for calls that did not run too, and only after the stack is back at its base.
    if (onScriptCall) onScriptCall(record);
    return ran;
}

// --- registration ------------------------------------------------------------------------

LevelEvent *KXScene::AddEvent(int32_t type, std::string_view subject, std::string_view function) {
    auto event = std::make_unique<LevelEvent>();
    event->type = type;
    event->subject = std::string(subject);
    event->callback = std::string(function);
    // Serials only count up and are not reused, which lets a firing walk tell a new record from
    // one it has already examined.
    event->serial = nextSerial_++;
    events_.push_back(std::move(event));
    // The record lives on the heap, so this pointer stays good when the vector grows, but only
    // until the record is removed.
    return events_.back().get();
}

void KXScene::RegisterTimeEvent(int32_t delay, std::string_view function) {
    // The delay counts from the current frame: 60 registered at frame 100 is due at frame 160.
    AddEvent(EVENT_TIME, {}, function)->frameOrRadius = frameCounter + delay;
}

void KXScene::RegisterGroupMemberDestroyed(std::string_view group, std::string_view function) {
    AddEvent(EVENT_GROUP_MEMBER_DESTROYED, group, function);
}

void KXScene::RegisterObjectEvent(std::string_view name, std::string_view function, int32_t type) {
    // The accepted types all watch a single object by name. The others need a frame, a point or a
    // group, which this call does not carry.
    if (type != EVENT_SHIP_DISABLED && type != EVENT_SHIP_DESTROYED && type != EVENT_SHIP_ARRIVED &&
        type != EVENT_OBJECT_PICKED_UP)
        return;
    AddEvent(type, name, function);
}

void KXScene::RegisterPositionReached(const render3d::Vec64 &point, int32_t radius, std::string_view function) {
    LevelEvent *event = AddEvent(EVENT_POSITION_REACHED, {}, function);
    event->point = point;
    event->frameOrRadius = radius;
}

void KXScene::RegisterPlayerUnHide(std::string_view function) {
    playerUnHide_.Release();
    playerUnHide_.callback = std::string(function);
    // The type arms the record: FirePlayerUnHideEvent tests it and not the callback name.
    playerUnHide_.type = EVENT_PLAYER_UNHIDE;
}

void KXScene::RegisterGroupMemberPickedUp(std::string_view group, std::string_view function) {
    AddEvent(EVENT_GROUP_MEMBER_PICKED_UP, group, function);
}

void KXScene::RegisterShipAttacked(KXObject *ship, std::string_view function) {
    if (!ship) return;
    // Kept on the ship and not among the records, so no firing walk ever sees it.
    ship->shipAttackedCallback = std::string(function);
}

void KXScene::UnRegisterEvent(std::string_view function) {
    // May run inside a callback: a firing walk keeps serials between calls, not pointers or
    // iterators, so erasing here does not upset it.
    std::erase_if(events_, [&](const std::unique_ptr<LevelEvent> &e) { return e->callback == function; });
}

void KXScene::ClearEvents() { events_.clear(); }

void KXScene::RemoveEventBySerial(uint64_t serial) {
    std::erase_if(events_, [&](const std::unique_ptr<LevelEvent> &e) { return e->serial == serial; });
}

// --- firing ------------------------------------------------------------------------------

void KXScene::FireMatching(const std::function<bool(const LevelEvent &)> &matches,
                           std::span<const ScriptValue> arguments, bool removeFired) {
    // Callbacks may register and unregister: each record is found again by its serial, so
    // none is skipped or run twice, and records added meanwhile are examined as well.
    std::vector<uint64_t> examined;
    // Each pass searches again from the front for the first record not yet examined, as the last
    // callback may have changed the list. A callback that registers a time event with delay 0
    // therefore has it fired in this same walk.
    for (;;) {
        LevelEvent *next = nullptr;
        for (const auto &e : events_)
            if (std::find(examined.begin(), examined.end(), e->serial) == examined.end()) {
                next = e.get();
                break;
            }
        if (!next) return;
        // Marked before the test, since a record that does not match would otherwise be found
        // again on every pass.
        examined.push_back(next->serial);
        if (!matches(*next)) continue;
        const uint64_t serial = next->serial;
        const std::string callback = next->callback;  // the record may be gone after the call
        // All callbacks of a walk write to the same pending result, so the last one that returns a
        // value wins.
        CallScriptWith(callback, arguments, &pendingScriptResult);
        // Looked up by serial because the callback may already have unregistered the record; then
        // nothing is erased.
        if (removeFired) RemoveEventBySerial(serial);
    }
}

void KXScene::FireDestroyedEvents(KXObject *object, int32_t a) {
    if (!object) return;
    // Copies, because a callback may rename or delete the object while later records still have to
    // be compared.
    const std::string name = object->Name, group = object->Group;
    const ScriptValue args[] = {ObjectValue(object), ScriptValue::Int(a)};
    FireMatching(
        [&](const LevelEvent &e) {
            // One object can match both ways. The callbacks then run in registration order, not
            // group before name.
            return (e.type == EVENT_GROUP_MEMBER_DESTROYED && e.subject == group) ||
                   (e.type == EVENT_SHIP_DESTROYED && e.subject == name);
        },
        args, false);
}

void KXScene::FirePickedUpEvents(KXObject *pickup) {
    if (!pickup) return;
    const std::string name = pickup->Name, group = pickup->Group;
    const ScriptValue args[] = {ObjectValue(pickup), ObjectValue(pickup)};
    FireMatching(
        [&](const LevelEvent &e) {
            return (e.type == EVENT_OBJECT_PICKED_UP && e.subject == name) ||
                   (e.type == EVENT_GROUP_MEMBER_PICKED_UP && e.subject == group);
        },
        args, false);
}

void KXScene::FireShipDisabledEvent(KXObject *ship) {
    if (!ship || ship->disabledEventFired) return;
    const std::string name = ship->Name;
    // A callback may delete the ship during the walk, so the flag is set through a handle and not
    // through the pointer.
    ObjectHandle<KXObject> handle(ship);
    const ScriptValue args[] = {ObjectValue(ship)};
    FireMatching(
        [&](const LevelEvent &e) {
            if (e.type != EVENT_SHIP_DISABLED || e.subject != name) return false;
            // Set only when a record matches, so a ship nobody watched yet can still fire later.
            // It is set before the callback runs, so a nested call for the same ship returns at
            // once, while further matching records of this walk still run.
            if (KXObject *s = handle.Get()) s->disabledEventFired = 1;
            return true;
        },
        args, false);
}

void KXScene::FireShipArrivedEvent(KXObject *ship) {
    if (!ship) return;
    const std::string name = ship->Name;
    const ScriptValue args[] = {ObjectValue(ship)};
    // No flag is kept here: every call fires the matching records again.
    FireMatching([&](const LevelEvent &e) { return e.type == EVENT_SHIP_ARRIVED && e.subject == name; }, args,
                 false);
}

void KXScene::FirePlayerUnHideEvent() {
    if (playerUnHide_.type != EVENT_PLAYER_UNHIDE) return;
    const std::string callback = playerUnHide_.callback;
    // Emptied before the call, so a callback that registers a new unhide function keeps that
    // registration.
    playerUnHide_.type = EVENT_NONE;
    CallScriptWith(callback, {}, &pendingScriptResult);
}

void KXScene::FireShipAttacked(KXObject *ship, KXObject *attacker, const std::string &callback) {
    if (!ship || callback.empty()) return;
    const std::string name = callback;  // the callback may replace the ship's name
    const ScriptValue args[] = {ObjectValue(attacker)};
    CallScriptWith(name, args, &pendingScriptResult);
}

void KXScene::FireTimeAndPositionEvents() {
    // Read once, so all records of the walk are compared with the same frame.
    const int64_t frame = frameCounter;
    FireMatching(
        [&](const LevelEvent &e) {
            if (e.type == EVENT_TIME) return e.frameOrRadius == frame;
            if (e.type != EVENT_POSITION_REACHED) return false;
            // Fetched anew for each record, as an earlier callback may have removed the player.
            KXObject *p = player.Get();
            // The player must be strictly inside the radius, so a radius of 0 is never reached.
            return p && render3d::LengthVec64(render3d::SubVec64(e.point, p->position)) < e.frameOrRadius;
        },
        {}, true);
}

}  // namespace world
