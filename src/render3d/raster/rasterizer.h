#pragma once
// The software rasterizer's shared state: the target, the depth buffer, the clip rectangle
// and the reciprocal table (rendertarget.h, zbuffer.h, reciprocal.h), the filler input
// vertex and the texture-dither switches, and the start-up that makes the buffers.
// Everything here is main-thread state for one frame at a time.

#include <cstdint>

#include "render3d/math/fixedmath.h"
#include "render3d/math/reciprocal.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/raster/zbuffer.h"

namespace render3d {

// A corner of a screen triangle as the fillers take it.
struct RasterVertex {
    int32_t x;       // whole pixels
    int32_t y;
    uint32_t u;      // whole texels; wraps around the texture (the glow carries its level in v)
    uint32_t v;
    Fixed z;         // view depth
    uint32_t light;  // byte 3 red factor, byte 2 green factor or intensity, byte 1 blue factor
};

// Non-zero selects the dithered texture spans; the 3D views copy the player's setting here.
extern int32_t DitherTexturesFlag;
// Parity (0 or 1) of the row a textured triangle is filling; the dithered spans read it.
extern int32_t DitherRowParity;

// Makes the depth buffer and the reciprocal table and starts the material cache afresh,
// freeing every cached model with the materials it refers to (at start-up, before any camera).
void InitRasterizer();
// Frees the buffers, every model and every material; the game never calls it (all live to
// the end).
void ShutdownRasterizer();

}  // namespace render3d
