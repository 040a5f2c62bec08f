#pragma once
// The colour target that every 3D drawer paints into, the clip rectangle they all respect,
// and the clear of the target's rows at the start of a 3D frame.

#include <cstdint>

namespace render3d {

// The target is always 480 pixels a row, whatever the clip rectangle; pixel (x, y) is
// element y x 480 + x.
constexpr int32_t TARGET_WIDTH = 480;
constexpr int32_t TARGET_HEIGHT = 640;
constexpr int32_t TARGET_PIXELS = TARGET_WIDTH * TARGET_HEIGHT;

// RGB565 pixels of the frame being drawn (480 x 640); owned by the display, set by each 3D
// layer before it draws.
extern uint16_t *RenderTarget;

// x0 and y0 inclusive, x1 and y1 exclusive. The cameras set it; the game's cameras always
// span the full width (x0 = 0, x1 = 480), which the row clears, the plasma, the gradient
// and the fillers' left clip rely on.
struct ClipRectangle {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// The whole 480 x 640 target until a camera says otherwise.
extern ClipRectangle ClipRect;

// Fills whole 384-pixel blocks from column 0 of row y0 with one colour: as many as fit in
// rows y0 to y1 - 1, so a height that is not a multiple of 4 leaves the tail of its last
// row as it was, and fewer than 384 pixels fill nothing.
void ClearScreenRows(uint16_t colour);

}  // namespace render3d
