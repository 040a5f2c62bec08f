#pragma once
// The interface of everything the 3D view draws: the camera, the backdrop, the scene
// container, the model objects (and with them every game object), sprite effects and laser
// shots. A scene keeps its objects in a doubly linked list through next and prev.

#include <cstdint>
#include <string>

#include "render3d/math/vec3.h"
#include "render3d/math/vec64.h"

namespace render3d {

class Y3DScene;
class Y3DCamera;

class Y3DObject {
public:
    Y3DObject() = default;
    virtual ~Y3DObject() = default;
    Y3DObject(const Y3DObject &) = delete;
    Y3DObject &operator=(const Y3DObject &) = delete;

    // Draws the object for the camera into the rasterizer's target; the base draws nothing.
    virtual void Render(Y3DScene *scene, Y3DCamera *camera);
    // A message the game's scene broadcasts to its effects (or an object forwards): code is
    // a game-object message code, a and b its values, sender the object it concerns (may be
    // null). Returns 1 by convention (the base too); no caller reads it. Must not delete or
    // unlink any object: the broadcast is walking the scene's lists.
    virtual int HandleMessage(Y3DScene *scene, int code, int32_t a, int32_t b, Y3DObject *sender);
    // One tick. Non-zero keeps the object; 0 asks the container to delete it, and the object
    // has already taken itself out of the container's list. The base returns 1.
    virtual int Update(Y3DScene *scene, Y3DCamera *camera);
    // Non-zero when the object shows on the radar, with its view-space position (owned by the
    // object) and colour; the base gives a null position and returns 0.
    virtual int GetRadarMarker(const Vec3 **position, uint16_t *colour);
    // Called when the object is added to a scene; the base does nothing.
    virtual void Init();
    // "Abstract Y3DObject" for every object.
    std::string GetName() const;

    Y3DObject *next = nullptr;
    Y3DObject *prev = nullptr;
    Vec64 position;
};

}  // namespace render3d
