#pragma once
// The face fillers: every model face reaches the screen through one of these. Each takes the
// corners in any order and winding, clips to the clip rectangle and writes only the pixels
// that pass the depth rule.

#include <cstdint>

#include "render3d/raster/rasterizer.h"
#include "render3d/raster/span_local.h"

namespace render3d {

// One RGB565 colour.
void DrawFlatTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour);

// The colour's channels scaled by light factors interpolated from the corners' light words
// (red by byte 3, green by byte 2, blue by byte 1; 256 would be full).
void DrawGouraudTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour);

// The material's texture through its RGB565 palette, dithered when dither is non-zero (the
// value of DitherTexturesFlag). The slot counts by its low 16 bits, signed; a slot without a
// texture, or a texture wider than 256, draws nothing.
void DrawTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, int32_t materialSlot,
                          int32_t dither);

// The material's texture through its spread palette, scaled by the intensity interpolated
// from byte 2 of the corners' light words.
void DrawLitTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                             int32_t materialSlot, int32_t dither);

// The same with the texture itself (held by the caller for the call).
void DrawTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                          const PalettedTexture &texture, int32_t dither);
void DrawLitTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                             const PalettedTexture &texture, int32_t dither);

}  // namespace render3d
