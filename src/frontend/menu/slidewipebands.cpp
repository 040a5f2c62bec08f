// The wipe's inner loop: one memmove and one fill per moving row.

#include <algorithm>
#include <cstring>

#include "frontend/menu/slidewipelayer.h"

namespace frontend {

// Shifts the rows of a 16-bit picture in place, in pairs of bands: the upper band of a pair goes
// left, the lower one right, and the vacated pixels turn 0. Rows must be packed, with width as the
// pitch.
void ShiftWipeBands(uint16_t *pixels, int width, int height, int shiftPixels, int bandHeight, int bandStep) {
    if (width <= 0 || height <= 0 || bandHeight <= 0 || shiftPixels <= 0) return;
    const int shift = std::min(shiftPixels, width);
    const int keep = width - shift;
    // Only whole pairs count: height 490 with bands of 16 gives 15 pairs, and the last 10 rows
    // stay put.
    const int pairs = height / (2 * bandHeight);
    const int moving = std::min(pairs, bandStep + 1);  // pairs 0..bandStep
    for (int k = 0; k < moving; ++k) {
        const int even = 2 * k * bandHeight;
        for (int y = even; y < even + bandHeight; ++y) {
            uint16_t *row = pixels + static_cast<size_t>(y) * width;
            // Source and destination overlap, which memcpy does not allow.
            std::memmove(row, row + shift, static_cast<size_t>(keep) * sizeof(uint16_t));
            std::fill(row + keep, row + width, uint16_t{0});
        }
        for (int y = even + bandHeight; y < even + 2 * bandHeight; ++y) {
            uint16_t *row = pixels + static_cast<size_t>(y) * width;
            std::memmove(row + shift, row, static_cast<size_t>(keep) * sizeof(uint16_t));
            std::fill(row, row + shift, uint16_t{0});
        }
    }
}

}  // namespace frontend
