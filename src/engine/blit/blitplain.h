#pragma once
// The 1:1 blit of a plain image frame, in every mode the plain blit draws.

#include "engine/blit/blitter.h"

namespace engine {

// Draws frame anchored at (job.x, job.y) into target inside job.clip (which lies inside the
// target). ALPHA_LAYER at level 0 draws nothing and at 32 and more is dropped for the call;
// BLT_DYNAMIC is resolved by the brightness under the sprite; ALPHA_PIXEL without an alpha
// plane is ignored. Modes the plain blit does not list draw nothing.
void BlitPlainFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job);

}  // namespace engine
