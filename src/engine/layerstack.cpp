/*
 * Tracks a stack's rectangle and scroll and marks dirty areas in two grids; Draw does nothing.
 */
#include "engine/layerstack.h"

#include "engine/screen.h"

namespace engine {

void LayerStack::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
    grid_.Init({x_, y_, x_ + w_, y_ + h_});
}

void LayerStack::SetSize(int w, int h) {
    w_ = w;
    h_ = h;
    grid_.Init({x_, y_, x_ + w_, y_ + h_});
}

void LayerStack::SetScroll(int x, int y) {
    scrollX_ = x;
    scrollY_ = y;
}

void LayerStack::Invalidate(const Rect &r) {
    // With the stack at (100, 50), {0, 0, 10, 10} is marked as {100, 50, 110, 60}, in both grids.
    grid_.MarkRect({r.left + x_, r.top + y_, r.right + x_, r.bottom + y_});
    if (screen_) screen_->Grid().MarkRect({r.left + x_, r.top + y_, r.right + x_, r.bottom + y_});
}

void LayerStack::Draw(const SurfaceDesc *) {}

void LayerStack::ClearDirt() { grid_.Init({x_, y_, x_ + w_, y_ + h_}); }

}  // namespace engine
