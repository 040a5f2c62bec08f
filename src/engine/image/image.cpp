/*
 * Chooses the reader for an image file by its first two bytes, and separately draws an outline
 * into the key-coloured pixels of an already decoded image.
 */
#include "engine/image/image.h"

#include "engine/core/refusal.h"
#include "engine/image/bmp.h"
#include "engine/image/rleimage.h"

namespace engine {

std::unique_ptr<Image> LoadImageFile(std::span<const uint8_t> file, uint32_t flags, const char **why) {
    // ConvertColor returns 0 when no format bit is set, so the default is filled in before a
    // reader gets the flags.
    if ((flags & IMG_FORMAT_MASK) == 0) flags |= IMG_RGB565;
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return LoadBmp(file, flags, why);
    if (file.size() >= 2 && file[0] == 'R' && file[1] == 'L') return LoadRleImage(file, flags, why);
    SetReason(why, "neither a BMP (\"BM\") nor an RL (\"RL\") image");
    return nullptr;
}

void OutlineTransparent(Image &image, uint16_t colour) {
    if (image.IsRle()) return;
    const int w = image.width;
    const int h = image.height;
    const std::vector<uint16_t> &src = image.pixels;
    // Neighbours are read from the untouched pixels while results go to this copy. Writing in
    // place would let a freshly coloured pixel count as a neighbour, and the outline would spread
    // beyond one pixel.
    std::vector<uint16_t> out(src);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (src[static_cast<size_t>(y) * w + x] != COLOR_KEY) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                const int ny = y + dy;
                if (ny < 0 || ny >= h) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    if ((dx == 0 && dy == 0) || nx < 0 || nx >= w) continue;
                    if (src[static_cast<size_t>(ny) * w + nx] != COLOR_KEY) {
                        touches = true;
                        break;
                    }
                }
            }
            if (touches) out[static_cast<size_t>(y) * w + x] = colour;
        }
    }
    image.pixels = std::move(out);
    // The levels belonged to the old pixels; an empty plane makes HasAlphaPlane() false.
    image.alpha.clear();
    image.alpha.shrink_to_fit();
}

}  // namespace engine
