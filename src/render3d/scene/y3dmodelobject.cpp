/*
 * Picks the render path of a model object and turns its three angles into the orientation matrix.
 */
#include "render3d/scene/y3dmodelobject.h"

#include "render3d/scene/renderpipeline.h"

namespace render3d {

void Y3DModelObject::Render(Y3DScene *scene, Y3DCamera *camera) {
    if (!camera) return;
    if (renderMode == 1)
        RenderModelMode1(*this, scene, *camera);
    else
        RenderModel(*this, scene, *camera);
}

int Y3DModelObject::GetRadarMarker(const Vec3 **position, uint16_t *colour) {
    // Points into this object, so it must not outlive it, and a later render can change the value.
    if (position) *position = &viewCentre;
    if (colour) *colour = 0xFFFF;
    return 1;
}

void Y3DModelObject::Init() {}

void Y3DModelObject::SetAngles(Angle ax, Angle ay, Angle az, Fixed scale) {
    angles[0] = ax << 16;
    angles[1] = ay << 16;
    angles[2] = az << 16;
    angleScale = scale;
    UpdateMatrixFromAngles();
}

void Y3DModelObject::UpdateMatrixFromAngles() {
    // Rotations do not commute, so the X, Y, Z order matters. An angle field of 0x18000 still
    // turns by 1.
    Mat3 m = MatMul(MatIdentity(), MatRotX(angles[0] >> 16));
    m = MatMul(m, MatRotY(angles[1] >> 16));
    orientation = MatMul(m, MatRotZ(angles[2] >> 16));
}

}  // namespace render3d
