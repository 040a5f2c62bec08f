#pragma once
// The 3D view layer: a sprite layer that first draws its backdrop (z-buffer clear, sky,
// background sprites placed, stars, tunnel) and then its own sprites. It invalidates itself
// whole in every frame, and draws the backdrop once per frame however many dirty rectangles
// the stack hands it, so that the plasma and the tunnel advance once a frame.

#include <cstdint>
#include <memory>

#include "engine/sprite/spritelayer.h"
#include "render3d/backdrop/y3dbackground.h"

namespace render3d {

class Y3DScene;
class Y3DCamera;

class View3DElement : public engine::SpriteLayer {
public:
    // Scene and camera are not owned; the backdrop is made with backdropFlags and black fog,
    // and shows its background sprites in this layer.
    View3DElement(Y3DScene *scene, Y3DCamera *camera, uint32_t backdropFlags);
    // Deletes the backdrop (its sprites leave this layer first), then the sprites.
    ~View3DElement() override;

    // The backdrop into the surface's pixels once a frame, then the sprites inside the clip.
    void Draw(const engine::SurfaceDesc &surface) override;
    // Invalidates the whole layer so that every frame redraws it.
    void PrepareDraw() override;
    // Sets the width; the height stays what the stack gave.
    virtual void SetExtent(int w, int h);
    virtual void SetSlot8Pair(int a, int b);
    // Invalidates (0, 0, width, height) in the owning stack.
    virtual void InvalidateAll();
    // Channels 0 to 255, handed to the backdrop as 5-, 6- and 5-bit values.
    void SetFogColor(int r1, int g1, int b1, int r2, int g2, int b2);

    Y3DBackground *Backdrop() const { return backdrop_.get(); }
    Y3DScene *Scene() const { return scene_; }
    Y3DCamera *Camera() const { return camera_; }

private:
    Y3DScene *scene_;
    Y3DCamera *camera_;
    std::unique_ptr<Y3DBackground> backdrop_;
    int pairA_ = 0, pairB_ = 0;
    bool backdropDrawn_ = false;  // in the frame being drawn
};

}  // namespace render3d
