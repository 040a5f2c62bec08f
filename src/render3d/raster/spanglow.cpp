/*
 * Adds light to one row of the target: level and depth step together from the left edge past any
 * clipped columns, and pixels that pass the depth test are brightened by level.
 */
#include <algorithm>

#include "render3d/raster/rasterizer.h"
#include "render3d/raster/span_local.h"
#include "render3d/raster/specialfill.h"

namespace render3d {

void GlowSpan(int32_t xl, int32_t xr, uint16_t *targetRow, uint16_t *depthRow, uint16_t unit, int32_t levelLeft,
              int32_t levelRight, int32_t zl, int32_t zr) {
    const int32_t firstColumn = xl >> 16;
    int32_t n = ((xr - xl) >> 16) + 1;
    if (n <= 0) return;
    const int32_t r = Reciprocal(n);
    const int32_t dLevel = RampStep(levelRight - levelLeft, r);
    const int32_t dz = RampStep(zr - zl, r);

    int32_t level = levelLeft;
    int32_t z = zl;
    int32_t x = firstColumn;
    const int32_t skipped = ClipRect.x0 - firstColumn;
    if (skipped > 0) {
        level += skipped * dLevel;
        z += skipped * dz;
        n -= skipped;
        x = ClipRect.x0;
    }
    n = std::min(n, ClipRect.x1 - x);
    if (n <= 0) return;

    uint16_t *const pixel = targetRow + x;
    uint16_t *const depth = depthRow + x;
    for (int32_t i = 0; i < n; ++i, level += dLevel, z += dz) {
        const uint32_t key = DepthKey(z);
        if (key >= depth[i]) continue;
        // t runs from -16 to 15 across the level; the glow is brightest at its middle.
        const int32_t t = (level >> 19) - 16;
        // Whole level 0 gives t = -16 and k = 7, 128 gives t = 0 and k = 15, 255 gives t = 15 and
        // k = 8.
        const int32_t k = t >= 0 ? 15 - (t >> 1) : 15 + (t >> 1);
        const uint16_t added = static_cast<uint16_t>(k * unit);
        if (added != 0) pixel[i] = SaturatingAdd565(added, pixel[i]);
        // Stored even when nothing was added, so a later pixel here with an equal or larger key is
        // rejected.
        depth[i] = static_cast<uint16_t>(key);
    }
}

}  // namespace render3d
