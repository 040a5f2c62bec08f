/*
 * Exercises the scene's doubly linked list of objects: adding, removing, updating, rendering and
 * deleting. New objects go to the head, so walks meet the latest one first. The scene owns what is
 * in its list and deletes it at the end, while a removed object belongs to the caller again.
 * Recording objects write each call into a log, which the tests compare to check the order. The
 * last test covers the defaults of the base object and what a model object changes.
 */
#include "render3d/scene/y3dscene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render3d/raster/rendertarget.h"
#include "render3d/scene/y3dcamera.h"
#include "render3d/scene/y3dmodelobject.h"
#include "support/recordingobject.h"

using namespace render3d;
using testsupport::RecordingObject;

namespace {

// Follows next from the head and expects each prev to point at the node just left, and nullptr at
// the head, so a link updated on one side only fails here.
std::vector<std::string> Walk(const Y3DScene &scene) {
    std::vector<std::string> names;
    const Y3DObject *prev = nullptr;
    for (const Y3DObject *o = scene.Head(); o; o = o->next) {
        EXPECT_EQ(o->prev, prev);
        prev = o;
        names.push_back(std::to_string(reinterpret_cast<uintptr_t>(o) % 100000));
    }
    return names;
}

}  // namespace

TEST(Y3DScene, AddPushesAtTheHeadAndInitsRemoveUnlinks) {
    // Declared before the scene and so destroyed after it: the scene's destructor deletes the
    // objects left in the list, and those still write to the log.
    std::vector<std::string> log;
    Y3DScene scene;
    auto *a = new RecordingObject("a", log);
    auto *b = new RecordingObject("b", log);
    auto *c = new RecordingObject("c", log);
    scene.AddObject(a);
    scene.AddObject(b);
    scene.AddObject(c);
    EXPECT_EQ(log, (std::vector<std::string>{"init a", "init b", "init c"}));
    EXPECT_EQ(scene.Head(), c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->prev, b);
    Walk(scene);

    scene.RemoveObject(b);  // middle
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    EXPECT_EQ(b->next, a) << "the removed object's own links stay";
    scene.RemoveObject(c);  // head
    EXPECT_EQ(scene.Head(), a);
    EXPECT_EQ(a->prev, nullptr);
    // Removal only unlinks, so b and c are deleted by hand; a is still in the list and is left to
    // the scene.
    delete b;
    delete c;
    log.clear();
}

TEST(Y3DScene, UpdateWalksFromTheHeadAndDeletesObjectsThatReturnZero) {
    std::vector<std::string> log;
    Y3DScene scene;
    Y3DCamera camera(0, 512, 0, 480, 1365, 682, 256);
    scene.SetCamera(&camera);
    auto *a = new RecordingObject("a", log);
    auto *b = new RecordingObject("b", log);
    auto *c = new RecordingObject("c", log);
    scene.AddObject(a);
    scene.AddObject(b);
    scene.AddObject(c);
    // Two neighbours die in one walk, the head among them, so the head has to move twice before a
    // is reached.
    b->dies = true;
    c->dies = true;
    log.clear();
    scene.Update(nullptr);  // the children get the scene's camera
    // Each deletion comes right after the object's own update, before the next object is updated.
    EXPECT_EQ(log, (std::vector<std::string>{"update c", "delete c", "update b", "delete b", "update a"}));
    EXPECT_EQ(scene.Head(), a);
    EXPECT_EQ(a->prev, nullptr);
    log.clear();
    scene.Update(&camera);
    EXPECT_EQ(log, (std::vector<std::string>{"update a"}));
}

// A child whose update takes it out of the scene and deletes it (as a script callback that
// deletes the ship by name would); the walk must not read it afterwards.
class LeavingObject : public Y3DObject {
public:
    explicit LeavingObject(std::vector<std::string> &log) : log_(log) {}
    // The log is written first because log_ is a member. After the delete nothing of the object
    // may be touched, so a constant is returned; 1 tells the scene not to delete it a second time.
    int Update(Y3DScene *scene, Y3DCamera *) override {
        log_.push_back("leave");
        scene->RemoveObject(this);
        delete this;
        return 1;
    }

private:
    std::vector<std::string> &log_;
};

TEST(Y3DScene, UpdateGoesOnAfterAChildThatLeavesAndIsDeleted) {
    std::vector<std::string> log;
    Y3DScene scene;
    auto *a = new RecordingObject("a", log);
    scene.AddObject(a);
    // Added last and therefore updated first, so the walk still has a ahead of it when this object
    // vanishes.
    scene.AddObject(new LeavingObject(log));
    log.clear();
    scene.Update(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"leave", "update a"}));
    EXPECT_EQ(scene.Head(), a);
}

TEST(Y3DScene, RenderSetsTheTargetAndDrawsEveryChildInListOrder) {
    std::vector<std::string> log;
    std::vector<uint8_t> pixels(480 * 2 * 4);
    engine::SurfaceDesc surface;
    surface.pixels = pixels.data();
    surface.yPitch = 960;
    {
        Y3DScene empty;
        // Cleared so that the check below proves Render set the target, which it does even for a
        // scene without objects.
        RenderTarget = nullptr;
        empty.Render(surface);
        EXPECT_EQ(RenderTarget, reinterpret_cast<uint16_t *>(pixels.data()));
        EXPECT_EQ(empty.surface.pixels, surface.pixels);
    }
    Y3DScene scene;
    scene.AddObject(new RecordingObject("a", log));
    scene.AddObject(new RecordingObject("b", log));
    // Drops the "init" entries, leaving only the render calls to compare.
    log.clear();
    scene.Render(surface, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"render b", "render a"}));
    log.clear();
    // The scene deletes what is still in its list.
}

TEST(Y3DObject, BaseOperationsAndName) {
    Y3DObject base;
    Y3DModelObject model;
    Y3DScene scene;
    // The casts give all entries one type, which a loop over a braced list needs. The scene is
    // itself a Y3DObject and shares the name.
    for (Y3DObject *o : {&base, static_cast<Y3DObject *>(&model), static_cast<Y3DObject *>(&scene)})
        EXPECT_EQ(o->GetName(), "Abstract Y3DObject");
    EXPECT_EQ(base.HandleMessage(&scene, 5, 1, 2, nullptr), 1);
    EXPECT_EQ(base.Update(&scene, nullptr), 1);
    const Vec3 marker{1, 2, 3};
    // Starts out non-null, so the nullptr expected below shows that the base call writes the
    // position even though it returns 0.
    const Vec3 *position = &marker;
    uint16_t colour = 7;
    EXPECT_EQ(base.GetRadarMarker(&position, &colour), 0);
    EXPECT_EQ(position, nullptr);

    model.viewCentre = {4, 5, 6};
    EXPECT_NE(model.GetRadarMarker(&position, &colour), 0);
    // The result is a pointer to the model's own field and not a copy, so it is valid only as long
    // as the model exists.
    EXPECT_EQ(position, &model.viewCentre);
    EXPECT_EQ(colour, 0xFFFF);
    EXPECT_EQ(model.modelSlot[0], -1);
    EXPECT_EQ(model.modelSlot[2], -1);
}
