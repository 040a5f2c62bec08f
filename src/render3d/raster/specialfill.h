#pragma once
// Fills that paint the target directly rather than model faces: the animated plasma and the
// dithered four-corner gradient of the sky, the saturating additive blit of the tunnel's
// flare, and the additive glow triangle that laser beams are built from.

#include <cstdint>

#include "render3d/raster/rasterizer.h"

namespace render3d {

// The RGB565 sum of s onto d, each channel saturating at its maximum. The lowest bit of red
// and of green is dropped from both first, so that each field's carry lands in a free bit.
inline uint16_t SaturatingAdd565(uint16_t s, uint16_t d) {
    uint32_t t = (d & 0xF7DFu) + (s & 0xF7DFu);
    if (t & 0x20) t |= 0x1F;
    if (t & 0x800) t |= 0x7E0;
    if (t & 0x10000) t |= 0xF800;
    return static_cast<uint16_t>(t);
}

// The phase counters of the plasma: zero at start-up, advanced by every DrawPlasma.
struct PlasmaPhaseCounters {
    int32_t p0;
    int32_t p1;
    int32_t p2;
};
extern PlasmaPhaseCounters PlasmaPhase;

// floor(128 + 127.5 cos(2 pi i / 256)) for i = 0 to 255.
const uint8_t *PlasmaWave();

// Advances the phase, then fills the clip rectangle's whole 8 x 8 cells (from column 0) with
// the plasma seen from offset (ox, oy); rows and columns short of a cell stay as they were.
void DrawPlasma(int32_t ox, int32_t oy);

// Fills the clip rectangle's whole 16 x 8 cells (from column 0) with the dithered gradient
// between the corners c0 top-left, c1 top-right, c2 bottom-right, c3 bottom-left.
void DrawGradient4(uint16_t c0, uint16_t c1, uint16_t c2, uint16_t c3);

// Adds the w x h image (rows of w pixels, owned by the caller) onto the target at (x, y),
// saturating; pixels of value 0 are skipped and the parts outside the target are dropped.
void BlitAdditive(const uint16_t *source, int32_t x, int32_t y, int32_t w, int32_t h);

// A depth-tested, depth-written additive triangle: each pixel adds a multiple 7 to 15 of the
// colour unit, brightest where the level (the corners' v, 0 to 255) is 128.
void DrawGlowTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t unit);

}  // namespace render3d
