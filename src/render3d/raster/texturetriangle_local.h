#pragma once
// The whole-triangle texture fillers behind DrawTexturedTriangle and DrawLitTexturedTriangle:
// one function per texture width, lighting and dithering, each drawing exactly what the
// shared scan with the matching row span of SpanTable draws.

#include <cstdint>

#include "render3d/raster/palettedtexture.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/raster/span_local.h"

namespace render3d {

// Draws the triangle abc (corners in any order) with the texture, whose log2Width the entry
// was chosen for; the caller holds the texture for the call.
using TextureTriangleFunction = void (*)(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                                         const PalettedTexture &texture);

// Indexed like SpanTable: (log2 width - 4), + SPAN_TABLE_DITHERED, + SPAN_TABLE_LIT.
extern const TextureTriangleFunction TextureTriangleTable[SPAN_TABLE_SIZE];

}  // namespace render3d
