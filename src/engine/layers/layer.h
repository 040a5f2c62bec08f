#pragma once
// One rectangular display element of a layer stack: a sprite layer, a fade layer, the 3D
// view, the radar, a menu page. A change to what a layer shows is reported with Invalidate
// (or LayerStack::Invalidate with the affected rectangle) before the change for the old
// area and after it for the new one; the stack redraws only what was reported.

#include <cstdint>

#include "engine/layers/rect.h"
#include "engine/layers/surfacedesc.h"

namespace engine {

class LayerStack;

// Layer::flags bits.
constexpr uint32_t LAYER_SCROLL_REDRAWS = 8;    // a scroll change invalidates the layer
constexpr uint32_t LAYER_FADE = 16;             // set by the fade layer; nothing reads it
constexpr uint32_t LAYER_STACK_SIZED = 32;      // the stack sets the layer's size to its own
constexpr uint32_t LAYER_FOLLOWS_SCROLL = 64;   // the layer's scroll follows the stack's

// Layer::kind values.
constexpr int LAYER_KIND_SPRITE = 14;  // sprite and fade layers
constexpr int LAYER_KIND_OTHER = 8;

class Layer {
public:
    Layer() = default;
    // A layer still in a stack is taken out of it first; nothing is invalidated.
    virtual ~Layer();
    Layer(const Layer &) = delete;
    Layer &operator=(const Layer &) = delete;

    // Moves the layer (stack coordinates), invalidating the old and the new rectangle; a
    // layer never placed before only invalidates the new one.
    virtual void SetPosition(int x, int y);
    // Resizes the layer, invalidating the old and the new rectangle.
    virtual void SetSize(int w, int h);
    // Sets the content offset; invalidates only with LAYER_SCROLL_REDRAWS.
    virtual void SetScroll(int x, int y);
    // Draws the part of the layer inside target.clip and nothing outside it; the target's
    // pixels are the stack's origin and its clip is in stack coordinates.
    virtual void Draw(const SurfaceDesc &target) = 0;
    // Called once a frame, before the stack draws anything, while the layer is visible.
    virtual void PrepareDraw() {}
    // Reports the whole layer to its stack and sets wholeLayerDirty; nothing while detached.
    virtual void Invalidate();

    Rect Bounds() const { return {x_, y_, x_ + w_, y_ + h_}; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    LayerStack *Owner() const { return owner_; }

    int kind = LAYER_KIND_OTHER;
    uint32_t flags = 0;
    int wholeLayerDirty = 1;  // read and cleared by the sprite layer
    int visible = 1;          // bit 0: the stack prepares and draws the layer

private:
    friend class LayerStack;

    LayerStack *owner_ = nullptr;
    bool placed_ = false;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
};

}  // namespace engine
