// The overlay's inner loop: block copies of opaque runs and position skips, cut to the
// clip's rows and columns. A run may span rows (the stream has no row breaks), so it is
// copied one row piece at a time.

#include <algorithm>
#include <cstring>

#include "frontend/battle/colourkeyrle.h"

namespace frontend {

void DrawColourKeyRle(const engine::SurfaceDesc &target, const std::vector<uint16_t> &stream,
                      const std::vector<RleRowStart> &rows, int width, int height, int x, int y) {
    if (width <= 0 || height <= 0 || rows.size() < static_cast<size_t>(height) || stream.empty()) return;
    const engine::Rect &clip = target.clip;
    const int r0 = std::max(clip.top - y, 0), r1 = std::min(clip.bottom - y, height);
    const int c0 = std::max(clip.left - x, 0), c1 = std::min(clip.right - x, width);
    if (r0 >= r1 || c0 >= c1) return;

    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t stopPixel = static_cast<uint32_t>(r1) * w;
    const uint16_t *words = stream.data();
    const size_t wordCount = stream.size();
    size_t i = rows[static_cast<size_t>(r0)].word;
    uint32_t pos = rows[static_cast<size_t>(r0)].pixel;

    while (i < wordCount && pos < stopPixel) {
        const uint16_t token = words[i];
        if (token == RLE_END) break;
        if (token & RLE_SKIP) {
            pos += token & 0x7FFFu;
            ++i;
            continue;
        }
        const uint32_t n = token;
        if (i + 1 + n > wordCount) break;
        const uint16_t *src = words + i + 1;
        i += 1 + n;

        int row = static_cast<int>(pos / w);
        int col = static_cast<int>(pos - static_cast<uint32_t>(row) * w);
        uint32_t left = n;
        pos += n;
        while (left > 0 && row < r1) {
            const int piece = static_cast<int>(std::min<uint32_t>(left, w - static_cast<uint32_t>(col)));
            if (row >= r0) {
                const int a = std::max(col, c0), b = std::min(col + piece, c1);
                if (a < b)
                    std::memcpy(target.PixelAt(x + a, y + row), src + (a - col), static_cast<size_t>(b - a) * sizeof(uint16_t));
            }
            src += piece;
            left -= static_cast<uint32_t>(piece);
            col = 0;
            ++row;
        }
    }
}

}  // namespace frontend
