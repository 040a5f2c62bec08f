#pragma once
// The rotated and zoomed blit of a plain image frame.

#include <cstdint>

#include "engine/blit/blitter.h"

namespace engine {

// Target-to-source steps of one rotation and zoom, in 16.16 source pixels: one target
// pixel to the right moves the source by (cosine, sine), one row down by (minusSine,
// cosine). Not valid (nothing can be drawn) for a zoom of 0 or one too large to step.
struct RotoZoomSteps {
    int64_t cosine = 0, sine = 0, minusSine = 0;
    bool valid = false;
};

// The steps for angle (16.16 degrees) and zoom (1024 = 1.0).
RotoZoomSteps MakeRotoZoomSteps(int angle, int zoom);

// A rectangle that holds every pixel the rotated blit draws of a w by h frame centred on
// (cx, cy); false when it draws none.
bool RotoZoomBounds(int w, int h, int angle, int zoom, int cx, int cy, Rect &out);

// Draws frame rotated by job.angle and scaled by job.zoom, centred on (job.x, job.y), into
// target inside job.clip. Levels are used as they are; a zoom of 0 and modes the rotated
// blit does not list draw nothing.
void BlitRotoZoomFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job);

}  // namespace engine
