// Inner loops of the rotated and zoomed blit. Target pixel (cx + dx, cy + dy) maps to the
// source point u = dx * cos + dy * -sin, v = dx * sin + dy * cos (16.16, relative to the
// frame's centre) and is drawn when -w/2 < u < w/2 and -h/2 < v < h/2. The two conditions
// are linear in dx, so each row's drawn pixels form one run found by division; u and v are
// kept in 64 bits, which small zooms need.

#include "engine/blit/blitrotozoom.h"

#include <algorithm>

#include "engine/blit/blitterpixel_local.h"
#include "engine/core/fixedsin.h"

namespace engine {

namespace {

constexpr int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

constexpr int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Narrows [lowest, highest] to the integers dx with lo < a * dx + b < hi.
void Narrow(int64_t a, int64_t b, int64_t lo, int64_t hi, int64_t &lowest, int64_t &highest) {
    if (a == 0) {
        if (!(lo < b && b < hi)) highest = lowest - 1;
        return;
    }
    if (a > 0) {
        lowest = std::max(lowest, FloorDiv(lo - b, a) + 1);
        highest = std::min(highest, CeilDiv(hi - b, a) - 1);
    } else {
        lowest = std::max(lowest, FloorDiv(b - hi, -a) + 1);
        highest = std::min(highest, CeilDiv(b - lo, -a) - 1);
    }
}

// The shape of one call: the steps and the half sizes (16.16) the source point must stay within.
struct RotoShape {
    RotoZoomSteps steps;
    int64_t halfW, halfH;          // (w / 2) << 16, (h / 2) << 16
    int64_t extentX, extentY;      // every drawn pixel has |dx| <= extentX, |dy| <= extentY
};

bool MakeShape(int w, int h, int angle, int zoom, RotoShape &shape) {
    shape.steps = MakeRotoZoomSteps(angle, zoom);
    shape.halfW = static_cast<int64_t>(w / 2) << 16;
    shape.halfH = static_cast<int64_t>(h / 2) << 16;
    if (!shape.steps.valid || shape.halfW <= 0 || shape.halfH <= 0) return false;
    const int64_t c = shape.steps.cosine, s = shape.steps.sine, m = shape.steps.minusSine;
    const int64_t det = c * c - m * s;
    if (det <= 0) return false;
    // The drawn area is the open parallelogram that the inverse transform makes of the
    // source box; its extents bound the drawn pixels.
    const auto abs = [](int64_t x) { return x < 0 ? -x : x; };
    shape.extentX = (abs(c) * shape.halfW + abs(m) * shape.halfH) / det;
    shape.extentY = (abs(s) * shape.halfW + abs(c) * shape.halfH) / det;
    return true;
}

// The run of row dy: the dx with the source point inside the frame, within [lowest, highest].
void RowRun(const RotoShape &shape, int64_t dy, int64_t &lowest, int64_t &highest) {
    const RotoZoomSteps &t = shape.steps;
    Narrow(t.cosine, t.minusSine * dy, -shape.halfW, shape.halfW, lowest, highest);
    Narrow(t.sine, t.cosine * dy, -shape.halfH, shape.halfH, lowest, highest);
}

struct RotoRows {
    const SurfaceDesc *target;
    RotoShape shape;
    int cx, cy;
    Rect area;                   // scanned target rows and columns
    const uint16_t *centre;      // the frame pixel at (w / 2, h / 2)
    const uint8_t *alphaCentre;  // its alpha, or null
    int stride;
    uint32_t level;
};

using RotoKernel = void (*)(const RotoRows &);

// Whole source pixels of a 16.16 coordinate, truncated toward zero.
inline intptr_t Whole(int64_t q) { return static_cast<intptr_t>(q / 65536); }

template <uint32_t Mode>
struct RotoKernelFor {
    static void Run(const RotoRows &r) {
        const RotoZoomSteps &t = r.shape.steps;
        for (int y = r.area.top; y < r.area.bottom; ++y) {
            const int64_t dy = y - r.cy;
            int64_t lowest = r.area.left - r.cx, highest = r.area.right - 1 - r.cx;
            RowRun(r.shape, dy, lowest, highest);
            if (lowest > highest) continue;
            int64_t u = lowest * t.cosine + dy * t.minusSine;
            int64_t v = lowest * t.sine + dy * t.cosine;
            uint16_t *d = TargetPixel(*r.target, r.cx + static_cast<int>(lowest), y);
            const int n = static_cast<int>(highest - lowest + 1);
            for (int k = 0; k < n; ++k, u += t.cosine, v += t.sine) {
                const intptr_t at = Whole(v) * r.stride + Whole(u);
                if constexpr (ModeTraits<Mode>::needsPixelAlpha) ApplyPixel<Mode>(d[k], r.centre[at], r.alphaCentre[at], r.level);
                else ApplyPixel<Mode>(d[k], r.centre[at], 0, r.level);
            }
        }
    }
};

RotoKernel FindRotoKernel(uint32_t mode) {
    return FindModeKernel<RotoKernel, RotoKernelFor,
                          0x0, 0x1, 0x2, 0x3, 0x10, 0x11, 0x12, 0x13,
                          0x1000, 0x1001, 0x1010, 0x2000, 0x2010>(mode);
}

}  // namespace

RotoZoomSteps MakeRotoZoomSteps(int angle, int zoom) {
    RotoZoomSteps steps;
    if (zoom == 0) return steps;
    const int64_t inverse = (0x4000000u / static_cast<uint32_t>(zoom)) >> 8;
    if (inverse == 0) return steps;
    const auto scaled = [inverse](uint32_t a) {
        return static_cast<int64_t>(FixedSin(static_cast<int32_t>(a)) / 256) * inverse;
    };
    const uint32_t a = static_cast<uint32_t>(angle);
    steps.cosine = scaled(a + 0x5A0000u);
    steps.sine = scaled(a);
    steps.minusSine = scaled(a + 0xB40000u);
    steps.valid = true;
    return steps;
}

bool RotoZoomBounds(int w, int h, int angle, int zoom, int cx, int cy, Rect &out) {
    RotoShape shape;
    if (!MakeShape(w, h, angle, zoom, shape)) return false;
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    out = {clamp(cx - shape.extentX), clamp(cy - shape.extentY), clamp(cx + shape.extentX + 1),
           clamp(cy + shape.extentY + 1)};
    return true;
}

void BlitRotoZoomFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job) {
    RotoRows rows;
    if (!MakeShape(frame.width, frame.height, job.angle, job.zoom, rows.shape)) return;
    Rect box;
    RotoZoomBounds(frame.width, frame.height, job.angle, job.zoom, job.x, job.y, box);
    if (!IntersectRect(rows.area, box, job.clip)) return;

    uint32_t flags = job.flags;
    if (!frame.alpha) flags &= ~ALPHA_PIXEL;
    const RotoKernel kernel = FindRotoKernel(BlitMode(flags));
    if (!kernel) return;

    rows.target = &target;
    rows.cx = job.x;
    rows.cy = job.y;
    const int centre = frame.frameOffset + (frame.height / 2) * frame.stride + frame.width / 2;
    rows.centre = frame.image + centre;
    rows.alphaCentre = frame.alpha ? frame.alpha + centre : nullptr;
    rows.stride = frame.stride;
    rows.level = static_cast<uint32_t>(job.level);
    kernel(rows);
}

}  // namespace engine
