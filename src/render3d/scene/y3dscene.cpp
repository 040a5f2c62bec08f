/*
 * Keeps the objects in an intrusive list, newest first, so updating and rendering both run from
 * the latest addition to the oldest.
 */
#include "render3d/scene/y3dscene.h"

#include "render3d/raster/rendertarget.h"

namespace render3d {

Y3DScene::Y3DScene(SceneLayerElement *sceneOwner) : owner(sceneOwner) {}

Y3DScene::~Y3DScene() {
    while (children) {
        Y3DObject *object = children;
        // Unlinking first moves the head on, which ends the loop and keeps the deleted object out
        // of the list.
        RemoveObject(object);
        delete object;
    }
}

void Y3DScene::AddObject(Y3DObject *object) {
    if (!object) return;
    ++listChanges_;
    object->next = children;
    object->prev = nullptr;
    if (children) children->prev = object;
    children = object;
    object->Init();
}

// The object must be in this list, since its own links are used to patch its neighbours.
void Y3DScene::RemoveObject(Y3DObject *object) {
    if (!object) return;
    ++listChanges_;
    if (object->prev) object->prev->next = object->next;
    if (object->next) object->next->prev = object->prev;
    if (children == object) children = object->next;
}

void Y3DScene::Render(const engine::SurfaceDesc &target, int) {
    surface = target;
    RenderTarget = reinterpret_cast<uint16_t *>(target.pixels);
    for (Y3DObject *object = children; object; object = object->next) object->Render(this, camera);
}

void Y3DScene::Update(Y3DCamera *) {
    Y3DObject *object = children;
    while (object) {
        Y3DObject *following = object->next;
        // No unlinking here: a child that returns 0 without having removed itself would leave a
        // dangling pointer in the list.
        if (!object->Update(this, camera)) delete object;
        object = following;
    }
}

}  // namespace render3d
