#include "engine/blit/pixelcopy.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr int TILE = 96;  // rotated copies walk tiles so both buffers are touched in small areas

intptr_t Offset(const SurfaceDesc &s, int x, int y) {
    return static_cast<intptr_t>(x) * s.xPitch + static_cast<intptr_t>(y) * s.yPitch;
}

// Lowest byte offset among the corners of {0, 0, right, bottom}: where a surface of any
// pitch signs begins in memory.
intptr_t LowestCorner(const SurfaceDesc &s, int right, int bottom) {
    return std::min({Offset(s, 0, 0), Offset(s, right - 1, 0), Offset(s, 0, bottom - 1), Offset(s, right - 1, bottom - 1)});
}

// Pixels are 16-bit aligned in every surface, so pitches step whole pixels.
void CopyPixels(const SurfaceDesc &src, const SurfaceDesc &dst, const Rect &r) {
    const intptr_t sx = src.xPitch / 2, dx = dst.xPitch / 2;
    for (int ty = r.top; ty < r.bottom; ty += TILE) {
        const int yEnd = std::min(ty + TILE, r.bottom);
        for (int tx = r.left; tx < r.right; tx += TILE) {
            const int xEnd = std::min(tx + TILE, r.right);
            const int n = xEnd - tx;
            for (int y = ty; y < yEnd; ++y) {
                const uint16_t *s = reinterpret_cast<const uint16_t *>(src.pixels + Offset(src, tx, y));
                uint16_t *d = reinterpret_cast<uint16_t *>(dst.pixels + Offset(dst, tx, y));
                if (dx == 1) {
                    // the usual turned present: the device row is contiguous
                    for (int i = 0; i < n; ++i) d[i] = s[i * sx];
                } else {
                    for (int i = 0; i < n; ++i) d[i * dx] = s[i * sx];
                }
            }
        }
    }
}

}  // namespace

void CopyRect16(const SurfaceDesc &src, const SurfaceDesc &dst, const Rect &rect, bool whole) {
    if (rect.IsEmpty()) return;
    if (src.xPitch == dst.xPitch) {
        if (src.yPitch == dst.yPitch && whole) {
            const intptr_t start = LowestCorner(src, rect.right, rect.bottom);
            std::memmove(dst.pixels + start, src.pixels + start, static_cast<size_t>(rect.right) * rect.bottom * 2);
            return;
        }
        if (src.xPitch == 2 && src.yPitch > 0) {
            if (rect.left == 0 && rect.top == 0 && rect.right == src.yPitch / 2 && src.yPitch == dst.yPitch) {
                std::memmove(dst.pixels, src.pixels, static_cast<size_t>(rect.right) * rect.bottom * 2);
                return;
            }
            const size_t bytes = static_cast<size_t>(rect.right - rect.left) * 2;
            for (int y = rect.top; y < rect.bottom; ++y)
                std::memmove(dst.pixels + Offset(dst, rect.left, y), src.pixels + Offset(src, rect.left, y), bytes);
            return;
        }
    }
    CopyPixels(src, dst, rect);
}

void ArmFillPixels16(uint16_t *dst, uint16_t colour, int blocks) {
    if (blocks < 1) return;
    std::fill_n(dst, static_cast<size_t>(blocks) * 384, colour);
}

}  // namespace engine
