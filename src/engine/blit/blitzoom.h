#pragma once
// Zoomed blits of a plain image frame: nearest-pixel scaling, and scaling that averages
// four samples per target pixel.

#include "engine/blit/blitter.h"

namespace engine {

// The zoomed size of a side of n pixels: (zoom * n + 512) >> 10, unsigned.
int ZoomedSize(int zoom, int n);

// Draws frame scaled by job.zoom (1024 = 1.0), anchored by the zoomed size, into target
// inside job.clip. Levels are used as they are; BLT_DYNAMIC is not resolved; a zoom of 0
// and modes the zoomed blit does not list draw nothing.
void BlitZoomedFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job);

// As BlitZoomedFrame, each target pixel the average of four source samples (colour and
// alpha), in the modes the averaging blit lists.
void BlitZoomedHQFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job);

}  // namespace engine
