/*
 * Turns changes of a layer's place, size or scroll into dirty rectangles on the stack that owns
 * it.
 */
#include "engine/layers/layer.h"

#include "engine/layers/layerstack.h"

namespace engine {

Layer::~Layer() {
    if (owner_) owner_->RemoveLayer(this);
}

void Layer::SetPosition(int x, int y) {
    if (placed_ && x == x_ && y == y_) return;
    if (placed_) Invalidate();
    x_ = x;
    y_ = y;
    placed_ = true;
    Invalidate();
}

void Layer::SetSize(int w, int h) {
    if (w == w_ && h == h_) return;
    // Bounds() is computed from the current fields, so the old rectangle has to be reported before
    // w_ and h_ change.
    Invalidate();
    w_ = w;
    h_ = h;
    Invalidate();
}

void Layer::SetScroll(int x, int y) {
    if (x == scrollX_ && y == scrollY_) return;
    scrollX_ = x;
    scrollY_ = y;
    if (flags & LAYER_SCROLL_REDRAWS) Invalidate();
}

void Layer::Invalidate() {
    if (!owner_) return;
    owner_->Invalidate(Bounds());
    wholeLayerDirty = 1;
}

}  // namespace engine
