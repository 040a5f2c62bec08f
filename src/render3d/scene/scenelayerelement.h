#pragma once
// The scene layer: draws a 3D scene (in a mission the game's scene) above the 3D view layer
// through the scene's render operation, once per frame however many dirty rectangles the
// stack hands it. It owns the scene.

#include <cstdint>
#include <memory>

#include "engine/layers/layer.h"
#include "render3d/scene/y3dscene.h"

namespace render3d {

class SceneLayerElement : public engine::Layer {
public:
    // Takes ownership of scene.
    explicit SceneLayerElement(Y3DScene *scene);
    // Deletes the scene.
    ~SceneLayerElement() override;

    // The scene's render into the surface's pixels, once a frame.
    void Draw(const engine::SurfaceDesc &surface) override;
    // Marks the start of a frame.
    void PrepareDraw() override;
    virtual void SetExtent(int w, int h);
    virtual void SetSlot8Pair(int a, int b);

    Y3DScene *Scene() const { return scene_.get(); }

    int32_t renderValue = 0;

private:
    std::unique_ptr<Y3DScene> scene_;
    int32_t unusedOne_ = 1;
    int pairA_ = 0, pairB_ = 0;
    bool drawn_ = false;  // in the frame being drawn
};

}  // namespace render3d
