/*
 * Checks that a .y3da file loads into a set of objects and that its frames move them, the camera
 * and the scene's contents. The fixture writes a small set and one model into a folder of its own;
 * a test loads the set and calls ApplyAnimFrame with a tick, which picks the frame. Objects pass
 * between set and scene: the frame's flags put them in or take them out, while the set keeps hold
 * of those outside. The tests also cover which side deletes an object, and files that must load
 * nothing.
 */
#include "objects/animatedmodelset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scene.h"
#include "lib/modelgenerator.h"
#include "lib/y3dawriter.h"
#include "lib/y3dwriter.h"
#include "objects/kxobject.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"
#include "support/filefixture.h"

using namespace world;

namespace {

// A pose whose numbers tell the frame and the object: rotation element k = 100 f + 10 i + k,
// position (f, i, -f) in 16.16.
tools::Y3DAPose Pose(int frame, int object) {
    tools::Y3DAPose p;
    // Pose(1, 0) has element 4 equal to 104 and Pose(2, 1) has 214, so a mismatch shows which
    // frame and object the numbers came from.
    for (int k = 0; k < 9; ++k) p.rotation.m[k] = 100 * frame + 10 * object + k;
    p.position = {frame << 16, object << 16, -frame << 16};
    return p;
}

class AnimatedModelSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        render3d::InitMathTables();
        const std::vector<uint8_t> model = tools::WriteY3D(tools::GenerateModel(tools::ModelKind::Asteroid1, 0));
        folder.Write("models/rock.y3d", std::string(model.begin(), model.end()));
        // Three frames of two objects: object 0 always in the scene, object 1 in, out, in.
        set.objects = {{{"rock", "rock", "rock"}, {100 << 16, 200 << 16, 300 << 16}}, {{"gone", "", "x"}, {}}};
        // Rows are frames, columns are objects.
        const uint8_t visible[3][2] = {{1, 1}, {1, 0}, {1, 1}};
        for (int f = 0; f < 3; ++f) {
            tools::Y3DAFrameData frame;
            frame.objects = {Pose(f, 0), Pose(f, 1)};
            frame.inScene = {visible[f][0], visible[f][1]};
            // The camera takes the object number 9, which no object has, so its pose cannot be
            // mistaken for theirs.
            frame.camera = Pose(f, 9);
            set.frames.push_back(frame);
        }
        camera = std::make_unique<render3d::Y3DCamera>(0, 640, 0, 480, 0, 0, 0);
        scene.SetCamera(camera.get());
    }
    void WriteSet(const std::vector<uint8_t> &bytes) {
        folder.Write("anim/set.y3da", std::string(bytes.begin(), bytes.end()));
    }
    // Both objects are checked whatever their flag: one that is out of the scene still takes the
    // pose of the frame.
    void ExpectFrame(const AnimatedModelSet &models, int frame) {
        for (int i = 0; i < 2; ++i) {
            const KXObject *o = models.Object(i);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->orientation, Pose(frame, i).rotation) << "frame " << frame << " object " << i;
            EXPECT_EQ(o->position, render3d::ExtendVec64(Pose(frame, i).position)) << frame;
        }
        const tools::Y3DAPose c = Pose(frame, 9);
        EXPECT_EQ(camera->position, render3d::ExtendVec64(c.position));
        const int32_t *m = c.rotation.m;
        // The view holds the rows of the file's rotation with the second and third swapped. For
        // frame 1 the file has 190 to 198, and the view reads 190, 191, 192, 196, 197, 198, 193,
        // 194, 195.
        const render3d::Mat3 view = {{m[0], m[1], m[2], m[6], m[7], m[8], m[3], m[4], m[5]}};
        EXPECT_EQ(camera->view, view) << frame;
    }

    testing_files::ProgramFolderScope folder;
    tools::Y3DAData set;
    std::unique_ptr<render3d::Y3DCamera> camera;
    // Declared after the camera, so it is destroyed before it and is not left with a pointer to a
    // dead camera.
    KXScene scene;
};

}  // namespace

TEST_F(AnimatedModelSetTest, LoadMakesAnObjectPerRecord) {
    WriteSet(tools::WriteY3DA(set));
    AnimatedModelSet models;
    ASSERT_TRUE(models.Load(u"anim\\set.y3da"));
    ASSERT_EQ(models.ObjectCount(), 2);
    EXPECT_EQ(models.FrameCount(), 3);
    // An object takes 49 bytes, twelve 32-bit numbers and its in-scene flag; the camera takes 48,
    // having no flag. A frame is 146 bytes and the three of them 438.
    EXPECT_EQ(models.FrameSize(), 2 * 49 + 48);
    EXPECT_EQ(models.Frames().size(), 3u * (2 * 49 + 48));
    const KXObject *rock = models.Object(0);
    EXPECT_NE(rock->modelSlot[0], -1);
    // All three levels name the same model, and equal names share one model slot.
    EXPECT_EQ(rock->modelSlot[0], rock->modelSlot[2]);
    EXPECT_EQ(rock->lodDepth[1], 200 << 16);
    EXPECT_EQ(rock->renderMode, 1);
    EXPECT_EQ(rock->collisionLod, -1);
    EXPECT_GT(rock->radius, 0);
    EXPECT_EQ(models.Object(1)->modelSlot[0], -1);  // "gone.y3d" is missing
    // Loading alone puts nothing into the scene; that waits for the first frame applied.
    EXPECT_FALSE(models.InScene(0));
    EXPECT_TRUE(scene.Objects().empty());
}

TEST_F(AnimatedModelSetTest, FramesPlayInTurnAndObjectsComeAndGo) {
    WriteSet(tools::WriteY3DA(set));
    AnimatedModelSet models;
    ASSERT_TRUE(models.Load(u"anim/set.y3da"));
    ApplyAnimFrame(models, 0, &scene);
    ExpectFrame(models, 0);
    EXPECT_EQ(scene.Objects().size(), 2u);

    // Object 1 leaves the scene without being deleted, and comes back.
    KXObject *leaving = models.Object(1);
    ApplyAnimFrame(models, 1, &scene);
    ExpectFrame(models, 1);
    EXPECT_FALSE(scene.Contains(leaving));
    EXPECT_FALSE(models.InScene(1));
    // The set still returns the same pointer, so the object was only taken out, not deleted and
    // made again.
    EXPECT_EQ(models.Object(1), leaving);
    ApplyAnimFrame(models, 2, &scene);
    EXPECT_TRUE(scene.Contains(leaving));

    // The frame is the tick modulo 3, brought into 0 to 2 for negative ticks: -4 leaves -1 in C++,
    // which becomes 2. The last tick does not fit a signed 32-bit number; cut down to one it would
    // be -1294967295, a multiple of 3, and show frame 0 instead of 1.
    const struct {
        int64_t tick;
        int frame;
    } ticks[] = {{3, 0}, {4, 1}, {-1, 2}, {-3, 0}, {-4, 2}, {3000000001LL, 1}};
    for (const auto &t : ticks) {
        ApplyAnimFrame(models, t.tick, &scene);
        ExpectFrame(models, t.frame);
    }
    // Without a scene the objects still move.
    ApplyAnimFrame(models, 0, nullptr);
    // The last tick above left frame 1 in place, so the pose of frame 0 can only come from this
    // call.
    EXPECT_EQ(models.Object(0)->orientation, Pose(0, 0).rotation);
}

TEST_F(AnimatedModelSetTest, TheSetReleasesItsObjectsOutOfTheScene) {
    WriteSet(tools::WriteY3DA(set));
    {
        AnimatedModelSet models;
        ASSERT_TRUE(models.Load(u"anim/set.y3da"));
        ApplyAnimFrame(models, 1, &scene);
        EXPECT_EQ(scene.Objects().size(), 1u);
    }
    EXPECT_TRUE(scene.Objects().empty());  // taken out before they were deleted

    // A scene that goes first deletes what it holds; the set then frees only the rest.
    auto doomed = std::make_unique<KXScene>();
    AnimatedModelSet models;
    ASSERT_TRUE(models.Load(u"anim/set.y3da"));
    // Frame 1 puts only object 0 into this scene, which was given no camera. Object 0 therefore
    // dies with the scene and the set must forget it, while object 1 stays the set's to delete.
    ApplyAnimFrame(models, 1, doomed.get());
    doomed.reset();
    EXPECT_EQ(models.Object(0), nullptr);
    EXPECT_NE(models.Object(1), nullptr);
}

TEST_F(AnimatedModelSetTest, DamagedFilesLoadNothing) {
    const std::vector<uint8_t> good = tools::WriteY3DA(set);
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        // Writes v with its low byte first over four bytes. Offset 4 is the object count and
        // offset 8 the frame count: patched(8, 4) claims four frames where the data holds three.
        // The huge counts would overflow a size worked out in 32 bits.
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic", patched(0, 0x41443358)},
        {"no frame", patched(8, 0)},
        {"objects past the file", patched(4, 0x7FFFFFFF)},
        {"frames past the file", patched(8, 0xFFFFFFFF)},
        {"one frame short", patched(8, 4)},
        {"cut in the records", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"cut in a frame", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto &c : cases) {
        WriteSet(c.bytes);
        AnimatedModelSet models;
        EXPECT_FALSE(models.Load(u"anim/set.y3da")) << c.what;
        EXPECT_EQ(models.ObjectCount(), 0) << c.what;
        EXPECT_EQ(models.FrameCount(), 0) << c.what;
        // With no frames there is nothing to take the tick modulo of, so the call must return
        // before dividing.
        ApplyAnimFrame(models, 5, &scene);  // nothing to play
    }
    AnimatedModelSet models;
    EXPECT_FALSE(models.Load(u"anim/none.y3da"));
    EXPECT_FALSE(models.Load(u"anim"));  // a folder
    // A set with no objects plays the camera alone.
    tools::Y3DAData cameraOnly;
    tools::Y3DAFrameData frame;
    frame.camera = Pose(7, 9);
    cameraOnly.frames = {frame};
    WriteSet(tools::WriteY3DA(cameraOnly));
    // The same set has just failed twice; a failed load does not keep it from loading a good file.
    ASSERT_TRUE(models.Load(u"anim/set.y3da"));
    // With a single frame every tick shows it, 12 as well as 0.
    ApplyAnimFrame(models, 12, &scene);
    EXPECT_EQ(camera->position, render3d::ExtendVec64(Pose(7, 9).position));
}
