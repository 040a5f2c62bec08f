/*
 * Defaults for objects that override nothing: they draw nothing, survive every tick and stay off
 * the radar, with the caller's colour left unwritten.
 */
#include "render3d/scene/y3dobject.h"

namespace render3d {

void Y3DObject::Render(Y3DScene *, Y3DCamera *) {}

int Y3DObject::HandleMessage(Y3DScene *, int, int32_t, int32_t, Y3DObject *) { return 1; }

int Y3DObject::Update(Y3DScene *, Y3DCamera *) { return 1; }

int Y3DObject::GetRadarMarker(const Vec3 **position, uint16_t *colour) {
    if (position) *position = nullptr;
    (void)colour;
    return 0;
}

void Y3DObject::Init() {}

std::string Y3DObject::GetName() const { return "Abstract Y3DObject"; }

}  // namespace render3d
