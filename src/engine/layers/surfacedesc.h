#pragma once
// A draw target handed to layers and blitters: pixel (x, y) is at byte offset
// x * xPitch + y * yPitch from pixels; nothing outside clip may be written.

#include <cstdint>

#include "engine/layers/rect.h"

namespace engine {

struct SurfaceDesc {
    int bitsPerPixel = 16;
    int xPitch = 2;
    int yPitch = 0;
    uint8_t *pixels = nullptr;
    Rect clip;

    uint16_t *PixelAt(int x, int y) const {
        return reinterpret_cast<uint16_t *>(pixels + static_cast<intptr_t>(x) * xPitch +
                                            static_cast<intptr_t>(y) * yPitch);
    }
};

}  // namespace engine
