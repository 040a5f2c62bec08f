// Building the overlay stream once per image, and the row index that lets a draw start at
// the first row of its clip instead of walking the stream from the top.

#include "frontend/battle/colourkeyrle.h"

#include <algorithm>

#include "engine/image/colorconvert.h"

namespace frontend {

std::vector<uint16_t> EncodeColourKeyRleStream(const uint16_t *pixels, size_t count) {
    std::vector<uint16_t> out;
    // Alternating single key and opaque pixels take three words per two pixels.
    out.reserve(count + count / 2 + 2);
    size_t i = 0;
    while (i < count) {
        size_t j = i;
        if (pixels[i] == engine::COLOR_KEY) {
            while (j < count && pixels[j] == engine::COLOR_KEY) ++j;
            size_t n = j - i;
            for (; n > RLE_MAX_SKIP; n -= RLE_MAX_SKIP) out.push_back(static_cast<uint16_t>(RLE_SKIP | RLE_MAX_SKIP));
            if (n != 0) out.push_back(static_cast<uint16_t>(RLE_SKIP | n));
        } else {
            while (j < count && pixels[j] != engine::COLOR_KEY) ++j;
            // A count word holds at most 0x7FFF: longer runs are split.
            for (size_t start = i; start < j;) {
                const size_t n = std::min<size_t>(j - start, RLE_MAX_OPAQUE);
                out.push_back(static_cast<uint16_t>(n));
                out.insert(out.end(), pixels + start, pixels + start + n);
                start += n;
            }
        }
        i = j;
    }
    out.push_back(RLE_END);
    out.shrink_to_fit();
    return out;
}

std::vector<RleRowStart> IndexColourKeyRle(const std::vector<uint16_t> &stream, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const uint32_t w = static_cast<uint32_t>(width);
    std::vector<RleRowStart> rows(static_cast<size_t>(height));
    uint32_t pos = 0, row = 0;
    size_t word = 0;
    while (word < stream.size() && stream[word] != RLE_END && row < rows.size()) {
        const uint16_t token = stream[word];
        const uint32_t n = token & RLE_SKIP ? token & 0x7FFFu : token;
        const uint32_t end = pos + n;
        // Every row whose first pixel lies in [pos, end) starts its walk at this token.
        for (; row < rows.size() && row * w < end; ++row) rows[row] = {static_cast<uint32_t>(word), pos};
        pos = end;
        word += token & RLE_SKIP ? 1 : 1 + static_cast<size_t>(n);
    }
    const uint32_t endWord = static_cast<uint32_t>(std::min(word, stream.size() ? stream.size() - 1 : 0));
    for (; row < rows.size(); ++row) rows[row] = {endWord, pos};
    return rows;
}

}  // namespace frontend
