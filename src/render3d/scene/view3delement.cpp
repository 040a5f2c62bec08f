/*
 * Ties the layer's drawing to the frame through one flag. PrepareDraw clears it and marks the
 * layer dirty, the first Draw paints the backdrop and sets it, and later Draws of that frame add
 * only sprites.
 */
#include "render3d/scene/view3delement.h"

#include "engine/layers/layerstack.h"

namespace render3d {

namespace {

// Scroll redraws, sized by the stack, scroll follows the stack, and 16.
constexpr uint32_t VIEW_LAYER_FLAGS = 120;

}  // namespace

View3DElement::View3DElement(Y3DScene *scene, Y3DCamera *camera, uint32_t backdropFlags)
    : scene_(scene), camera_(camera), backdrop_(std::make_unique<Y3DBackground>(backdropFlags, 0, 0, 0, 0, 0, 0)) {
    kind = engine::LAYER_KIND_OTHER;
    flags = VIEW_LAYER_FLAGS;
    visible = 1;
    backdrop_->view = this;
}

// Resetting in the body runs before the SpriteLayer base is destroyed, so the backdrop still finds
// a live layer to take its sprites out of.
View3DElement::~View3DElement() { backdrop_.reset(); }

void View3DElement::Draw(const engine::SurfaceDesc &surface) {
    if (!backdropDrawn_) {
        backdrop_->Draw(this, reinterpret_cast<uint16_t *>(surface.pixels), scene_, camera_);
        backdropDrawn_ = true;
    }
    SpriteLayer::Draw(surface);
}

void View3DElement::PrepareDraw() {
    backdropDrawn_ = false;
    Invalidate();
}

void View3DElement::SetExtent(int w, int) { SetSize(w, Height()); }

void View3DElement::SetSlot8Pair(int a, int b) {
    pairA_ = a;
    pairB_ = b;
}

void View3DElement::InvalidateAll() {
    if (Owner()) Owner()->Invalidate({0, 0, Width(), Height()});
}

void View3DElement::SetFogColor(int r1, int g1, int b1, int r2, int g2, int b2) {
    // 255 becomes 31, 63 and 31, the RGB565 maxima.
    backdrop_->SetFogColours(r1 >> 3, g1 >> 2, b1 >> 3, r2 >> 3, g2 >> 2, b2 >> 3);
}

}  // namespace render3d
