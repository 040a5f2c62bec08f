#include "render3d/scene/scenelayerelement.h"

namespace render3d {

SceneLayerElement::SceneLayerElement(Y3DScene *scene) : scene_(scene) {
    kind = engine::LAYER_KIND_OTHER;
    flags = engine::LAYER_SCROLL_REDRAWS;
    visible = 1;
    (void)unusedOne_;
}

SceneLayerElement::~SceneLayerElement() = default;

void SceneLayerElement::Draw(const engine::SurfaceDesc &surface) {
    if (drawn_ || !scene_) return;
    scene_->Render(surface, renderValue);
    drawn_ = true;
}

void SceneLayerElement::PrepareDraw() { drawn_ = false; }

// The layer has no way to take a size without reporting it; the scene layer is redrawn
// whole every frame anyway.
void SceneLayerElement::SetExtent(int w, int h) { SetSize(w, h); }

void SceneLayerElement::SetSlot8Pair(int a, int b) {
    pairA_ = a;
    pairB_ = b;
}

}  // namespace render3d
