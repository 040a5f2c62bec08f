/*
 * Checks when the scene's event records fire, in what order, and when they are dropped. A small
 * script is loaded before each test; some of its functions register records through native calls,
 * others serve as the callbacks. The tests register records from the script or straight on the
 * scene, then run frames, broadcast a message or call a Fire method, and compare the recorded
 * calls, written as frame number and name, such as "2:cb_next". A callback's result goes to
 * pendingScriptResult, and a later frame hands it to the battle.
 */
#include "game/sceneevents.h"

#include <gtest/gtest.h>

#include "game/scene.h"
#include "scenescript_fixture.h"
#include "script/scriptstack.h"

namespace {

using world::KXObject;
using world::KXScene;
using Strings = std::vector<std::string>;

// Callbacks that register, unregister and return what the cases need.
constexpr const char *SCRIPT = R"(module "test"
native void RegisterTimeEvent(int, string)
native void UnRegisterEvent(string)
native void RegisterShipDestroyed(string, string)
native void RegisterGroupMemberDestroyed(string, string)
native void RegisterShipDisabled(string, string)
native void RegisterShipArrived(string, string)
native void RegisterObjPickedUp(string, string)
native void RegisterGroupMemberPickedUp(string, string)
native void RegisterPositionReached(float, float, float, float, string)
native void RegisterPlayerUnHide(string)
native void RegisterShipAttacked(resource, string)
function void Init()
    push.i 0
    str "cb_never"
    call RegisterTimeEvent
    push.i 1
    str "cb_first"
    call RegisterTimeEvent
    ret
end
function int cb_never()
    push.i 0
    ret
end
function int cb_first()
    push.i 0
    str "cb_same"
    call RegisterTimeEvent
    push.i 1
    str "cb_next"
    call RegisterTimeEvent
    push.i 0
    ret
end
function int cb_same()
    push.i 0
    ret
end
function int cb_next()
    push.i 0
    ret
end
function int cb_self()
    str "cb_self"
    call UnRegisterEvent
    push.i 0
    ret
end
function int cb_other()
    push.i 0
    ret
end
function int cb_two()
    push.i 2
    ret
end
function void cb_void()
    ret
end
function float cb_float()
    push.f -3.9
    ret
end
function string cb_string()
    str "done"
    ret
end
function int cb_obj(resource o, int a)
    push.i 0
    ret
end
function int cb_ship(resource o)
    push.i 0
    ret
end
function int cb_pick(resource o, resource p)
    push.i 0
    ret
end
function int cb_attacked(resource by)
    push.i 7
    ret
end
function int RegisterAll()
    str "Raider"
    str "cb_obj"
    call RegisterShipDestroyed
    str "Alpha"
    str "cb_obj"
    call RegisterGroupMemberDestroyed
    str "Raider"
    str "cb_ship"
    call RegisterShipDisabled
    str "Raider"
    str "cb_ship"
    call RegisterShipDisabled
    str "Raider"
    str "cb_ship"
    call RegisterShipArrived
    str "Box"
    str "cb_pick"
    call RegisterObjPickedUp
    str "Crates"
    str "cb_pick"
    call RegisterGroupMemberPickedUp
    push.i 0
    ret
end
function int AttackedOn(resource ship)
    load ship
    str "cb_attacked"
    call RegisterShipAttacked
    push.i 0
    ret
end
function int NearPoint()
    push.f 10
    push.f 0
    push.f 0
    push.f 0
    str "cb_never"
    call RegisterPositionReached
    push.f 10
    push.f 0
    push.f 0
    push.f 2.5
    str "cb_near"
    call RegisterPositionReached
    push.i 0
    ret
end
function int cb_near()
    push.i 0
    ret
end
)";

class SceneEventsTest : public testsupport::SceneScriptFixture {
protected:
    void SetUp() override { LoadScript(SCRIPT); }
    // The scene owns the object from AddObject on; the returned pointer is for looking at it and
    // passing it to events.
    KXObject *Add(const char *name, const char *group = "") {
        auto *o = new KXObject;
        o->SetName(name);
        o->Group = group;
        o->Shield = o->Hull = o->System = 100;  // alive through the frames
        scene.AddObject(o);
        return o;
    }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) scene.Update(nullptr);
    }
};

TEST_F(SceneEventsTest, TimeEventsFromInitAndFromCallbacks) {
    RunScript("Init");  // frame 0: delay 0 names frame 0, which never comes
    Frames(3);
    // cb_first at frame 1 registers delay 0 (fires in the same walk) and delay 1 (frame 2).
    EXPECT_EQ(CallNames(), (Strings{"1:cb_first", "1:cb_same", "2:cb_next"}));
    // cb_never has missed its frame and simply stays in the array: being overdue neither fires nor
    // removes a record.
    ASSERT_EQ(scene.Events().size(), 1u);
    EXPECT_EQ(scene.Events()[0]->callback, "cb_never");
}

TEST_F(SceneEventsTest, TwoTimeEventsDueInOneFrameBothFireAndGo) {
    // The two records due in frame 2 are neighbours. Removing the first during the walk must not
    // make the walk skip the second.
    scene.RegisterTimeEvent(2, "cb_other");
    scene.RegisterTimeEvent(2, "cb_next");
    scene.RegisterTimeEvent(3, "cb_other");
    Frames(2);
    EXPECT_EQ(CallNames(), (Strings{"2:cb_other", "2:cb_next"}));
    ASSERT_EQ(scene.Events().size(), 1u);
    // For a time event frameOrRadius holds the frame it is due in, the current frame plus the
    // delay: 0 + 3.
    EXPECT_EQ(scene.Events()[0]->frameOrRadius, 3);
}

TEST_F(SceneEventsTest, ACallbackThatUnregistersItselfRemovesOnlyItsOwnRecords) {
    // This callback unregisters its own name while the walk stands on its record. cb_other comes
    // later in the array and still has to fire in the same frame, so the walk must cope with
    // records vanishing under it.
    scene.RegisterTimeEvent(1, "cb_self");
    scene.RegisterTimeEvent(5, "cb_self");  // a later record of the same name goes too
    scene.RegisterTimeEvent(1, "cb_other");
    scene.RegisterTimeEvent(9, "cb_next");
    Frames(1);
    EXPECT_EQ(CallNames(), (Strings{"1:cb_self", "1:cb_other"}));
    ASSERT_EQ(scene.Events().size(), 1u);
    EXPECT_EQ(scene.Events()[0]->callback, "cb_next");
}

TEST_F(SceneEventsTest, UnRegisterEventRemovesEveryRecordOfTheName) {
    scene.RegisterTimeEvent(4, "cb_other");
    scene.RegisterGroupMemberDestroyed("Alpha", "cb_other");
    scene.RegisterTimeEvent(4, "cb_next");
    scene.RegisterObjectEvent("X", "cb_other", world::EVENT_SHIP_ARRIVED);
    // This record is kept outside the array, in a slot of its own that UnRegisterEvent leaves
    // alone.
    scene.RegisterPlayerUnHide("cb_other");
    // The callback name alone decides: a time event, a group record and an arrival record all go
    // together.
    scene.UnRegisterEvent("cb_other");
    ASSERT_EQ(scene.Events().size(), 1u);
    EXPECT_EQ(scene.Events()[0]->callback, "cb_next");
    EXPECT_EQ(scene.PlayerUnHideEvent().type, world::EVENT_PLAYER_UNHIDE);  // not touched
}

TEST_F(SceneEventsTest, ObjectEventsMatchByNameOrGroupWithTheirArguments) {
    KXObject *raider = Add("Raider", "Alpha");
    KXObject *box = Add("Box", "Crates");
    KXObject *other = Add("Other", "Beta");
    RunScript("RegisterAll");

    // Raider matches twice, by its name and by its group Alpha, so cb_obj runs twice for one
    // message. The 33 sent with the message arrives as the second argument.
    scene.Broadcast(raider, world::MSG_DESTROYED, 33, 0, raider);  // type 4 then type 2, array order
    ASSERT_EQ(calls.size(), 2u);
    for (const world::ScriptCallRecord &c : calls) {
        EXPECT_EQ(c.name, "cb_obj");
        ASSERT_EQ(c.arguments.size(), 2u);
        EXPECT_EQ(c.arguments[0].type, script::TYPE_RESOURCE);
        EXPECT_EQ(c.arguments[0].res, raider->ResourceHandle());
        EXPECT_EQ(c.arguments[1].i, 33);
    }
    calls.clear();
    scene.Broadcast(other, world::MSG_DESTROYED, 0, 0, other);
    EXPECT_TRUE(calls.empty());

    scene.FireShipArrivedEvent(raider);
    scene.FireShipArrivedEvent(other);
    ASSERT_EQ(CallNames(), (Strings{"0:cb_ship"}));
    calls.clear();

    // The box is passed for both resource parameters of cb_pick.
    scene.FirePickedUpEvents(box);  // type 7 by name, then type 10 by group
    ASSERT_EQ(CallNames(), (Strings{"0:cb_pick", "0:cb_pick"}));
    EXPECT_EQ(calls[0].arguments[0].res, box->ResourceHandle());
    EXPECT_EQ(calls[0].arguments[1].res, box->ResourceHandle());
}

TEST_F(SceneEventsTest, ShipDisabledRunsEveryRecordOnceAndOnlyOnce) {
    KXObject *raider = Add("Raider");
    KXObject *other = Add("Other");
    RunScript("RegisterAll");  // two disabled records for Raider
    // The first call runs both records and sets disabledEventFired on the ship; the second adds no
    // calls.
    scene.FireShipDisabledEvent(raider);
    scene.FireShipDisabledEvent(raider);
    EXPECT_EQ(CallNames(), (Strings{"0:cb_ship", "0:cb_ship"}));
    EXPECT_EQ(raider->disabledEventFired, 1);
    scene.FireShipDisabledEvent(other);  // no record names it: the flag stays clear
    EXPECT_EQ(other->disabledEventFired, 0);
}

TEST_F(SceneEventsTest, PositionEventsNeedAPlayerInsideTheRadius) {
    KXObject *player = Add("ThePlayer");
    // 10 units along x in 16.16 fixed point, the very point both records name. At distance 0 the
    // radius of 2.5 fires and the radius of 0 does not, so the distance has to be less than the
    // radius, not equal to it.
    player->position = {10 << 16, 0, 0};
    RunScript("NearPoint");  // radius 0 at the player, radius 2.5 around (10, 0, 0)
    scene.player.Reset();
    Frames(1);
    EXPECT_TRUE(calls.empty());  // no player, nothing fires
    scene.player = player;
    // The event fires in frame 2 and not again in frame 3, although the player has not moved.
    Frames(2);
    EXPECT_EQ(CallNames(), (Strings{"2:cb_near"}));
    ASSERT_EQ(scene.Events().size(), 1u);
    // The record left is the one with radius 0; for position events this field holds the radius.
    EXPECT_EQ(scene.Events()[0]->frameOrRadius, 0);
}

TEST_F(SceneEventsTest, UnHideFiresOnceAndAttackedCallbacksLiveOnTheShip) {
    scene.RegisterPlayerUnHide("cb_other");
    // The first call resets the slot to EVENT_NONE, so the second finds nothing to run.
    scene.FirePlayerUnHideEvent();
    scene.FirePlayerUnHideEvent();
    EXPECT_EQ(CallNames(), (Strings{"0:cb_other"}));
    EXPECT_EQ(scene.PlayerUnHideEvent().type, world::EVENT_NONE);
    calls.clear();

    KXObject *ship = Add("Ship");
    KXObject *attacker = Add("Attacker");
    {
        script::ScriptStack stack;
        // The ship goes in as a resource handle, the form in which the script takes objects.
        // AttackedOn then sets the ship's callback through the native call.
        stack.Push(script::ScriptValue::Resource(ship->ResourceHandle()));
        ASSERT_EQ(vm->CallByName("AttackedOn", stack), 1);
    }
    EXPECT_EQ(ship->shipAttackedCallback, "cb_attacked");
    // The callback stays in place and runs for both attacks. Without an attacker the script gets
    // handle 0.
    ship->OnAttackedBy(&scene, attacker);
    ship->OnAttackedBy(&scene, nullptr);
    ASSERT_EQ(CallNames(), (Strings{"0:cb_attacked", "0:cb_attacked"}));
    EXPECT_EQ(calls[0].arguments[0].res, attacker->ResourceHandle());
    EXPECT_EQ(calls[1].arguments[0].res, 0u);
    EXPECT_EQ(scene.pendingScriptResult, 7);
    scene.RegisterShipAttacked(ship, "");
    EXPECT_TRUE(ship->shipAttackedCallback.empty());
    scene.RegisterShipAttacked(nullptr, "cb_attacked");  // nothing
}

TEST_F(SceneEventsTest, CallbackResultsByTypeAndTheStackComesBack) {
    struct Case {
        const char *name;
        int32_t before;
        int32_t after;
        bool ran;
    };
    // An int result is stored, a float is cut toward zero (-3.9 becomes -3) and a string stores 0
    // over the 9. A void or missing function leaves the old value.
    const Case cases[] = {
        {"cb_two", 0, 2, true},     {"cb_void", 5, 5, true},   {"cb_float", 0, -3, true},
        {"cb_string", 9, 0, true},  {"cb_missing", 4, 4, false},
    };
    for (const Case &c : cases) {
        scene.pendingScriptResult = c.before;
        const int ran = scene.CallScriptWith(c.name, {}, &scene.pendingScriptResult);
        EXPECT_EQ(ran != 0, c.ran) << c.name;
        EXPECT_EQ(scene.pendingScriptResult, c.after) << c.name;
        EXPECT_EQ(scene.scriptStack->count, 0) << c.name;
    }
    // With arguments: a missing function leaves no argument behind.
    const script::ScriptValue args[] = {script::ScriptValue::Int(1), script::ScriptValue::Int(2)};
    EXPECT_EQ(scene.CallScriptWith("cb_missing", args, &scene.pendingScriptResult), 0);
    EXPECT_EQ(scene.scriptStack->count, 0);
    // No callback can run without a machine, but the due record is still removed. The battle is
    // null too, so the waiting 3 is not handed over and stays.
    scene.machine = nullptr;  // a mission without a script
    scene.battle = nullptr;
    scene.pendingScriptResult = 3;
    scene.RegisterTimeEvent(1, "cb_two");
    Frames(1);
    EXPECT_EQ(scene.pendingScriptResult, 3);
    EXPECT_TRUE(scene.Events().empty());
}

TEST_F(SceneEventsTest, AResultFromATimeEventEndsTheMissionNextFrameOnce) {
    // A frame looks for a pending result before it walks its time events, so the 2 returned in
    // frame 1 is handed over in frame 2.
    scene.RegisterTimeEvent(1, "cb_two");
    Frames(1);
    EXPECT_EQ(rec.battle.Count("OnMissionOver"), 0);
    EXPECT_EQ(scene.pendingScriptResult, 2);
    Frames(1);
    EXPECT_EQ(rec.battle.calls, (Strings{"OnMissionOver 2"}));
    EXPECT_EQ(scene.pendingScriptResult, 0);  // handed over once; a respawn plays on
    Frames(3);
    EXPECT_EQ(rec.battle.Count("OnMissionOver"), 1);
}

TEST_F(SceneEventsTest, ClearEventsEmptiesTheArray) {
    RunScript("Init");
    RunScript("RegisterAll");
    // Init adds two records and RegisterAll seven, of several kinds; one call drops all nine.
    scene.ClearEvents();
    EXPECT_TRUE(scene.Events().empty());
}

}  // namespace
