#pragma once
// The colour of a texel under light, shared by the texture spans and the texture fillers.

#include <algorithm>
#include <cstdint>

namespace render3d {

// Intensity 0 to 31 of a light ramp value (the byte in the integer part, >> 3). A ramp that
// dips a hair below zero at the dark end of a long span counts as zero, not as full light.
inline uint32_t Intensity(uint32_t light) {
    return static_cast<uint32_t>(std::max(static_cast<int32_t>(light), 0)) >> 19;
}

// A spread colour (R5 << 21 | G6 << 10 | B5) with each channel scaled by intensity / 32:
// the fields are far enough apart that one multiply scales all three.
inline uint16_t LitTexel(uint32_t spread, uint32_t intensity) {
    const uint32_t w = (spread * intensity) >> 5;
    return static_cast<uint16_t>(((w >> 10) & 0xF800) | ((w >> 5) & 0x07E0) | (w & 0x1F));
}

}  // namespace render3d
