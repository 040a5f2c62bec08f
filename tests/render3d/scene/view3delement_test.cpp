/*
 * Runs the 3D view layer and the scene layer inside a real layer stack that draws into a 480 x 640
 * target. A frame prepares the layers, draws them once for each dirty rectangle and then drops the
 * marks, so one layer may be drawn several times in a frame. The tests check that animation and
 * scene rendering still advance once per frame. Layers are created with new and handed to the
 * stack, and DeleteLayer destroys them together with what they own.
 */
#include "render3d/scene/view3delement.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "support/backdrop_fixture.h"
#include "render3d/scene/scenelayerelement.h"
#include "render3d/raster/specialfill.h"
#include "render3d/scene/y3dcamera.h"

using namespace render3d;
using namespace render3d_test;

namespace {

// Counts its renders and its deletion.
class CountingObject : public Y3DObject {
public:
    // The counters belong to the test and are held by reference, so they can still be read after
    // the object is gone.
    CountingObject(int &renders, int &deletions) : renders_(renders), deletions_(deletions) {}
    ~CountingObject() override { ++deletions_; }
    void Render(Y3DScene *, Y3DCamera *) override { ++renders_; }

private:
    int &renders_;
    int &deletions_;
};

class CountingScene : public Y3DScene {
public:
    explicit CountingScene(int &deletions) : deletions_(deletions) {}
    ~CountingScene() override { ++deletions_; }

private:
    int &deletions_;
};

// A layer that only reports a small rectangle, so that the stack's dirty area splits into bands.
class Speck : public engine::Layer {
public:
    void Draw(const engine::SurfaceDesc &) override {}
};

class ViewLayerTest : public BackdropTest {
protected:
    void SetUp() override {
        BackdropTest::SetUp();
        // The viewport covers rows 0 to 511 of the 640 and all 480 columns, which puts its centre
        // at (240, 256).
        camera = std::make_unique<Y3DCamera>(0, 512, 0, 480, 1365, 682, 256);
        stack.SetSize(480, 640);
        surface.pixels = reinterpret_cast<uint8_t *>(target_.data());
        // The pitch is in bytes: 480 pixels of two bytes each.
        surface.yPitch = 960;
        surface.clip = {0, 0, 480, 640};
    }
    // One frame of the stack: prepare, draw the dirty parts, drop the marks.
    void Frame() {
        // Draw leaves the dirty marks standing until ClearDirt. A test that wants to see the drawn
        // rectangles has to read the grid between the two calls.
        stack.Draw(surface);
        stack.ClearDirt();
    }
    // Declared before the stack and so destroyed after it, because the views are given this camera
    // as a plain pointer.
    std::unique_ptr<Y3DCamera> camera;
    engine::LayerStack stack;
    engine::SurfaceDesc surface;
};

}  // namespace

// Wiping the target by hand tells the stack nothing, so colour in the second frame proves that the
// view marked itself dirty. Row 511 is the last one of the viewport.
TEST_F(ViewLayerTest, TheViewRedrawsItselfWholeEveryFrame) {
    auto *view = new View3DElement(nullptr, camera.get(), BACKDROP_CLEAR_ROWS);
    EXPECT_EQ(view->kind, 8);
    EXPECT_EQ(view->flags, 120u);
    stack.AddLayer(view, 3);
    camera->clearColour = 0x0841;
    Frame();
    EXPECT_EQ(Pixel(0, 0), 0x0841);
    EXPECT_EQ(Pixel(479, 511), 0x0841);
    // Nothing else changes; the next frame draws the view again all the same.
    std::fill(target_.begin(), target_.end(), 0);
    Frame();
    EXPECT_EQ(Pixel(0, 0), 0x0841);
    EXPECT_EQ(Pixel(240, 300), 0x0841);
}

TEST_F(ViewLayerTest, PerFrameStateAdvancesOncePerFrameWhateverTheRectangles) {
    auto *view = new View3DElement(nullptr, camera.get(), BACKDROP_PLASMA);
    stack.AddLayer(view, 3);
    view->SetSize(240, 640);  // leaves the right half to the speck
    auto *speck = new Speck();
    stack.AddLayerAt(speck, 400, 300, 10, 10, 5);
    speck->SetSize(10, 10);
    // Uses up the marks left by adding and resizing the layers, so the loop starts from ordinary
    // frames.
    Frame();
    for (int frame = 0; frame < 3; ++frame) {
        speck->Invalidate();
        const PlasmaPhaseCounters before = PlasmaPhase;
        int drawsOfView = 0;
        engine::RectList rects;
        stack.Draw(surface);
        stack.Grid().ToRects(rects, {0, 0, 480, 640});
        // Counts the rectangles that touch columns 0 to 239, the part left to the view. With three
        // or more of them, a phase that moved in Draw would advance by at least 6 and 3 instead of
        // 2 and 1.
        for (const engine::Rect &r : rects) drawsOfView += r.left < 240 && r.right > 0 ? 1 : 0;
        stack.ClearDirt();
        EXPECT_GE(drawsOfView, 3) << "the speck's rows make bands of their own";
        EXPECT_EQ(PlasmaPhase.p0, before.p0 + 2);
        EXPECT_EQ(PlasmaPhase.p1, before.p1 + 1);
    }

    // The tunnel's scroll likewise.
    View3DElement direct(nullptr, camera.get(), 0);
    direct.Backdrop()->flags |= BACKDROP_TUNNEL;
    direct.Backdrop()->InitTunnel();
    direct.Backdrop()->StartTunnel();
    direct.Backdrop()->scrollSpeed = 1 << 16;
    // Without a stack the test makes the calls itself: one PrepareDraw, then three bands. The
    // scroll must end at one step of 1 << 16, not three.
    direct.PrepareDraw();
    engine::SurfaceDesc part = surface;
    for (int top : {0, 100, 200}) {
        part.clip = {0, top, 480, top + 100};
        direct.Draw(part);
    }
    EXPECT_EQ(direct.Backdrop()->depthScroll, 1 << 16);
}

TEST_F(ViewLayerTest, ExtentFogAndInvalidation) {
    auto *view = new View3DElement(nullptr, camera.get(), 0);
    stack.AddLayer(view, 3);
    ASSERT_EQ(view->Height(), 640);
    // The width follows the request, while the height stays at 640 for both 512 and 10.
    view->SetExtent(480, 512);
    EXPECT_EQ(view->Width(), 480);
    EXPECT_EQ(view->Height(), 640);
    view->SetExtent(300, 10);
    EXPECT_EQ(view->Width(), 300);
    EXPECT_EQ(view->Height(), 640);

    view->SetFogColor(255, 255, 255, 0, 0, 0);
    const Y3DBackground &b = *view->Backdrop();
    EXPECT_EQ(std::vector<int>(b.fog1, b.fog1 + 3), (std::vector<int>{31, 63, 31}));
    EXPECT_EQ(std::vector<int>(b.fog2, b.fog2 + 3), (std::vector<int>{0, 0, 0}));
    // Channels are cut to five, six and five bits without rounding: 8 >> 3 = 1, 7 >> 2 = 1, 200 >>
    // 3 = 25. The last blue, 3 >> 3, becomes 0.
    view->SetFogColor(8, 7, 200, 100, 4, 3);
    EXPECT_EQ(std::vector<int>(b.fog1, b.fog1 + 3), (std::vector<int>{1, 1, 25}));
    EXPECT_EQ(std::vector<int>(b.fog2, b.fog2 + 3), (std::vector<int>{12, 1, 0}));

    // Empties the grid first, so a rectangle found below can come only from InvalidateAll.
    stack.ClearDirt();
    view->InvalidateAll();
    engine::RectList rects;
    stack.Grid().ToRects(rects, {0, 0, 480, 640});
    ASSERT_GE(rects.Count(), 1);
}

TEST_F(ViewLayerTest, BackgroundSpritesShowOverTheSkyAndLeaveWithTheBackdrop) {
    auto *view = new View3DElement(nullptr, camera.get(), BACKDROP_SPRITES | BACKDROP_CLEAR_ROWS);
    stack.AddLayer(view, 3);
    view->Backdrop()->AddSprite("gfx\\background\\nebula.bmp", 1024, 1024, 1, 1);
    EXPECT_EQ(view->Sprites().Count(), 1);
    Frame();
    const engine::SpriteAnimation *sprite = view->Backdrop()->Sprite(0);
    EXPECT_NEAR(sprite->x, 240, 4);
    EXPECT_NEAR(sprite->y, 256, 4);
    // Probes at the sprite's own position, as the lines above fix it only to within four pixels of
    // the viewport's centre. Twenty pixels to the right the clear colour shows again.
    EXPECT_EQ(Pixel(sprite->x, sprite->y), engine::PackRgb565(0x40, 0x80, 0xC0));
    EXPECT_EQ(Pixel(sprite->x + 20, sprite->y), camera->clearColour);
    // Deleting the view takes the backdrop's sprites out of the layer before the layer goes.
    EXPECT_TRUE(stack.DeleteLayer(view));
}

// The view and the layer get the same scene, but it must be rendered once a frame, even when the
// speck splits the dirty area. Deleting the layer deletes the scene, and the scene deletes its
// object, each exactly once.
TEST_F(ViewLayerTest, SceneLayerRendersItsSceneOnceAFrameAndDeletesItOnce) {
    int renders = 0, objectDeletions = 0, sceneDeletions = 0;
    auto *scene = new CountingScene(sceneDeletions);
    scene->SetCamera(camera.get());
    scene->AddObject(new CountingObject(renders, objectDeletions));
    auto *view = new View3DElement(scene, camera.get(), 0);
    auto *layer = new SceneLayerElement(scene);
    EXPECT_EQ(layer->kind, 8);
    EXPECT_EQ(layer->flags, 8u);
    EXPECT_EQ(layer->renderValue, 0);
    stack.AddLayer(view, 3);
    stack.AddLayer(layer, 10);
    layer->SetExtent(480, 640);
    view->SetSize(240, 640);
    auto *speck = new Speck();
    stack.AddLayerAt(speck, 400, 300, 10, 10, 5);
    speck->SetSize(10, 10);
    Frame();
    EXPECT_EQ(renders, 1);
    speck->Invalidate();
    Frame();
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(scene->surface.pixels, surface.pixels);

    EXPECT_TRUE(stack.DeleteLayer(layer));
    EXPECT_EQ(sceneDeletions, 1);
    EXPECT_EQ(objectDeletions, 1);
}
