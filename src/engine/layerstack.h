#pragma once
// A rectangle of the back buffer that holds layers in z order. Every invalidation marks
// the stack's own grid and its screen's grid.
// (This first form holds no layers yet: screens draw into the back buffer directly.)

#include "engine/dirtygrid.h"
#include "engine/surfacedesc.h"

namespace engine {

class Screen;

class LayerStack {
public:
    LayerStack() = default;
    LayerStack(const LayerStack &) = delete;
    LayerStack &operator=(const LayerStack &) = delete;

    void SetPosition(int x, int y);
    void SetSize(int w, int h);
    void SetScroll(int x, int y);
    void SetScreen(Screen *screen) { screen_ = screen; }

    // Marks r (stack coordinates) in the stack's grid and, moved by the stack's position, the screen's.
    void Invalidate(const Rect &r);
    void InvalidateAll() { Invalidate({0, 0, w_, h_}); }
    // Redraws the dirty parts of the stack's layers into target.
    void Draw(const SurfaceDesc *target);
    // Drops the stack's marks after the present.
    void ClearDirt();

    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    const DirtyGrid &Grid() const { return grid_; }

private:
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    DirtyGrid grid_;
    Screen *screen_ = nullptr;
};

}  // namespace engine
