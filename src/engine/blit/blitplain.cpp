// Inner loops of the plain blit: one per mode, each a straight walk over the drawn rows.

#include "engine/blit/blitplain.h"

#include <cstring>

#include "engine/blit/blitterpixel_local.h"

namespace engine {

namespace {

// One clipped blit, ready to draw. The kernels check no bounds, so BlitPlainFrame must have cut
// the area to the clip first.
struct PlainRows {
    uint8_t *target;        // first drawn pixel
    int targetPitch;        // bytes from row to row
    const uint16_t *source; // source pixel of the first drawn pixel
    const uint8_t *alpha;   // its alpha, or null
    int sourceStride;       // pixels from row to row
    int columns, rows;
    uint32_t level;
};

using PlainKernel = void (*)(const PlainRows &);

// The mode is a template argument, so its branches are settled at compile time and not for each
// pixel.
template <uint32_t Mode>
struct PlainKernelFor {
    static void Run(const PlainRows &r) {
        for (int y = 0; y < r.rows; ++y) {
            uint16_t *d = reinterpret_cast<uint16_t *>(r.target + static_cast<intptr_t>(y) * r.targetPitch);
            const uint16_t *s = r.source + static_cast<intptr_t>(y) * r.sourceStride;
            if constexpr (Mode == 0) {
                // Mode 0 changes no pixel on the way, so a whole row is copied at once.
                std::memcpy(d, s, static_cast<size_t>(r.columns) * sizeof(uint16_t));
            } else if constexpr (ModeTraits<Mode>::needsPixelAlpha) {
                // The alpha plane has the same layout as the pixels, one byte for each, so it
                // shares their stride.
                const uint8_t *a = r.alpha + static_cast<intptr_t>(y) * r.sourceStride;
                for (int x = 0; x < r.columns; ++x) ApplyPixel<Mode>(d[x], s[x], a[x], r.level);
            } else {
                for (int x = 0; x < r.columns; ++x) ApplyPixel<Mode>(d[x], s[x], 0, r.level);
            }
        }
    }
};

// Each mode listed here gets a loop of its own. A new mode must be added to the list, or
// BlitPlainFrame finds no kernel and draws nothing.
PlainKernel FindPlainKernel(uint32_t mode) {
    return FindModeKernel<PlainKernel, PlainKernelFor,
                          0x0, 0x1, 0x2, 0x3,
                          0x10, 0x11, 0x12, 0x13, 0x14,
                          0x1000, 0x1001, 0x1002, 0x1003, 0x1010, 0x1011,
                          0x2000, 0x2001, 0x2002, 0x2003, 0x2010, 0x2011>(mode);
}

}  // namespace

void BlitPlainFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job) {
    int left, top;
    AnchorTopLeft(job.flags, job.x, job.y, frame.width, frame.height, left, top);
    Rect area;
    if (!IntersectRect(area, {left, top, left + frame.width, top + frame.height}, job.clip)) return;

    uint32_t flags = job.flags;
    if (!frame.alpha) flags &= ~ALPHA_PIXEL;
    if (flags & ALPHA_LAYER) {
        if (job.level == 0) return;
        // A full level needs no blending, so the simpler mode is used: 0x11 becomes 0x10, which
        // still skips the transparent colour.
        if (job.level >= static_cast<int>(BLIT_OPAQUE)) flags &= ~ALPHA_LAYER;
    }
    // Has to follow the clipping, as it looks at the target under area, and precede the lookup, as
    // the list has no mode with the BLT_DYNAMIC bit.
    flags = ResolveDynamic(flags, target, area);

    const PlainKernel kernel = FindPlainKernel(BlitMode(flags));
    if (!kernel) return;
    // Index of the first visible pixel: offset 640, stride 64, with 3 rows and 5 columns clipped
    // away, gives 640 + 192 + 5 = 837.
    const int first = frame.frameOffset + (area.top - top) * frame.stride + (area.left - left);
    PlainRows rows;
    rows.target = reinterpret_cast<uint8_t *>(TargetPixel(target, area.left, area.top));
    rows.targetPitch = target.yPitch;
    rows.source = frame.image + first;
    rows.alpha = frame.alpha ? frame.alpha + first : nullptr;
    rows.sourceStride = frame.stride;
    rows.columns = area.Width();
    rows.rows = area.Height();
    rows.level = static_cast<uint32_t>(job.level);
    kernel(rows);
}

}  // namespace engine
