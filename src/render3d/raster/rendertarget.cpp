#include "render3d/raster/rendertarget.h"

#include "engine/blit/pixelcopy.h"

namespace render3d {

uint16_t *RenderTarget = nullptr;
ClipRectangle ClipRect = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};

namespace {

// The display's block fill works in blocks of 384 pixels (768 bytes).
constexpr int32_t FILL_BLOCK_PIXELS = 384;

}  // namespace

void ClearScreenRows(uint16_t colour) {
    const int32_t blocks = ((ClipRect.y1 - ClipRect.y0) * TARGET_WIDTH) / FILL_BLOCK_PIXELS;
    if (blocks < 1) return;
    engine::ArmFillPixels16(RenderTarget + ClipRect.y0 * TARGET_WIDTH, colour, blocks);
}

}  // namespace render3d
