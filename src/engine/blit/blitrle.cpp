// Inner loops of the run-length blit: each row's codes are walked once, first to the left
// edge of the clip, then drawing up to its right edge. Runs are filled with one colour and
// transparent stretches cost one addition.

#include "engine/blit/blitrle.h"

#include <algorithm>

#include "engine/blit/blitterpixel_local.h"
#include "engine/image/image.h"

namespace engine {

namespace {

constexpr uint8_t RUN = 254;  // then entry, count; 255 (then count) is a skip

struct RleRows {
    const SurfaceDesc *target;
    const uint8_t *block;
    size_t blockSize;
    const uint32_t *rowOffsets;
    int rowCount;
    int firstRow;                // stored row of the first drawn target row
    int left;                    // target column of each row's first code
    Rect area;                   // drawn target pixels
    uint32_t level;
    uint16_t palette[256];       // entries a code can name; unnamed ones 0
    uint8_t alpha[256];
};

using RleKernel = void (*)(const RleRows &);

template <uint32_t Mode>
struct RleKernelFor {
    // The codes make transparency: a palette colour is drawn whatever its value.
    static constexpr uint32_t PIXEL_MODE = Mode & ~TRANS_COLOR;

    // Draws entry over target columns [from, to) of the row whose drawn part starts at d.
    static void Fill(const RleRows &r, uint16_t *d, int from, int to, uint8_t entry) {
        const uint16_t colour = r.palette[entry];
        uint16_t *const first = d + (from - r.area.left);
        uint16_t *const last = d + (to - r.area.left);
        if constexpr (PIXEL_MODE == 0) {
            std::fill(first, last, colour);
        } else {
            const uint32_t a = r.alpha[entry];
            for (uint16_t *q = first; q < last; ++q) ApplyPixel<PIXEL_MODE>(*q, colour, a, r.level);
        }
    }

    static void Run(const RleRows &r) {
        const int x0 = r.area.left, x1 = r.area.right;
        for (int y = r.area.top; y < r.area.bottom; ++y) {
            const int row = r.firstRow + (y - r.area.top);
            if (row < 0 || row >= r.rowCount) continue;
            const size_t start = r.rowOffsets[row];
            const size_t stop = row + 1 < r.rowCount ? r.rowOffsets[row + 1] : r.blockSize;
            if (start >= stop || stop > r.blockSize) continue;
            const uint8_t *p = r.block + start;
            const uint8_t *const end = r.block + stop;
            uint16_t *const d = TargetPixel(*r.target, x0, y);
            int x = r.left;
            // Up to the clip's left edge: count pixels; a run that crosses it is drawn from there.
            while (x < x0 && p < end) {
                const uint8_t code = *p++;
                if (code < RUN) {
                    ++x;
                } else if (code == RUN) {
                    if (end - p < 2) break;
                    const uint8_t entry = p[0];
                    const int n = p[1];
                    p += 2;
                    x += n;
                    if (x > x0) Fill(r, d, x0, std::min(x, x1), entry);
                } else {
                    if (p == end) break;
                    x += *p++;
                }
            }
            while (x < x1 && p < end) {
                const uint8_t code = *p++;
                if (code == 0) {
                    ++x;
                } else if (code < RUN) {
                    Fill(r, d, x, x + 1, code);
                    ++x;
                } else if (code == RUN) {
                    if (end - p < 2) break;
                    const uint8_t entry = p[0];
                    const int n = p[1];
                    p += 2;
                    Fill(r, d, x, std::min(x + n, x1), entry);
                    x += n;
                } else {
                    if (p == end) break;
                    x += *p++;
                }
            }
        }
    }
};

RleKernel FindRleKernel(uint32_t mode) {
    return FindModeKernel<RleKernel, RleKernelFor, 0x0, 0x10, 0x1, 0x11, 0x2, 0x12, 0x3, 0x1000, 0x2000>(mode);
}

}  // namespace

RleFrame RleFrameOf(const Image &image, int frameOffset, int w, int h) {
    RleFrame frame;
    frame.block = image.rle.data();
    frame.blockSize = image.rle.size();
    frame.rows = image.rows.data();
    frame.rowCount = static_cast<int>(image.rows.size());
    frame.colours = image.colours;
    frame.paletteAlpha = image.HasPaletteAlpha();
    frame.firstRow = image.width > 0 ? frameOffset / image.width : 0;
    frame.width = w;
    frame.height = h;
    return frame;
}

void BlitRleFrame(const SurfaceDesc &target, const RleFrame &frame, const BlitJob &job) {
    int left, top;
    AnchorTopLeft(job.flags, job.x, job.y, frame.width, frame.height, left, top);
    Rect area;
    if (!IntersectRect(area, {left, top, left + frame.width, top + frame.height}, job.clip)) return;

    uint32_t flags = RleFlags(frame, job.flags);
    flags = ResolveDynamic(flags, target, area);
    if (!frame.paletteAlpha) flags &= ~ALPHA_PIXEL;
    const RleKernel kernel = FindRleKernel(BlitMode(flags));
    if (!kernel) return;

    RleRows rows;
    rows.target = &target;
    rows.block = frame.block;
    rows.blockSize = frame.blockSize;
    rows.rowOffsets = frame.rows;
    rows.rowCount = frame.rowCount;
    rows.firstRow = frame.firstRow + (area.top - top);
    rows.left = left;
    rows.area = area;
    // Levels above 32 count as 32, as in the plain blit.
    rows.level = static_cast<uint32_t>(std::clamp(job.level, 0, static_cast<int>(BLIT_OPAQUE)));
    const size_t colours = static_cast<size_t>(std::max(frame.colours, 0));
    for (size_t i = 0; i < 256; ++i) {
        const bool named = i < colours && 2 * i + 1 < frame.blockSize;
        rows.palette[i] = named ? static_cast<uint16_t>(frame.block[2 * i] | frame.block[2 * i + 1] << 8) : 0;
        const size_t at = 2 * colours + i;
        rows.alpha[i] = named && frame.paletteAlpha && at < frame.blockSize ? frame.block[at] : 0;
    }
    kernel(rows);
}

}  // namespace engine
