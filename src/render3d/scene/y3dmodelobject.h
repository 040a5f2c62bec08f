#pragma once
// A 3D object drawn from cached models: up to three levels of detail chosen by the object's
// depth in view space, and a single pixel beyond the last. The game objects derive from it,
// fill the model slots and depths, and call its Render from their own.

#include <cstdint>

#include "render3d/math/mat3.h"
#include "render3d/scene/y3dobject.h"

namespace render3d {

constexpr int LOD_LEVELS = 3;
constexpr int NO_MODEL = -1;

class Y3DModelObject : public Y3DObject {
public:
    // At the origin, no models, identity orientation.
    Y3DModelObject() = default;

    // Render mode 1 draws with RenderModelMode1, any other mode with RenderModel.
    void Render(Y3DScene *scene, Y3DCamera *camera) override;
    // The view centre of the last render, colour 0xFFFF; always non-zero.
    int GetRadarMarker(const Vec3 **position, uint16_t *colour) override;
    void Init() override;

    // Angle fields = each value << 16 (Angle units in the integer part), then the
    // orientation is rebuilt; scale is kept and not read by the renderer.
    void SetAngles(Angle ax, Angle ay, Angle az, Fixed scale);
    // Orientation = RotZ(az) x RotY(ay) x RotX(ax) from the angle fields' integer parts.
    void UpdateMatrixFromAngles();

    int32_t renderMode = 0;
    int32_t inRange = 0;     // 1 when the last render found the object within 8192.0 per axis
    int32_t modelSlot[LOD_LEVELS] = {NO_MODEL, NO_MODEL, NO_MODEL};  // near, middle, far
    Fixed lodDepth[LOD_LEVELS] = {};  // view depth up to which each model is used
    Vec3 viewCentre;                  // the object's position in view space at the last render
    Mat3 orientation = MatIdentity(); // object to world
    Fixed angles[3] = {};
    Fixed angleScale = FIXED_ONE;
};

}  // namespace render3d
