#include "lib/materialwriter.h"

#include "lib/bmpwriter.h"

namespace tools {

namespace {

bool PowerOfTwoIn(int size, int low, int high) {
    for (int s = low; s <= high; s *= 2)
        if (size == s) return true;
    return false;
}

}  // namespace

std::vector<uint8_t> WriteMaterial(const MaterialPicture &picture) {
    if (!PowerOfTwoIn(picture.width, 16, 256) || !PowerOfTwoIn(picture.height, 16, 1024)) return {};
    const size_t width = static_cast<size_t>(picture.width);
    const size_t height = static_cast<size_t>(picture.height);
    if (picture.texels.size() != width * height) return {};

    BmpPicture bmp;
    bmp.width = picture.width;
    bmp.height = picture.height;
    bmp.bitsPerPixel = 8;
    bmp.palette.assign(picture.palette.begin(), picture.palette.end());
    bmp.pixels.resize(width * height);
    // The bitmap lists its rows top first and stores them bottom first: hand them over
    // reversed so that the stored order is the texel order.
    for (size_t row = 0; row < height; ++row)
        for (size_t x = 0; x < width; ++x)
            bmp.pixels[(height - 1 - row) * width + x] = picture.texels[row * width + x];
    return WriteBmp(bmp);
}

}  // namespace tools
