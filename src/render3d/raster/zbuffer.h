#pragma once
// The depth buffer shared by every 3D drawer, and the depth rule they all follow: a pixel's
// key is its view depth z >> 10 taken as unsigned (so a negative z is farther than
// anything), smaller is nearer, and a pixel is drawn only when its key is strictly below the
// stored value, which then becomes the key. Cleared pixels hold 0xFFFF; keys of 0xFFFF and
// above never pass over them.

#include <cstdint>

#include "render3d/math/fixedmath.h"

namespace render3d {

constexpr uint16_t DEPTH_CLEAR = 0xFFFF;

// 480 x 640 stored keys, indexed like the target; made by InitRasterizer.
extern uint16_t *ZBuffer;

// The depth key of a view depth (compare it with a stored value in 32 bits: never truncate
// it to 16 first).
inline uint32_t DepthKey(Fixed z) { return static_cast<uint32_t>(z) >> 10; }

// Every pixel of the clip rectangle becomes 0xFFFF; nothing outside it changes.
void ClearZBuffer();

}  // namespace render3d
