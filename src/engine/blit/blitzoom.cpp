// Inner loops of the zoomed blits. The source is stepped with 10-bit fixed-point
// accumulators: step = 0x100000 / zoom source units of 1/1024 pixel per target pixel.
// Column X of a row takes source column ((X - left) * step) >> 10 wherever the clip starts,
// so a sprite redrawn in parts through dirty rectangles matches one drawn whole.

#include "engine/blit/blitzoom.h"

#include <algorithm>
#include <cstring>

#include "engine/blit/blitterpixel_local.h"

namespace engine {

namespace {

struct ZoomRows {
    uint8_t *target;           // first drawn pixel
    int targetPitch;           // bytes
    int columns, rows;
    const uint16_t *frame;     // the frame's first pixel
    const uint8_t *alpha;      // the frame's first alpha value, or null
    int stride;                // image width
    uint32_t step;             // source 1/1024 pixels per target pixel
    uint32_t firstRowUnits;    // (first drawn row - top) * step
    uint32_t firstColumnUnits; // (first drawn column - left) * step
    uint32_t level;
    int sampleLimit;           // the averaging blit: highest index from frame that stays in the image
};

using ZoomKernel = void (*)(const ZoomRows &);

// The nearest-sample blit in two steps per row: the row's source pixels are gathered once
// into a buffer of target width (through a table of source columns made once per blit), then
// the buffer is drawn with the plain row operation, which vectorises. A magnified sprite
// repeats source rows, and the gathered row is kept until the source row changes.
template <uint32_t Mode>
struct ZoomKernelFor {
    static constexpr int CHUNK = 512;  // target columns gathered at a time

    static void Run(const ZoomRows &r) {
        constexpr bool pixelAlpha = ModeTraits<Mode>::needsPixelAlpha;
        uint32_t columns[CHUNK];
        uint16_t pixels[CHUNK];
        uint8_t alphas[pixelAlpha ? CHUNK : 1];
        for (int first = 0; first < r.columns; first += CHUNK) {
            const int n = std::min(CHUNK, r.columns - first);
            uint32_t units = r.firstColumnUnits + static_cast<uint32_t>(first) * r.step;
            for (int k = 0; k < n; ++k, units += r.step) columns[k] = units >> 10;
            intptr_t gathered = -1;
            uint32_t rowUnits = r.firstRowUnits;
            for (int y = 0; y < r.rows; ++y, rowUnits += r.step) {
                const intptr_t rowStart = static_cast<intptr_t>(rowUnits >> 10) * r.stride;
                if (rowStart != gathered) {
                    const uint16_t *s = r.frame + rowStart;
                    for (int k = 0; k < n; ++k) pixels[k] = s[columns[k]];
                    if constexpr (pixelAlpha) {
                        const uint8_t *a = r.alpha + rowStart;
                        for (int k = 0; k < n; ++k) alphas[k] = a[columns[k]];
                    }
                    gathered = rowStart;
                }
                uint16_t *d = reinterpret_cast<uint16_t *>(r.target + static_cast<intptr_t>(y) * r.targetPitch) + first;
                if constexpr (Mode == 0) {
                    std::memcpy(d, pixels, static_cast<size_t>(n) * sizeof(uint16_t));
                } else if constexpr (pixelAlpha) {
                    for (int k = 0; k < n; ++k) ApplyPixel<Mode>(d[k], pixels[k], alphas[k], r.level);
                } else {
                    for (int k = 0; k < n; ++k) ApplyPixel<Mode>(d[k], pixels[k], 0, r.level);
                }
            }
        }
    }
};

ZoomKernel FindZoomKernel(uint32_t mode) {
    return FindModeKernel<ZoomKernel, ZoomKernelFor,
                          0x0, 0x1, 0x2, 0x3, 0x10, 0x11,
                          0x1000, 0x1001, 0x1010, 0x1011, 0x2003>(mode);
}

// The four-sample average: blue rounded, green and red rounded down.
inline uint16_t Average4(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    const uint32_t blue = ((p1 & 0x1F) + (p2 & 0x1F) + (p3 & 0x1F) + (p4 & 0x1F) + 2) >> 2;
    const uint32_t green = ((p1 & 0x7E0) + (p2 & 0x7E0) + (p3 & 0x7E0) + (p4 & 0x7E0)) >> 2 & 0x7E0;
    const uint32_t red = ((p1 & 0xF800) + (p2 & 0xF800) + (p3 & 0xF800) + (p4 & 0xF800)) >> 2 & 0xF800;
    return static_cast<uint16_t>(red | green | blue);
}

template <uint32_t Mode>
struct ZoomHQKernelFor {
    using T = ModeTraits<Mode>;

    // One row; with Clamp, samples past the image's last pixel take that last pixel.
    template <bool Clamp>
    static void Row(uint16_t *d, const uint16_t *s, const uint8_t *a, const ZoomRows &r, uint32_t half,
                    uint32_t down, uint32_t limit) {
        const auto at = [limit](uint32_t i) { return Clamp ? std::min(i, limit) : i; };
        uint32_t units = r.firstColumnUnits;
        for (int k = 0; k < r.columns; ++k, units += r.step) {
            const uint32_t i1 = at(units >> 10);
            const uint32_t i2 = at((units + half + down) >> 10);
            const uint32_t i3 = at((units + half) >> 10);
            const uint32_t i4 = at((units + down) >> 10);
            const uint16_t p1 = s[i1], p2 = s[i2], p3 = s[i3], p4 = s[i4];
            const uint16_t colour =
                (p2 == COLOR_KEY || p3 == COLOR_KEY || p4 == COLOR_KEY) ? p1 : Average4(p1, p2, p3, p4);
            uint16_t value;
            if constexpr (T::alpha == AlphaFrom::None) {
                value = colour;
            } else if constexpr (T::alpha == AlphaFrom::Layer) {
                value = BlendPixel(colour, d[k], r.level);
            } else {
                const uint32_t sum = PixelAlpha<T::alpha>(a[i1], r.level) + PixelAlpha<T::alpha>(a[i2], r.level) +
                                     PixelAlpha<T::alpha>(a[i3], r.level) + PixelAlpha<T::alpha>(a[i4], r.level);
                value = BlendPixel(colour, d[k], (sum + 2) >> 2);
            }
            if constexpr (T::key) d[k] = p1 == COLOR_KEY ? d[k] : value;
            else d[k] = value;
        }
    }

    static void Run(const ZoomRows &r) {
        // The second row's samples sit (step >> 11) * width units further on: a sub-pixel
        // offset, not a whole row.
        const uint32_t half = r.step / 2;
        const uint32_t down = (r.step >> 11) * static_cast<uint32_t>(r.stride);
        const uint32_t reach =
            (r.firstColumnUnits + static_cast<uint32_t>(r.columns - 1) * r.step + half + down) >> 10;
        uint32_t rowUnits = r.firstRowUnits;
        for (int y = 0; y < r.rows; ++y, rowUnits += r.step) {
            uint16_t *d = reinterpret_cast<uint16_t *>(r.target + static_cast<intptr_t>(y) * r.targetPitch);
            const intptr_t rowStart = static_cast<intptr_t>(rowUnits >> 10) * r.stride;
            const uint16_t *s = r.frame + rowStart;
            const uint8_t *a = T::needsPixelAlpha ? r.alpha + rowStart : nullptr;
            const uint32_t limit = static_cast<uint32_t>(r.sampleLimit - rowStart);
            if (reach > limit) Row<true>(d, s, a, r, half, down, limit);
            else Row<false>(d, s, a, r, half, down, limit);
        }
    }
};

ZoomKernel FindZoomHQKernel(uint32_t mode) {
    return FindModeKernel<ZoomKernel, ZoomHQKernelFor, 0x0, 0x1, 0x2, 0x10, 0x11, 0x12, 0x13>(mode);
}

// Placement, clip and stepping shared by both zoomed blits; false when nothing is drawn.
bool PrepareZoom(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job, uint32_t &mode,
                 ZoomRows &rows) {
    if (job.zoom == 0) return false;
    const int zw = ZoomedSize(job.zoom, frame.width);
    const int zh = ZoomedSize(job.zoom, frame.height);
    int left, top;
    AnchorTopLeft(job.flags, job.x, job.y, zw, zh, left, top);
    Rect area;
    if (!IntersectRect(area, {left, top, left + zw, top + zh}, job.clip)) return false;

    uint32_t flags = job.flags;
    if (!frame.alpha) flags &= ~ALPHA_PIXEL;
    mode = BlitMode(flags);

    rows.step = 0x100000u / static_cast<uint32_t>(job.zoom);
    rows.target = reinterpret_cast<uint8_t *>(TargetPixel(target, area.left, area.top));
    rows.targetPitch = target.yPitch;
    rows.columns = area.Width();
    rows.rows = area.Height();
    rows.frame = frame.image + frame.frameOffset;
    rows.alpha = frame.alpha ? frame.alpha + frame.frameOffset : nullptr;
    rows.stride = frame.stride;
    rows.firstRowUnits = static_cast<uint32_t>(area.top - top) * rows.step;
    rows.firstColumnUnits = static_cast<uint32_t>(area.left - left) * rows.step;
    rows.level = static_cast<uint32_t>(job.level);
    rows.sampleLimit = frame.imagePixels - 1 - frame.frameOffset;
    return true;
}

}  // namespace

int ZoomedSize(int zoom, int n) {
    return static_cast<int>((static_cast<uint32_t>(zoom) * static_cast<uint32_t>(n) + 512) >> 10);
}

void BlitZoomedFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job) {
    uint32_t mode;
    ZoomRows rows;
    if (!PrepareZoom(target, frame, job, mode, rows)) return;
    if (const ZoomKernel kernel = FindZoomKernel(mode)) kernel(rows);
}

void BlitZoomedHQFrame(const SurfaceDesc &target, const PixelFrame &frame, const BlitJob &job) {
    uint32_t mode;
    ZoomRows rows;
    if (!PrepareZoom(target, frame, job, mode, rows)) return;
    if (const ZoomKernel kernel = FindZoomHQKernel(mode)) kernel(rows);
}

}  // namespace engine
