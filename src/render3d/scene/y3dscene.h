#pragma once
// A container of 3D objects seen through one camera: it updates them once a tick (deleting
// those that ask for it) and renders them once a frame into the layer's surface. There is no
// sorting: the z-buffer orders the pixels. The game's scene derives from it.

#include <cstdint>

#include "engine/layers/surfacedesc.h"
#include "render3d/scene/y3dobject.h"

namespace render3d {

class SceneLayerElement;

class Y3DScene : public Y3DObject {
public:
    // No camera and no children yet; owner (the scene layer that draws the scene, or null)
    // is kept for the derived scene and not owned.
    explicit Y3DScene(SceneLayerElement *owner = nullptr);
    // Deletes the objects still in the list.
    ~Y3DScene() override;

    using Y3DObject::Render;
    using Y3DObject::Update;

    // Pushes the object at the head of the list (the scene owns it from now on), then calls
    // its Init.
    void AddObject(Y3DObject *object);
    // Unlinks the object (not deleted; its own links are left as they were).
    void RemoveObject(Y3DObject *object);
    // The camera the children are updated and rendered with; not owned.
    void SetCamera(Y3DCamera *newCamera) { camera = newCamera; }

    // Makes surface the rasterizer's target and renders each child from the head on; the
    // surface's pixels are the back buffer's origin. renderValue is passed on by the scene
    // layer and not read here.
    virtual void Render(const engine::SurfaceDesc &target, int renderValue = 0);
    // Updates each child from the head on; a child that returns 0 is deleted. The next link is
    // read before each update, so a child may unlink or delete itself, or be deleted by its
    // result; an update must not delete other children (scenes that allow that defer their
    // deletions).
    virtual void Update(Y3DCamera *updateCamera);

    Y3DObject *Head() const { return children; }
    // Counts every AddObject and RemoveObject: a walk that lets its updates change the list
    // sees from it whether they did.
    uint64_t ListChanges() const { return listChanges_; }

    Y3DCamera *camera = nullptr;
    Y3DObject *children = nullptr;
    // The layer that owns and draws this scene, or null. The layer deletes the scene with
    // itself, so the link never outlives its target.
    SceneLayerElement *owner;
    engine::SurfaceDesc surface;  // the target of the frame being rendered (a copy)
    int32_t lighting = 0;                          // non-zero lights the model objects

private:
    uint64_t listChanges_ = 0;
};

}  // namespace render3d
