#pragma once
// The whole-triangle gouraud filler behind DrawGouraudTriangle where SSE2 is there: it draws
// exactly what the shared scan with GouraudSpan draws.

#include <cstdint>

#include "render3d/raster/rasterizer.h"

namespace render3d {

#if defined(__SSE2__)
// The triangle abc (corners in any order) in the colour under the corners' light factors.
void LaneGouraudTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour);
#endif

}  // namespace render3d
