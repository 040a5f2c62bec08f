/*
 * Drives a KXScene through direct calls and single frames, then checks its lists, handles and
 * recorded host calls. Many checks hang on order: objects and items append strings to a vector as
 * they run, so its content shows who was walked, in what turn, and what was deleted when. Hooks
 * stored in the objects change the scene from inside its own walks. The first tests use a bare
 * recording scene; the later ones add a script machine, so that frames can also run callbacks. An
 * added object belongs to the scene until a test takes it out again.
 */
#include "game/scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/mission.h"
#include "objects/spacedust.h"
#include "platform/programfolder.h"
#include "render3d/backdrop/y3dbackground.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "scenescript_fixture.h"
#include "support/recordinghosts.h"
#include "support/recordingobject.h"

namespace {

using world::KXObject;
using world::KXScene;

// An object that runs a step of the test in its update.
class ScriptedObject : public KXObject {
public:
    // Without a hook Update returns 1, which keeps the object; a hook's 0 asks for deletion. The
    // name is logged before the hook runs, so an object that changes the scene still shows up
    // ahead of the effects of its change.
    std::function<int(KXScene *)> onUpdate;
    std::vector<std::string> *log = nullptr;
    int Update(KXScene *scene, render3d::Y3DCamera *) override {
        if (log) log->push_back(Name);
        return onUpdate ? onUpdate(scene) : 1;
    }
    int OnEvent(KXScene *, const world::ObjectEvent &e) override {
        if (log) log->push_back(Name + " got " + std::to_string(e.message));
        return 1;
    }
};

// Hands back a raw pointer: once added, the object is the scene's to delete. It keeps the address
// of log, so that vector has to live for as long as the object can be updated or sent events.
ScriptedObject *Make(const char *name, std::vector<std::string> &log) {
    auto *o = new ScriptedObject;
    o->SetName(name);
    o->log = &log;
    return o;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { render3d::InitMathTables(); }
    // log is declared after rec and so is destroyed before the scene: an object still in the scene
    // at that point must not write to log from a destructor.
    testsupport::RecordingScene rec;
    KXScene &scene = rec.scene;
    std::vector<std::string> log;
};

TEST_F(SceneTest, ObjectListIsNewestFirstAndFindsByNameAndGroup) {
    auto *a = Make("A", log);
    auto *b = Make("B", log);
    b->Group = "Blue";
    scene.AddObject(a);
    scene.AddObject(b);
    scene.AddObject(b);  // once only
    EXPECT_EQ(scene.Objects(), (std::vector<KXObject *>{b, a}));
    EXPECT_EQ(scene.FindObjectByName("A"), a);
    // Name lookup is case-sensitive.
    EXPECT_EQ(scene.FindObjectByName("a"), nullptr);
    EXPECT_EQ(scene.FindObjectByGroup("Blue"), b);
    scene.RemoveObject(b);
    EXPECT_FALSE(scene.Contains(b));
    EXPECT_EQ(scene.Objects(), (std::vector<KXObject *>{a}));
    delete b;  // removed: the caller owns it again
    // A frame can run without a camera here. It raises frameCounter from 0 to 1 and reaches just
    // A, as B has left the list.
    scene.Update(nullptr);
    EXPECT_EQ(scene.frameCounter, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
}

TEST_F(SceneTest, ObjectsDeletedDuringTheWalkAreSweptAfterIt) {
    auto *a = Make("A", log);
    auto *b = Make("B", log);
    auto *c = Make("C", log);
    scene.AddObject(a);
    scene.AddObject(b);
    scene.AddObject(c);  // walk order C, B, A
    world::ObjectHandle<KXObject> ha(a), hb(b);
    // C deletes B (not yet updated) and A; neither is updated this frame, and both handles
    // are null at once while the memory stays valid until the walk ends.
    c->onUpdate = [&](KXScene *s) {
        s->DeleteObject(b);
        s->DeleteObject(a);
        EXPECT_EQ(hb.Get(), nullptr);
        EXPECT_EQ(ha.Get(), nullptr);
        return 1;
    };
    scene.Update(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"C"}));
    EXPECT_EQ(scene.Objects(), (std::vector<KXObject *>{c}));
    // The handle still gives its old number after Get() turns null; looking that number up shows
    // whether the resource itself is gone.
    EXPECT_EQ(script::ScriptResource::FromHandle(hb.Handle()), nullptr);  // really deleted
}

TEST_F(SceneTest, AnObjectThatReturnsZeroIsDeleted) {
    auto *a = Make("A", log);
    // The object takes itself off the list and then returns 0. Deletion must follow from the
    // result alone, because the list no longer holds the object when its update comes back.
    a->onUpdate = [a](KXScene *s) {
        s->RemoveObject(a);
        return 0;
    };
    // Read while a is alive: after the frame the pointer dangles, and the number is all that is
    // left to look up.
    const uint32_t handle = a->ResourceHandle();
    scene.AddObject(a);
    scene.Update(nullptr);
    EXPECT_TRUE(scene.Objects().empty());
    EXPECT_EQ(script::ScriptResource::FromHandle(handle), nullptr);
}

TEST_F(SceneTest, BroadcastSkipsTheSender) {
    auto *a = Make("A", log);
    auto *b = Make("B", log);
    scene.AddObject(a);
    scene.AddObject(b);
    // Both objects are listed, yet B alone logs the message. The 2 in its line is the value of
    // MSG_DESTROYED.
    scene.Broadcast(a, world::MSG_DESTROYED, 0, 0, a);
    EXPECT_EQ(log, (std::vector<std::string>{"B got 2"}));
}

TEST_F(SceneTest, EffectsRemovedDuringTheirWalkAreDeletedAfterIt) {
    struct Effect : render3d::Y3DObject {
        int *alive;
        int keep = 1;
        explicit Effect(int *counter) : alive(counter) { ++*alive; }
        ~Effect() override { --*alive; }
        int Update(render3d::Y3DScene *s, render3d::Y3DCamera *) override {
            // Unlinks itself in the middle of the effect walk and then returns 0, so the scene
            // meets an effect that is off the list but still has to be deleted, once.
            if (!keep) static_cast<KXScene *>(s)->RemoveEffect(this);
            return keep;
        }
    };
    int alive = 0;
    auto *e1 = new Effect(&alive);
    auto *e2 = new Effect(&alive);
    scene.AddEffect(e1);
    scene.AddEffect(e2);
    e1->keep = 0;
    scene.Update(nullptr);
    // The count of live effects falls from 2 to 1 within the frame. DeleteEffect below takes it to
    // 0 at once, with no frame in between.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(scene.Effects(), (std::vector<render3d::Y3DObject *>{e2}));
    scene.DeleteEffect(e2);
    EXPECT_EQ(alive, 0);
}

TEST_F(SceneTest, Sound3DLevelsFollowTheDistanceToThePlayer) {
    auto *player = Make("ThePlayer", log);
    auto *near = Make("Near", log);
    auto *far = Make("Far", log);
    near->position = {6 << 16, 0, 0};    // a = 16384 at a distance of 6
    far->position = {10000LL << 16, 0, 0};
    scene.AddObject(player);
    scene.AddObject(near);
    scene.AddObject(far);
    scene.player = player;
    // A sound that plays returns its channel, 1 and then 2 here. The far one returns -1 without a
    // host call, which is why c.wav is missing from the record below.
    EXPECT_EQ(scene.PlaySound3D(player, "a.wav", 128, -1), 1);
    EXPECT_EQ(scene.PlaySound3D(near, "b.wav", 64, -1), 2);
    EXPECT_EQ(scene.PlaySound3D(far, "c.wav", 128, -1), -1);  // too faint
    // The level 100 reaches the host as 50, while PlaySound3D passed 64 on unchanged at the same
    // distance: the two calls scale differently. Channel -1, the result of a sound that did not
    // play, sends nothing.
    scene.SetSoundVolume3D(near, 2, 100);
    scene.SetSoundVolume3D(near, -1, 100);
    EXPECT_EQ(rec.sound.calls, (std::vector<std::string>{"PlaySfxEx a.wav 128 -1 0", "PlaySfxEx b.wav 64 -1 0",
                                                         "SetChannelVolume 2 50"}));
}


// A Y3DObject that logs its updates (effects and world items).
struct LoggingItem : render3d::Y3DObject {
    std::string name;
    std::vector<std::string> *log;
    std::function<void()> onUpdate;
    // Logs updates but not deletion, so an instance may still be in the scene when its log goes.
    LoggingItem(std::string n, std::vector<std::string> &l) : name(std::move(n)), log(&l) {}
    int Update(render3d::Y3DScene *, render3d::Y3DCamera *) override {
        log->push_back(name);
        if (onUpdate) onUpdate();
        return 1;
    }
};

// A player ship as the scene sees one.
class TestPlayer : public KXObject, public world::PlayerShip {
public:
    KXObject *target = nullptr;
    int drops = 0;
    KXObject *CurrentTarget() const override { return target; }
    // Adds 10 for a drop with wait and 1 for one without, so a single number tells them apart: 11
    // means one of each.
    void DropTarget(bool withWait) override {
        drops += withWait ? 10 : 1;
        target = nullptr;
    }
};

// Starts the record full, with ammunition and maxAmmunition the same. The caller either moves it
// into a bay or releases it into a mission's weapon list.
std::unique_ptr<world::WeaponRecord> Missile(const char *name, const char *launch, int ammo) {
    auto r = std::make_unique<world::WeaponRecord>();
    r->kind = world::WEAPON_MISSILE;
    r->name = name;
    r->launchTemplate = launch;
    r->ammunition = r->maxAmmunition = ammo;
    return r;
}

class SceneFrameTest : public testsupport::SceneScriptFixture {
protected:
    std::vector<std::string> log;
    // Members of this class are destroyed before those of the base fixture, which holds the scene.
    // A test that gives the scene this camera has to take it back before it ends.
    std::unique_ptr<render3d::Y3DCamera> camera;
};

TEST_F(SceneFrameTest, TheStepsOfAFrameRunInOrder) {
    LoadScript("module \"test\"\nfunction int cb_time()\n    push.i 0\n    ret\nend\n");
    std::vector<std::string> steps;
    auto *a = Make("A", steps);
    a->onUpdate = [&](KXScene *s) {
        // Queued in the first step of the frame. The effect step still sees an empty ticker line
        // and the time event sees "hello", so the ticker moves on between those two.
        s->QueueTickerText("hello");
        EXPECT_TRUE(s->LaserTargets().empty());  // only while the world items update
        return 1;
    };
    scene.AddObject(a);
    auto *shot = new LoggingItem("shot", steps);
    size_t targetsSeen = 0;
    // Counted inside the shot's update because the table is filled for that step: empty during A's
    // update, one entry here, and empty again after the frame.
    shot->onUpdate = [&] { targetsSeen = scene.LaserTargets().size(); };
    // The qualified call puts the item on the base scene's world-item list; KXScene's own
    // AddObject fills the list that Objects() returns.
    scene.Y3DScene::AddObject(shot);
    auto *effect = new LoggingItem("effect", steps);
    effect->onUpdate = [&] { EXPECT_TRUE(scene.tickerLine.empty()); };
    scene.AddEffect(effect);
    scene.RegisterTimeEvent(1, "cb_time");
    scene.onScriptCall = [&](const world::ScriptCallRecord &r) {
        steps.push_back(r.name + " ticker=" + scene.tickerLine);
    };
    scene.Update(nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{"A", "shot", "effect", "cb_time ticker=hello"}));
    EXPECT_EQ(targetsSeen, 1u);
    EXPECT_TRUE(scene.LaserTargets().empty());
}

TEST_F(SceneFrameTest, AResultFromAnUpdateEndsTheMissionBeforeTheTimeEvents) {
    LoadScript("module \"test\"\nfunction int cb_end()\n    push.i 3\n    ret\nend\n"
               "function int cb_time()\n    push.i 0\n    ret\nend\n");
    auto *a = Make("A", log);
    a->onUpdate = [](KXScene *s) {
        // The callback's 3 is written into pendingScriptResult during the object step. The frame
        // reports the mission as over before it gets to the time events, so the event due in this
        // same frame is still registered afterwards.
        s->CallScriptWith("cb_end", {}, &s->pendingScriptResult);
        return 1;
    };
    scene.AddObject(a);
    scene.RegisterTimeEvent(1, "cb_time");
    scene.Update(nullptr);
    EXPECT_EQ(rec.battle.calls, (std::vector<std::string>{"OnMissionOver 3"}));
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"1:cb_end"}));  // cb_time did not run
    EXPECT_EQ(scene.Events().size(), 1u);
}

TEST_F(SceneFrameTest, WorldItemsThatFinishAreDeletedAfterTheirWalk) {
    camera = std::make_unique<render3d::Y3DCamera>(0, 640, 0, 480, 0, 0, 0);
    scene.SetCamera(camera.get());
    std::vector<std::string> items;
    auto *first = new testsupport::RecordingObject("first", items);
    auto *second = new testsupport::RecordingObject("second", items);
    scene.Y3DScene::AddObject(first);
    scene.Y3DScene::AddObject(second);  // walked first
    // Makes the item finish in its first update. It is walked before the other one, yet its
    // deletion is logged after the other's update.
    second->dies = true;
    scene.Update(nullptr);
    EXPECT_EQ(items, (std::vector<std::string>{"init first", "init second", "update second", "update first",
                                               "delete second"}));
    EXPECT_EQ(scene.Head(), first);
    scene.Y3DScene::RemoveObject(first);  // the log goes before the scene
    delete first;
    scene.SetCamera(nullptr);
}

// What the world-item walk does with items whose updates change the list: an item removed
// and deleted by an earlier one is not updated (nor touched), an item that unlinks itself
// and finishes is deleted once, one that finishes while listed is unlinked by the walk, and
// an item added during the walk waits for the next frame.
// A world item that logs its updates and its deletion; onUpdate gives its update's result.
struct Item : render3d::Y3DObject {
    std::string name;
    std::vector<std::string> *log;
    std::function<int(render3d::Y3DScene &)> onUpdate;
    Item(std::string n, std::vector<std::string> &l) : name(std::move(n)), log(&l) {}
    // Writes to the vector from the destructor, so an Item must not outlive the vector it was
    // given. The tests below use local vectors and therefore empty the scene before those go.
    ~Item() override { log->push_back("delete " + name); }
    int Update(render3d::Y3DScene *s, render3d::Y3DCamera *) override {
        log->push_back("update " + name);
        return onUpdate ? onUpdate(*s) : 1;
    }
};

// A laser shot's hit can run a script callback that clears the scene: the shot whose update
// is running, and every other world item, are deleted once, after the walk.
TEST_F(SceneFrameTest, AnItemThatClearsTheSceneFromItsUpdateIsDeletedAfterTheWalk) {
    // Result 0 says the item is finished, 1 that it wants to stay. Once the scene has been cleared
    // both must come to the same end.
    for (int result : {0, 1}) {
        std::vector<std::string> items;
        bool cleared = false;
        auto *a = new Item("a", items);
        auto *b = new Item("b", items);
        auto *c = new Item("c", items);
        for (Item *i : {a, b, c}) scene.Y3DScene::AddObject(i);  // c is walked first
        b->onUpdate = [&, result](render3d::Y3DScene &s) {
            // Empties the list at once but leaves the items allocated, since b's own update is
            // still running and goes on to use b.
            static_cast<KXScene &>(s).DeleteAllObject();
            s.RemoveObject(b);  // what a finished shot does, once more
            cleared = s.Head() == nullptr;
            return result;
        };
        scene.Update(nullptr);
        EXPECT_TRUE(cleared) << result;
        EXPECT_EQ(scene.Head(), nullptr);
        // The first two entries are the updates of c and b; a is cleared before its turn and has
        // none. The rest are deletions, sorted because their order is not part of the check.
        std::vector<std::string> deletes(items.begin() + 2, items.end());
        std::sort(deletes.begin(), deletes.end());
        EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 2),
                  (std::vector<std::string>{"update c", "update b"})) << result;
        EXPECT_EQ(deletes, (std::vector<std::string>{"delete a", "delete b", "delete c"})) << result;
    }
}

TEST_F(SceneFrameTest, WorldItemsChangedDuringTheWalk) {
    std::vector<std::string> items;
    // New items go to the head, so the walk runs in the reverse order of these calls: e, d, c, b,
    // a.
    auto add = [&](const char *name) {
        auto *item = new Item(name, items);
        scene.Y3DScene::AddObject(item);
        return item;
    };
    Item *a = add("a");
    Item *b = add("b");
    Item *c = add("c");
    Item *d = add("d");
    Item *e = add("e");  // the head: walked first
    // Unlinks and frees c before its turn, so the walk must not come to c by way of a pointer
    // noted before this update.
    e->onUpdate = [&](render3d::Y3DScene &s) {
        s.RemoveObject(c);
        delete c;
        return 1;
    };
    d->onUpdate = [&](render3d::Y3DScene &s) {
        s.RemoveObject(d);
        return 0;
    };
    b->onUpdate = [](render3d::Y3DScene &) { return 0; };
    Item *added = nullptr;
    // The last item of the walk inserts a new one at the head, behind the position the walk has
    // reached.
    a->onUpdate = [&](render3d::Y3DScene &) {
        added = add("n");
        return 1;
    };
    scene.Update(nullptr);
    // c is deleted by hand in the middle of the walk; d and b go in the sweep after it, in the
    // order in which they finished.
    EXPECT_EQ(items, (std::vector<std::string>{"update e", "delete c", "update d", "update b", "update a",
                                               "delete d", "delete b"}));
    std::vector<render3d::Y3DObject *> listed;
    for (render3d::Y3DObject *o = scene.Head(); o; o = o->next) listed.push_back(o);
    EXPECT_EQ(listed, (std::vector<render3d::Y3DObject *>{added, e, a}));
    EXPECT_EQ(e->prev, added);
    EXPECT_EQ(a->prev, e);

    items.clear();
    // The hooks must go before a second frame: a's would add another item, and e's would delete c
    // again.
    a->onUpdate = nullptr;
    e->onUpdate = nullptr;
    scene.Update(nullptr);
    EXPECT_EQ(items, (std::vector<std::string>{"update n", "update e", "update a"}));
    while (render3d::Y3DObject *o = scene.Head()) {  // the log goes before the scene
        scene.Y3DScene::RemoveObject(o);
        delete o;
    }
}

TEST_F(SceneFrameTest, LaserTargetsSortedByZKeepingListOrder) {
    struct T {
        const char *name;
        int z;
        int hittable;
        int collide;
    };
    // d is not hittable and e does not collide, so neither may enter the table. a, c and f share z
    // 5 to test ties.
    const T objects[] = {{"a", 5, 1, 1}, {"b", -2, 1, 1}, {"c", 5, 1, 1}, {"d", 1, 0, 1}, {"e", 0, 1, 0}, {"f", 5, 1, 1}};
    for (const T &t : objects) {
        auto *o = Make(t.name, log);
        // Half a unit is added to z so that the conversion to whole units shows. For b, -2 + 0.5
        // is -1.5 and the table says -2: it rounds down, not toward zero. In the same way 5.5
        // becomes 5.
        o->position = {7LL << 16, 0, (static_cast<int64_t>(t.z) << 16) + 0x8000};
        o->laserHittable = t.hittable;
        o->IsCollide = t.collide;
        scene.AddObject(o);  // list order f, e, d, c, b, a
    }
    std::string seen;
    auto *shot = new LoggingItem("shot", log);
    shot->onUpdate = [&] {
        for (const world::LaserTargetEntry &e : scene.LaserTargets())
            seen += e.object->Name + std::to_string(e.z) + "," + std::to_string(e.x) + " ";
    };
    scene.Y3DScene::AddObject(shot);
    scene.Update(nullptr);
    // Lowest z first; the ties keep the list's newest-first order: f, c, a.
    EXPECT_EQ(seen, "b-2,7 f5,7 c5,7 a5,7 ");
}

TEST_F(SceneFrameTest, TickerLinesTakeTurnsForTheirDurations) {
    scene.QueueTickerText("a\n\nb");
    EXPECT_EQ(scene.tickerQueue, (std::vector<std::string>{"a", "", "b"}));
    // The cut leaves 255 x's and takes away the line break along with "lost", so a single line
    // joins the three already queued.
    scene.QueueTickerText(std::string(300, 'x') + "\nlost");  // cut at 255 before the split
    EXPECT_EQ(scene.tickerQueue.size(), 4u);
    EXPECT_EQ(scene.tickerQueue.back().size(), 255u);
    // The countdowns fit 70 plus 2 for each character: 72 for one character, 70 for the empty
    // line.
    const struct {
        const char *line;
        int countdown;
    } expected[] = {{"a", 72}, {"", 70}, {"b", 72}};
    for (const auto &e : expected) {
        // Set to 0 by hand, which makes the next line due without running the countdown through
        // its frames.
        scene.tickerCountdown = 0;
        scene.UpdateTicker();
        EXPECT_EQ(scene.tickerLine, e.line);
        EXPECT_EQ(scene.tickerCountdown, e.countdown);
        scene.UpdateTicker();  // the countdown runs: nothing new
        EXPECT_EQ(scene.tickerLine, e.line);
    }
    // One sound for each of the three lines shown, the empty one included; the long line is still
    // in the queue.
    EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/message2.wav 128"), 3);
}

TEST_F(SceneFrameTest, RadioMessagesSubstituteThePilotAndPlayTheirSound) {
    auto *player = Make("ThePlayer", log);
    scene.AddObject(player);
    scene.player = player;
    scene.ShowRadioMessage(4, "Well done, @! @?", "intro1");
    EXPECT_EQ(scene.radioText, "Well done, Maverick! Maverick?");
    EXPECT_EQ(scene.radioKind, 4);
    // 16 is the length with the two @ signs still in it, which gives 148. The substituted text has
    // 30 characters and would give 190.
    EXPECT_EQ(scene.radioCountdown, 16 * 3 + 100);  // the text as given
    EXPECT_EQ(rec.sound.calls, (std::vector<std::string>{"PlaySfxEx sounds/speech/intro1.wav 255 -1 0"}));
    EXPECT_EQ(rec.battle.calls, (std::vector<std::string>{"DismissPackageCaption"}));
    rec.sound.Clear();
    scene.ShowRadioMessage(1, "beep", "");
    ASSERT_EQ(rec.sound.calls.size(), 1u);
    {
        // One of the seven radio beeps, "messagea" to "messageg".
        const std::string &call = rec.sound.calls[0];
        bool beep = false;
        // The choice of beep is not fixed, so the call is compared with each candidate in turn.
        for (char c = 'a'; c <= 'g'; ++c)
            beep = beep || call == std::string("PlaySfx sounds/radio/message") + c + ".wav 256";
        EXPECT_TRUE(beep) << call;
    }
    rec.sound.Clear();
    scene.ShowRadioMessage(1, "out", "../../etc/passwd");  // leaves the data set: no sound
    EXPECT_TRUE(rec.sound.calls.empty());
    EXPECT_EQ(scene.radioText, "out");
    scene.jumpState = 1;  // the tunnel: nothing
    scene.ShowRadioMessage(2, "lost", "");
    EXPECT_EQ(scene.radioText, "out");
}

TEST_F(SceneFrameTest, SoundLevelsAtDistancesZeroSixAndSixHundred) {
    auto *player = Make("ThePlayer", log);
    scene.AddObject(player);
    scene.player = player;
    // At distance 0 a volume of 300 is capped at 255 and 200 passes as it is; at 6 units 128 is
    // still unchanged; at 600 even 256 is too faint, which the null call marks.
    struct Case {
        int64_t distance;
        int volume;
        const char *call;
    } cases[] = {{0, 300, "PlaySfxEx s.wav 255 -1 0"}, {0, 200, "PlaySfxEx s.wav 200 -1 0"}, {6, 128, "PlaySfxEx s.wav 128 -1 0"}, {600, 256, nullptr}};
    for (const Case &c : cases) {
        auto *source = Make("S", log);
        source->position = {c.distance << 16, 0, 0};
        scene.AddObject(source);
        rec.sound.Clear();
        const int channel = scene.PlaySound3D(source, "s.wav", c.volume, -1);
        if (c.call) {
            EXPECT_GT(channel, 0);
            EXPECT_EQ(rec.sound.calls, (std::vector<std::string>{c.call}));
        } else {
            EXPECT_EQ(channel, -1);
            EXPECT_TRUE(rec.sound.calls.empty());
        }
    }
}

TEST_F(SceneFrameTest, FindGroupTargetPicksNearOnesAtRandomElseTheNearest) {
    auto *seeker = Make("Seeker", log);
    scene.AddObject(seeker);
    auto add = [&](const char *name, int64_t x, const char *group) {
        auto *o = Make(name, log);
        o->position = {x << 16, 0, 0};
        o->Group = group;
        scene.AddObject(o);
        return o;
    };
    // No Red lies within the near distance of 100 yet, so the search falls back to the nearest.
    // blue is closer than all of them but belongs to another group.
    add("far1", 300, "Red");
    KXObject *far2 = add("far2", 200, "Red");
    add("far3", 200, "Red");  // a tie: the first in list order (far3 is newer: it comes first)
    add("blue", 1, "Blue");
    int64_t distance = 0;
    KXObject *found = scene.FindGroupTarget(seeker, "Red", &distance, 100LL << 16);
    EXPECT_EQ(found->Name, "far3");
    EXPECT_EQ(distance, 200LL << 16);
    far2->exploding = 1;
    EXPECT_EQ(scene.FindGroupTarget(seeker, "", &distance, 100LL << 16), nullptr);
    // distance is written even when nothing is found: 1 << 60 replaces the 200 units left by the
    // search before.
    EXPECT_EQ(distance, int64_t{1} << 60);

    std::map<std::string, int> picks;
    add("n1", 10, "Red");
    add("n2", -50, "Red");
    add("n3", 100, "Red");  // exactly at the near distance counts as near
    // Three near candidates share 300 picks, about 100 each. The limit of 60 is nearly five
    // standard deviations below that, so an even choice will hardly ever miss it. A far object
    // among the picks would show up as a fourth name.
    for (int k = 0; k < 300; ++k) ++picks[scene.FindGroupTarget(seeker, "Red", &distance, 100LL << 16)->Name];
    EXPECT_EQ(picks.size(), 3u);
    for (const auto &[name, n] : picks) EXPECT_GT(n, 60) << name;
    // A near pick does not report its distance: the output holds 1 << 60, so a caller cannot read
    // it as the range to the object found.
    EXPECT_EQ(distance, int64_t{1} << 60);
}

TEST_F(SceneFrameTest, AddWeaponLoadsTheMissionsWeaponAndFreesTheOldRecord) {
    LoadScript("module \"test\"\n");
    world::Mission mission;
    vm->SetHost(&mission, &scene);
    // release() passes the raw record to the list. Positions follow the order of adding: Viper 0,
    // Hornet 1, SMARTBOMB 2.
    mission.Weapons().Add(Missile("Viper", "Missile", 8).release());
    mission.Weapons().Add(Missile("Hornet", "Torpedo", 12).release());
    mission.Weapons().Add(Missile("SMARTBOMB", "SMARTBOMB", 2).release());
    auto *player = new TestPlayer;
    player->SetName("ThePlayer");
    scene.AddObject(player);
    scene.player = player;
    player->bays[1] = Missile("Viper", "Missile", 3);
    player->bays[2] = Missile("Hornet", "Torpedo", 4);

    // 3 + 5 gives 8, past the maximum of 3 the record was made with. Bay 2 is left alone although
    // the call names it.
    scene.AddWeapon(2, "Missile", 5);  // bay 1 has that launch template: only ammunition
    EXPECT_EQ(player->bays[1]->ammunition, 8);
    EXPECT_EQ(player->bays[2]->ammunition, 4);
    EXPECT_EQ(player->weaponDisplayRefresh, 0);

    // "Viper" is a record name and matches no bay's launch template, so the mission's list is used
    // and the Hornet in bay 2 is replaced. This sets the display refresh, which adding ammunition
    // did not.
    scene.AddWeapon(2, "Viper", 6);  // bay 2 gets a copy of the list's Viper, now 6 of 6
    ASSERT_TRUE(player->bays[2]);
    EXPECT_EQ(player->bays[2]->name, "Viper");
    EXPECT_EQ(player->bays[2]->ammunition, 6);
    EXPECT_EQ(player->bays[2]->maxAmmunition, 6);
    EXPECT_EQ(mission.DefaultUnits()[1], 0);
    EXPECT_EQ(player->weaponDisplayRefresh, 1);

    // 2 + 3 gives 5 in the list's own record, and bay 3 then holds 5 as well. For the Viper the
    // amount was the new count instead.
    scene.AddWeapon(3, "SMARTBOMB", 3);  // the list's bomb grows by the amount
    EXPECT_EQ(mission.Weapons()[2]->ammunition, 5);
    EXPECT_EQ(mission.Weapons()[2]->maxAmmunition, 5);
    ASSERT_TRUE(player->bays[3]);
    EXPECT_EQ(player->bays[3]->name, "SMARTBOMB");
    EXPECT_EQ(player->bays[3]->ammunition, 5);

    scene.AddWeapon(2, "Nothing", 1);  // not in the list
    scene.AddWeapon(4, "Viper", 1);    // no such bay
    EXPECT_EQ(player->bays[2]->ammunition, 6);
}

TEST_F(SceneFrameTest, ScriptServices) {
    auto *player = new TestPlayer;
    player->SetName("ThePlayer");
    scene.AddObject(player);
    scene.player = player;
    player->bays[1] = Missile("Viper", "Missile", 3);

    scene.SetWeaponBay(1, 0);
    EXPECT_EQ(player->bays[1]->ready, 0);
    scene.SetWeaponBay(3, 0);  // an empty bay: only the refresh
    // With the two calls above this makes three refreshes: the display is refreshed even when
    // there is no record to change.
    scene.SetWeaponBay(7, 0);
    EXPECT_EQ(rec.battle.Count("RefreshWeaponDisplay"), 3);

    scene.AddScore(150);
    scene.AddLife(2);
    EXPECT_EQ(rec.pilot.calls, (std::vector<std::string>{"AddScore 150", "AddLives 2"}));
    EXPECT_EQ(rec.battle.calls.back(), "SetLifeFrame 5");

    auto *red1 = Make("r1", log);
    red1->Group = "Red";
    auto *red2 = Make("r2", log);
    red2->Group = "Red";
    scene.AddObject(red1);
    scene.AddObject(red2);
    player->target = red2;
    // With false the members are just marked, by a hull of -1 and PlayerKillMe, and stay listed.
    scene.DestroyAllGroupMember("Red", false);
    EXPECT_EQ(red1->Hull, -1);
    EXPECT_EQ(red1->PlayerKillMe, 1);
    EXPECT_EQ(scene.Objects().size(), 3u);  // they die in their own update
    // A positive hull again, to show that true removes members at once whatever their hull.
    red1->Hull = 5;
    scene.DestroyAllGroupMember("Red", true);
    EXPECT_EQ(scene.Objects(), (std::vector<KXObject *>{player}));
    EXPECT_EQ(player->target, nullptr);
    // Counted over both calls: two sounds for two members, not four.
    EXPECT_EQ(rec.sound.Count("PlaySfxEx sounds/ingame/fighter_exp.wav"), 2);

    scene.AddObject(Make("x", log));
    scene.Y3DScene::AddObject(new LoggingItem("shot", log));
    scene.AddEffect(new LoggingItem("fx", log));
    // Clears objects, world items and effects in one call; the player alone is left.
    scene.DeleteAllObject();
    EXPECT_EQ(scene.Objects(), (std::vector<KXObject *>{player}));
    EXPECT_EQ(scene.Head(), nullptr);
    EXPECT_TRUE(scene.Effects().empty());
    EXPECT_EQ(player->drops, 11);
}

TEST_F(SceneFrameTest, SceneLogAppendsLinesInTheProgramFolder) {
    // The program folder is shared by the whole process, so it is saved here and put back before
    // the checks. Later tests would otherwise work in the temporary folder.
    const std::string saved = platform::ProgramFolder();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("scenelog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::SetProgramFolder(dir.string());
    scene.WriteSceneLog("first");
    scene.WriteSceneLog("second");
    platform::SetProgramFolder(saved);
    // Binary mode keeps the line breaks as written. Each entry starts with \r\n and none ends with
    // one, so the file opens with an empty line.
    std::ifstream in(dir / "SceneLog.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\r\nfirst\r\nsecond");
    std::filesystem::remove_all(dir);
}

TEST_F(SceneFrameTest, HyperjumpStatesWithTheBackdrop) {
    LoadScript("module \"test\"\nfunction int cb_HyperSpaceJumpPressed()\n    push.i 4\n    ret\nend\n");
    render3d::Y3DBackground backdrop(render3d::BACKDROP_SPRITES | render3d::BACKDROP_STARS, 0, 0, 0, 0, 0, 0);
    scene.backdrop = &backdrop;
    auto *dust = new world::SpaceDust;
    scene.background = dust;
    auto *player = new TestPlayer;
    player->SetName("ThePlayer");
    scene.AddObject(player);
    scene.player = player;
    scene.AddObject(Make("other", log));
    // Registered just to be there when state 2 clears the events.
    scene.RegisterTimeEvent(50, "cb_x");

    scene.SetJumpState(1);
    EXPECT_EQ(backdrop.tunnelActive, 1);
    EXPECT_EQ(player->hyperjumpActive, 1);
    EXPECT_EQ(player->jumpPhase, 1);
    // State 2 empties the surroundings: stars replace the dust, which is kept in savedBackground,
    // the events and the objects other than the player go, and the backdrop loses its sprites
    // flag.
    scene.SetJumpState(2);
    EXPECT_NE(dynamic_cast<world::HyperspaceStars *>(scene.background), nullptr);
    EXPECT_EQ(scene.savedBackground, dust);
    EXPECT_TRUE(scene.Events().empty());
    EXPECT_EQ(scene.Objects(), (std::vector<KXObject *>{player}));
    EXPECT_EQ(backdrop.flags, render3d::BACKDROP_STARS);
    // State 3 puts back the kept dust and the sprites flag. savedBackground is null afterwards, so
    // the dust is not held by two pointers.
    scene.SetJumpState(3);
    EXPECT_EQ(scene.background, dust);
    EXPECT_EQ(scene.savedBackground, nullptr);
    EXPECT_EQ(backdrop.flags, render3d::BACKDROP_SPRITES | render3d::BACKDROP_STARS);
    EXPECT_EQ(scene.jumpState, 3);
    scene.SetJumpState(0);
    EXPECT_EQ(player->hyperjumpActive, 0);

    // The jump key: not while disabled (unless forced), never while a jump runs, not when the
    // pilot may not jump (unless forced). Reaching the callback closes the radio text.
    scene.radioCountdown = 40;
    // Jumping has not been enabled yet, so the plain key does nothing and the forced one gets
    // through. The callback's 4 lands in pendingScriptResult.
    scene.HyperSpaceJumpPressed(false);
    EXPECT_TRUE(calls.empty());
    scene.HyperSpaceJumpPressed(true);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"0:cb_HyperSpaceJumpPressed"}));
    EXPECT_EQ(scene.pendingScriptResult, 4);
    EXPECT_EQ(scene.radioCountdown, 0);
    scene.EnableHyperJump(1);
    // -1 bars this pilot from jumping even though the jump itself has just been enabled: the
    // number of calls stays at 1.
    player->jumpFlag = -1;
    scene.HyperSpaceJumpPressed(false);
    EXPECT_EQ(calls.size(), 1u);
    player->jumpFlag = 0;
    scene.jumpState = 1;
    scene.HyperSpaceJumpPressed(true);
    EXPECT_EQ(calls.size(), 1u);
    scene.jumpState = 0;
    // Enabled, allowed and with no jump running, the key now works without force and makes the
    // second call.
    scene.HyperSpaceJumpPressed(false);
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace

namespace {

// Both kinds of slash separate components. A component that is just ".." is refused at the start,
// in the middle or at the end, while two dots within a name, as in intro..old, are accepted. A
// leading separator or a drive letter is refused too.
TEST(SceneDataName, ScriptNamesStayInsideTheDataSet) {
    const struct {
        const char *name;
        bool inside;
    } cases[] = {{"sounds\\a.wav", true}, {"speech/intro..old", true}, {"", false},       {"/etc/passwd", false},
                 {"\\share\\x", false},   {"c:\\x.wav", false},         {"a/../b", false}, {"..\\x.xm", false},
                 {"a\\..", false}};
    for (const auto &c : cases) EXPECT_EQ(world::IsDataName(c.name), c.inside) << c.name;
}

}  // namespace
