#pragma once
// The model render pipeline: one model object from its world position to the face fillers.
// Range test, view transform, frustum test, choice of model by depth, vertex lighting,
// projection with a guard band, the per-face near test and back-face cull, and the far dot
// for objects beyond their last level of detail. Everything is integer.

#include <cstdint>

#include "render3d/raster/rasterizer.h"
#include "render3d/scene/y3dcamera.h"
#include "render3d/scene/y3dmesh.h"

namespace render3d {

class Y3DModelObject;
class Y3DScene;

// How far an object may be from the camera on each axis to be drawn: 8192.0.
constexpr int64_t RENDER_RANGE = 0x20000000;
// Faces whose doubled screen area is below this are back faces or too small to draw.
constexpr int32_t CULL_MIN_AREA = 6;
// Half the width of the projection guard band, in pixels from the centre.
constexpr int32_t GUARD_BAND = 320;

// The four face fillers the pipeline draws with; the defaults are the rasterizer's. Tests may
// replace them.
struct FaceFillers {
    void (*flat)(const RasterVertex &, const RasterVertex &, const RasterVertex &, uint16_t colour);
    void (*gouraud)(const RasterVertex &, const RasterVertex &, const RasterVertex &, uint16_t colour);
    void (*textured)(const RasterVertex &, const RasterVertex &, const RasterVertex &, int32_t material, int32_t dither);
    void (*litTextured)(const RasterVertex &, const RasterVertex &, const RasterVertex &, int32_t material,
                        int32_t dither);
};
extern FaceFillers ModelFillers;
FaceFillers DefaultFaceFillers();

// 1 when a sphere of the radius around the view-space centre may be seen: 0 when the centre
// lies before minimumZ, or beyond the sides of the 90-degree view by more than the radius.
int FrustumTest(const Vec3 &centre, Fixed radius, Fixed minimumZ);

// vertex = r vertex + t; out z = its z; when z > 512 out x and y = vertex / (z >> 9) plus the
// camera's centre, or PROJECTED_OFF_SCREEN when farther than GUARD_BAND pixels from it;
// when z <= 512 x and y are left as they were.
void ProjectVertex(const Y3DCamera &camera, Vec3 &vertex, ProjectedVertex &out, const Mat3 &r, const Vec3 &t);

// The light word of a view-space normal: intensity (colour brightness + |n.z| in 0..255 - 72,
// taken as unsigned and limited to 255) in the red, green and blue bytes.
uint32_t NormalLight(const Vec3 &viewNormal, int brightness);

// Render mode 0 and 1 of a model object; both write its in-range flag and, when in range, its
// view centre.
void RenderModel(Y3DModelObject &object, const Y3DScene *scene, const Y3DCamera &camera);
void RenderModelMode1(Y3DModelObject &object, const Y3DScene *scene, const Y3DCamera &camera);

}  // namespace render3d
