#pragma once
// The camera: a viewport on the 480-pixel-wide target, a view matrix that turns a world
// offset from the camera into view space (x right, y down, z forward), a clip plane, the
// clear colour of the backdrop's row clear, and the point projection with a focal length of
// 512 pixels. Also the scratch buffers that every model render fills for one object.

#include <cstdint>

#include "render3d/math/mat3.h"
#include "render3d/scene/y3dobject.h"

namespace render3d {

// A projected vertex: screen x and y (or PROJECTED_OFF_SCREEN outside the guard band) and
// the view depth.
struct ProjectedVertex {
    int32_t x;
    int32_t y;
    int32_t z;
};

constexpr int32_t PROJECTED_OFF_SCREEN = 0x10000;
constexpr int SCRATCH_VERTICES = 1500;

// Scratch of the object being drawn, made by the first camera and kept for the program's
// life: projected vertices, and light words per normal (byte 3 red, byte 2 green or
// intensity, byte 1 blue).
extern ProjectedVertex *ProjectedVertices;
extern uint32_t *VertexLights;

class Y3DCamera : public Y3DObject {
public:
    // Stores the viewport (the clip rectangle becomes left, top, right, bottom) and the clip
    // plane distance; makes the scratch buffers when none exist; identity view, clear colour
    // from the colour builder. a and b are kept and not read.
    Y3DCamera(int top, int bottom, int left, int right, uint16_t a, uint16_t b, Fixed planeDistance);

    void Init() override;
    // Clip-plane normal (0, 0, 1.0).
    void ResetClipPlane();
    // Black through the colour builder's brightness and contrast.
    void UpdateClearColour();
    // View matrix columns: forward x up, -up, forward; then ResetClipPlane. Forward (0, 0, 1.0)
    // with up (0, -1.0, 0) gives the identity.
    void SetOrientation(const Vec3 &forward, const Vec3 &up);

    Vec3 clipNormal;
    Fixed clipDistance = 0;
    Mat3 view = MatIdentity();
    int16_t top = 0, bottom = 0, left = 0, right = 0;
    int16_t centreX = 0, centreY = 0;
    uint16_t unusedA = 0, unusedB = 0;
    uint16_t clearColour = 0;
};

// The screen position of a view-space point: out z = point z always; x and y only when
// z >= 513 (point / (z >> 9) + centre, toward zero, no guard band), else left as they were.
void ProjectPoint(const Y3DCamera &camera, const Vec3 &point, ProjectedVertex &out);

}  // namespace render3d
