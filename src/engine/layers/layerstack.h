#pragma once
// A rectangle of the back buffer that holds layers in z order and redraws, once a frame,
// only the parts of them that were invalidated. Every invalidation marks the stack's own
// grid (stack coordinates) and its screen's grid (moved by the stack's position).

#include "engine/layers/dirtygrid.h"
#include "engine/layers/layer.h"
#include "engine/layers/surfacedesc.h"
#include "engine/layers/zpairlist.h"

namespace engine {

class Screen;

class LayerStack {
public:
    LayerStack() = default;
    // Deletes every layer the stack holds.
    ~LayerStack();
    LayerStack(const LayerStack &) = delete;
    LayerStack &operator=(const LayerStack &) = delete;

    // The stack takes ownership of layer and places it at (x, y) with z; a layer with
    // LAYER_STACK_SIZED gets the size (w, h), one with LAYER_FOLLOWS_SCROLL the stack's scroll.
    void AddLayerAt(Layer *layer, int x, int y, int w, int h, uint32_t z);
    // As AddLayerAt at (0, 0) with the stack's own size.
    void AddLayer(Layer *layer, uint32_t z);
    // Takes the layer out (not deleted, nothing redrawn); false when the stack does not hold it.
    bool RemoveLayer(Layer *layer);
    // Takes the layer out, deletes it and invalidates the whole stack; false when not held.
    bool DeleteLayer(Layer *layer);

    // Moves the stack in the back buffer; all marks are dropped, nothing is invalidated.
    void SetPosition(int x, int y);
    // Resizes the stack (marks dropped) and every layer with LAYER_STACK_SIZED.
    void SetSize(int w, int h);
    // Sets the scroll that the layers with LAYER_FOLLOWS_SCROLL follow.
    void SetScroll(int x, int y);
    void SetScreen(Screen *screen) { screen_ = screen; }

    // Marks r (stack coordinates) in the stack's grid and, moved by the stack's position,
    // in the screen's.
    void Invalidate(const Rect &r);
    void InvalidateAll() { Invalidate({0, 0, w_, h_}); }
    // Prepares the visible layers, then redraws each one's dirty parts, lowest z first, into
    // target (the back buffer, its clip the buffer's extent); nothing is drawn outside the
    // stack's rectangle clipped to target.clip. The grid is kept until ClearDirt.
    void Draw(const SurfaceDesc &target);
    void Draw(const SurfaceDesc *target) { Draw(*target); }
    // Drops the stack's marks after the present.
    void ClearDirt();

    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    const DirtyGrid &Grid() const { return grid_; }
    Screen *GetScreen() const { return screen_; }
    const ZPairList<Layer> &Layers() const { return layers_; }

private:
    ZPairList<Layer> layers_{true};
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    DirtyGrid grid_;
    Screen *screen_ = nullptr;
};

}  // namespace engine
