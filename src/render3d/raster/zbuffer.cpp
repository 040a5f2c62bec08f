/*
 * Resets the depth keys inside the clip rectangle to the farthest value.
 */
#include "render3d/raster/zbuffer.h"

#include <algorithm>

#include "render3d/raster/rendertarget.h"

namespace render3d {

// Must point at the buffer before ClearZBuffer runs with a non-empty clip rectangle.
uint16_t *ZBuffer = nullptr;

void ClearZBuffer() {
    const ClipRectangle clip = ClipRect;
    if (clip.y1 <= clip.y0 || clip.x1 <= clip.x0) return;
    if (clip.x0 == 0 && clip.x1 == TARGET_WIDTH) {
        // Whole rows: one contiguous run.
        std::fill_n(ZBuffer + clip.y0 * TARGET_WIDTH, (clip.y1 - clip.y0) * TARGET_WIDTH, DEPTH_CLEAR);
        return;
    }
    // A narrower clip goes row by row, keeping the keys beside it.
    for (int32_t y = clip.y0; y < clip.y1; ++y)
        std::fill_n(ZBuffer + y * TARGET_WIDTH + clip.x0, clip.x1 - clip.x0, DEPTH_CLEAR);
}

}  // namespace render3d
