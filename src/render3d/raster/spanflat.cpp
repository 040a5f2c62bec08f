/*
 * Fills one row in a single colour, stepping depth from the left edge and writing colour and depth
 * together where the new key is smaller than the stored one.
 */
#include "render3d/raster/span_local.h"

#include <algorithm>

#include "render3d/raster/rasterizer.h"

namespace render3d {

void FlatSpan(int32_t xl, int32_t xr, int32_t rowIndex, uint16_t colour, int32_t zl, int32_t zr) {
    // Both ends round alike, so spans sharing an edge neither overlap nor gap: 2.5 to 5.25 fills
    // columns 3 and 4.
    int32_t x = (xl + 0x8000) >> 16;
    int32_t n = ((xr + 0x8000) >> 16) - x;
    if (n <= 0) return;
    // The one span that divides: flat faces are the cheapest to fill anyway.
    const int32_t dz = (zr - zl) / n;
    int32_t z = zl;
    if (x < ClipRect.x0) {
        const int32_t skipped = ClipRect.x0 - x;
        z += skipped * dz;
        n -= skipped;
        x = ClipRect.x0;
    }
    n = std::min(n, ClipRect.x1 - x);
    if (n <= 0) return;

    uint16_t *pixel = RenderTarget + rowIndex + x;
    uint16_t *depth = ZBuffer + rowIndex + x;
    for (int32_t i = 0; i < n; ++i, z += dz) {
        const uint32_t key = DepthKey(z);
        if (key < depth[i]) {
            pixel[i] = colour;
            depth[i] = static_cast<uint16_t>(key);
        }
    }
}

}  // namespace render3d
