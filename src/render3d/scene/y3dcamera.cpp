/*
 * Builds a camera's viewport and view matrix and projects view-space points through them.
 * Constructing a camera also sets up state outside it: the shared scratch buffers and the
 * rasterizer's clip rectangle.
 */
#include "render3d/scene/y3dcamera.h"

#include "engine/image/colorconvert.h"
#include "render3d/raster/rendertarget.h"

namespace render3d {

// Null until the first camera is constructed, so one must exist before a render writes here.
ProjectedVertex *ProjectedVertices = nullptr;
uint32_t *VertexLights = nullptr;

Y3DCamera::Y3DCamera(int viewTop, int viewBottom, int viewLeft, int viewRight, uint16_t a, uint16_t b,
                     Fixed planeDistance)
    : clipDistance(planeDistance),
      top(static_cast<int16_t>(viewTop)),
      bottom(static_cast<int16_t>(viewBottom)),
      left(static_cast<int16_t>(viewLeft)),
      right(static_cast<int16_t>(viewRight)),
      unusedA(a),
      unusedB(b) {
    // Value-initialised, so a light byte that nothing writes is 0 rather than garbage.
    if (!ProjectedVertices) ProjectedVertices = new ProjectedVertex[SCRATCH_VERTICES]();
    if (!VertexLights) VertexLights = new uint32_t[SCRATCH_VERTICES]();
    centreX = static_cast<int16_t>((static_cast<uint16_t>(left) + static_cast<uint16_t>(right)) / 2);
    centreY = static_cast<int16_t>((static_cast<uint16_t>(top) + static_cast<uint16_t>(bottom)) / 2);
    Init();
    ResetClipPlane();
    // Global, so a camera constructed later replaces this rectangle.
    ClipRect = {left, top, right, bottom};
    UpdateClearColour();
}

void Y3DCamera::Init() {}

void Y3DCamera::ResetClipPlane() { clipNormal = {0, 0, FIXED_ONE}; }

void Y3DCamera::UpdateClearColour() {
    clearColour = engine::ConvertColor(engine::IMG_RGB565 | engine::COLORCORRECT, 0, 0, 0);
}

void Y3DCamera::SetOrientation(const Vec3 &forward, const Vec3 &up) {
    const Vec3 r = VecCross(forward, up);
    const Vec3 down = {-up.x, -up.y, -up.z};
    const Vec3 columns[3] = {r, down, forward};
    for (int c = 0; c < 3; ++c) {
        // Moves 1.0 from 0x10000 to 0x40000000, the matrix scale; forward and up should be
        // perpendicular unit vectors, or the view also scales or skews.
        view.m[0 + c] = columns[c].x << 14;
        view.m[3 + c] = columns[c].y << 14;
        view.m[6 + c] = columns[c].z << 14;
    }
    ResetClipPlane();
}

void ProjectPoint(const Y3DCamera &camera, const Vec3 &point, ProjectedVertex &out) {
    out.z = point.z;
    // Below 512 the shift would give a zero divisor. At z = 2.0 (131072) q is 256, so x = 1.0
    // (65536) lands 256 pixels right of the centre.
    if (point.z < 513) return;
    const int32_t q = point.z >> 9;
    out.x = point.x / q + camera.centreX;
    out.y = point.y / q + camera.centreY;
}

}  // namespace render3d
