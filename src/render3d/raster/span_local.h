#pragma once
// The span back end of the triangle fillers: one call fills one row between a left and a
// right edge value, interpolating depth and its filler's ramps, clipping to the clip
// rectangle's columns and writing only the pixels that pass the depth rule. x and the ramps
// are 16.16 with the whole value in the integer part; z is raw view depth.
//
// Coverage differs between the families: the flat and gouraud spans round both ends to the
// nearest column and leave the right one out; the texture and glow spans truncate the start
// and include both ends. Every pixel has its own depth test; only the texture spans treat
// the aligned pairs of a row as pairs (the pair rejection and the dither).

#include <cstdint>

#include "render3d/raster/palettedtexture.h"

namespace render3d {

// Columns (xl + 0.5) to (xr + 0.5) - 1, in target row rowIndex / 480, in one colour.
void FlatSpan(int32_t xl, int32_t xr, int32_t rowIndex, uint16_t colour, int32_t zl, int32_t zr);

// Light ramps of a gouraud span: the red, green and blue factors (0 to 255 in 16.16).
struct SpanLight {
    int32_t red;
    int32_t green;
    int32_t blue;
};

// As FlatSpan, each channel of the colour scaled by its light factor / 256.
void GouraudSpan(int32_t xl, int32_t xr, int32_t rowIndex, uint16_t colour, int32_t zl, int32_t zr,
                 SpanLight left, SpanLight right);

// Columns xl >> 16 to xr >> 16 of a glow row: adds level-dependent multiples of the colour
// unit onto the target (saturating), writing depth.
void GlowSpan(int32_t xl, int32_t xr, uint16_t *targetRow, uint16_t *depthRow, uint16_t unit, int32_t levelLeft,
              int32_t levelRight, int32_t zl, int32_t zr);

// The edge values of one textured row, left then right. u and v wrap modulo 2^32, so the
// texture repeats; light is the intensity byte in 16.16 (lit spans only).
struct TextureSpanEnds {
    int32_t xl;
    int32_t xr;
    uint32_t ul;
    uint32_t vl;
    uint32_t ur;
    uint32_t vr;
    int32_t zl;
    int32_t zr;
    uint32_t lightLeft;
    uint32_t lightRight;
};

// Columns xl >> 16 to xr >> 16 of a textured row; the rows are the target's and the depth
// buffer's rows of the span (480 pixels each). The span addresses the texture as a square of
// its width that repeats both ways: plain spans show texels through the RGB565 palette, lit
// ones through the spread palette.
using TextureSpanFunction = void (*)(const TextureSpanEnds &ends, uint16_t *targetRow, uint16_t *depthRow,
                                     const PalettedTexture &texture);

// The 20 texture spans: (log2 width - 4) + 5 when dithered, plus 10 for the lit families.
// 0-4 plain, 5-9 plain dithered, 10-14 lit, 15-19 lit dithered; widths 16 to 256.
constexpr int SPAN_TABLE_SIZE = 20;
constexpr int SPAN_TABLE_DITHERED = 5;
constexpr int SPAN_TABLE_LIT = 10;
extern const TextureSpanFunction SpanTable[SPAN_TABLE_SIZE];

}  // namespace render3d
