/*
 * Passes invalidations to the stack's grid and the screen's, and redraws the layers from those
 * marks. Layers reach it through their owner_ pointer, which is set on adding and cleared on
 * removal. A frame runs Draw and later ClearDirt; without the second call the same parts are drawn
 * again.
 */
#include "engine/layers/layerstack.h"

#include "engine/shell/screen.h"

namespace engine {

LayerStack::~LayerStack() {
    // With owner_ null, each layer's destructor skips its call back into this stack while the list
    // is being deleted.
    for (const auto &pair : layers_) pair.object->owner_ = nullptr;
    layers_.DeleteAll();
}

void LayerStack::AddLayerAt(Layer *layer, int x, int y, int w, int h, uint32_t z) {
    // Set before the calls below, so the rectangles they invalidate reach this stack.
    layer->owner_ = this;
    layers_.Insert(layer, z);
    layer->SetPosition(x, y);
    if (layer->flags & LAYER_STACK_SIZED) layer->SetSize(w, h);
    if (layer->flags & LAYER_FOLLOWS_SCROLL) layer->SetScroll(scrollX_, scrollY_);
}

void LayerStack::AddLayer(Layer *layer, uint32_t z) { AddLayerAt(layer, 0, 0, w_, h_, z); }

bool LayerStack::RemoveLayer(Layer *layer) {
    if (!layers_.Remove(layer)) return false;
    layer->owner_ = nullptr;
    return true;
}

bool LayerStack::DeleteLayer(Layer *layer) {
    if (!RemoveLayer(layer)) return false;
    delete layer;
    InvalidateAll();
    return true;
}

void LayerStack::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
    grid_.Init({x_, y_, x_ + w_, y_ + h_});
}

void LayerStack::SetSize(int w, int h) {
    w_ = w;
    h_ = h;
    grid_.Init({x_, y_, x_ + w_, y_ + h_});
    // Runs after the grid is reset, so the marks made by resized layers are kept.
    for (const auto &pair : layers_)
        if (pair.object->flags & LAYER_STACK_SIZED) pair.object->SetSize(w, h);
}

void LayerStack::SetScroll(int x, int y) {
    scrollX_ = x;
    scrollY_ = y;
    for (const auto &pair : layers_)
        if (pair.object->flags & LAYER_FOLLOWS_SCROLL) pair.object->SetScroll(x, y);
}

void LayerStack::Invalidate(const Rect &r) {
    grid_.MarkRect(r);
    if (screen_) screen_->Grid().MarkRect({r.left + x_, r.top + y_, r.right + x_, r.bottom + y_});
}

void LayerStack::Draw(const SurfaceDesc &target) {
    // A pass of its own: whatever a layer invalidates while preparing is in the grid before
    // ToRects reads it.
    for (const auto &pair : layers_)
        if (pair.object->visible & 1) pair.object->PrepareDraw();

    // The stack's rectangle, in its own coordinates, cut to the target's extent.
    const Rect targetInStack = {target.clip.left - x_, target.clip.top - y_, target.clip.right - x_,
                                target.clip.bottom - y_};
    Rect clip;
    if (!IntersectRect(clip, {0, 0, w_, h_}, targetInStack)) return;
    RectList rects;
    grid_.ToRects(rects, clip);
    if (rects.Count() == 0) return;

    SurfaceDesc d = target;
    // Moves the origin to the stack's corner, so layers draw in stack coordinates. At (100, 50)
    // with pitches 2 and 1280 that is 50 * 1280 + 100 * 2 = 64200 bytes.
    d.pixels = target.pixels + static_cast<intptr_t>(y_) * target.yPitch + static_cast<intptr_t>(x_) * target.xPitch;
    for (const auto &pair : layers_) {
        Layer *layer = pair.object;
        if (!(layer->visible & 1)) continue;
        const Rect bounds = layer->Bounds();
        for (const Rect &r : rects) {
            // Bounds {10, 10, 50, 50} and dirty part {0, 0, 32, 32} give the clip {10, 10, 32,
            // 32}; without an overlap the layer isn't called.
            if (IntersectRect(d.clip, bounds, r)) layer->Draw(d);
        }
    }
}

void LayerStack::ClearDirt() { grid_.Init({x_, y_, x_ + w_, y_ + h_}); }

}  // namespace engine
