#include "game/scene.h"

#include <gtest/gtest.h>

#include "render3d/math/mathtables.h"
#include "support/recordinghosts.h"

namespace {

using world::KXObject;
using world::KXScene;

// An object that runs a step of the test in its update.
class ScriptedObject : public KXObject {
public:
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

ScriptedObject *Make(const char *name, std::vector<std::string> &log) {
    auto *o = new ScriptedObject;
    o->SetName(name);
    o->log = &log;
    return o;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { render3d::InitMathTables(); }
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
    EXPECT_EQ(scene.FindObjectByName("a"), nullptr);
    EXPECT_EQ(scene.FindObjectByGroup("Blue"), b);
    scene.RemoveObject(b);
    EXPECT_FALSE(scene.Contains(b));
    EXPECT_EQ(scene.Objects(), (std::vector<KXObject *>{a}));
    delete b;  // removed: the caller owns it again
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
    EXPECT_EQ(script::ScriptResource::FromHandle(hb.Handle()), nullptr);  // really deleted
}

TEST_F(SceneTest, AnObjectThatReturnsZeroIsDeleted) {
    auto *a = Make("A", log);
    a->onUpdate = [a](KXScene *s) {
        s->RemoveObject(a);
        return 0;
    };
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
    EXPECT_EQ(scene.PlaySound3D(player, "a.wav", 128, -1), 1);
    EXPECT_EQ(scene.PlaySound3D(near, "b.wav", 64, -1), 2);
    EXPECT_EQ(scene.PlaySound3D(far, "c.wav", 128, -1), -1);  // too faint
    scene.SetSoundVolume3D(near, 2, 100);
    scene.SetSoundVolume3D(near, -1, 100);
    EXPECT_EQ(rec.sound.calls, (std::vector<std::string>{"PlaySfxEx a.wav 128 -1 0", "PlaySfxEx b.wav 64 -1 0",
                                                         "SetChannelVolume 2 50"}));
}

}  // namespace
