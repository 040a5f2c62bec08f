/*
 * Gathers what a blit needs before its pixel loop runs: a view of one image frame, the top-left
 * corner that the anchor flags give, and the choice between lightening and darkening from the
 * pixels already in the target. Nothing here draws.
 */
#include "engine/blitter.h"

#include "engine/blitflags.h"
#include "engine/blitterpixel.h"
#include "engine/image.h"

namespace engine {

// The frame points into the image's own buffers, so the image must outlive it and keep its
// storage.
PixelFrame FrameOf(const Image &image, int frameOffset, int w, int h) {
    PixelFrame frame;
    frame.image = image.pixels.data();
    frame.alpha = image.HasAlphaPlane() ? image.alpha.data() : nullptr;
    frame.stride = image.width;
    frame.imagePixels = static_cast<int>(image.pixels.size());
    frame.frameOffset = frameOffset;
    frame.width = w;
    frame.height = h;
    return frame;
}

void AnchorTopLeft(uint32_t flags, int x, int y, int w, int h, int &left, int &top) {
    left = x;
    top = y;
    // Each anchor counts only when its bits hold exactly one value.
    const uint32_t horizontal = flags & GRAB_HORIZONTAL_MASK;
    if (horizontal == GRAB_RIGHT) left -= w;
    else if (horizontal == GRAB_HCENTER) left -= w / 2;
    const uint32_t vertical = flags & GRAB_VERTICAL_MASK;
    if (vertical == GRAB_BOTTOM) top -= h;
    else if (vertical == GRAB_VCENTER) top -= h / 2;
}

uint32_t MeanBrightness(const SurfaceDesc &target, const Rect &area) {
    uint64_t sum = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint16_t *row = TargetPixel(target, area.left, y);
        const int n = area.Width();
        for (int i = 0; i < n; ++i) sum += PixelBrightness(row[i]);
    }
    const uint64_t pixels = static_cast<uint64_t>(area.Width()) * static_cast<uint64_t>(area.Height());
    // An empty area would divide by zero. An all-white area gives (248 + 252 + 248) / 3 = 249, not
    // 255.
    return static_cast<uint32_t>(sum / (3 * pixels));
}

// The target is read only when BLT_DYNAMIC is set. A mean of 127 lightens, 128 darkens.
uint32_t ResolveDynamic(uint32_t flags, const SurfaceDesc &target, const Rect &area) {
    if (!(flags & BLT_DYNAMIC)) return flags;
    return (flags & ~BLT_DYNAMIC) | (MeanBrightness(target, area) < 128 ? BLT_LIGHTEN : BLT_DARKEN);
}

}  // namespace engine
