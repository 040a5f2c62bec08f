#pragma once
// The present's pixel copy between two 16-bit surfaces of any pitches, and the block fill
// of the 3D renderer's screen clear.

#include <cstdint>

#include "engine/layers/rect.h"
#include "engine/layers/surfacedesc.h"

namespace engine {

// Copies the rectangle's pixels from src to dst; pixel (x, y) lies at x * xPitch + y * yPitch
// bytes from each descriptor's pixels (only the first four fields are used). With whole set
// the caller promises that the rectangle starts at (0, 0) and covers both surfaces entirely,
// so that surfaces of equal pitches are copied as one block.
void CopyRect16(const SurfaceDesc &src, const SurfaceDesc &dst, const Rect &rect, bool whole);

// Writes colour into blocks x 384 consecutive pixels (768 bytes a block); nothing for
// blocks below 1.
void ArmFillPixels16(uint16_t *dst, uint16_t colour, int blocks);

}  // namespace engine
