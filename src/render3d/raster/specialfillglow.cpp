// The glow triangle's front end: the common scan conversion with the level and depth ramps.

#include "render3d/raster/span_local.h"
#include "render3d/raster/specialfill.h"
#include "render3d/raster/trianglesetup_local.h"

namespace render3d {

void DrawGlowTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t unit) {
    auto level = [](const RasterVertex &vertex) { return std::array<uint32_t, 1>{vertex.v}; };
    ScanTriangle<1>(a, b, c, level,
                    [unit](int32_t y, const TriangleEdge<1> &left, const TriangleEdge<1> &right) {
                        const int32_t row = y * TARGET_WIDTH;
                        GlowSpan(left.x, right.x, RenderTarget + row, ZBuffer + row, unit,
                                 static_cast<int32_t>(left.ramp[0]), static_cast<int32_t>(right.ramp[0]), left.z,
                                 right.z);
                    });
}

}  // namespace render3d
