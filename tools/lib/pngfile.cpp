/*
 * Moves pictures between RGB565 pixel buffers, PNG files and packed 8-bit RGB, using libpng's
 * simplified png_image interface. Writing expands the source rows into a temporary RGB buffer and
 * hands it to libpng in one call. Reading asks libpng for the same packed layout and moves the
 * buffer into the caller's picture only after the whole read succeeded, so a failed read leaves
 * that picture as it was.
 */
#include "lib/pngfile.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace tools {

uint32_t Rgb565To888(uint16_t pixel) {
    const uint32_t r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    // The top bits refill the low ones, so 5-bit 16 gives 128 | 4 = 132 and 6-bit 63 gives 252 | 3
    // = 255.
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

uint32_t RgbPicture::At(int x, int y) const {
    const uint8_t *p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

bool WritePng565(const std::string &path, const uint16_t *pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    uint8_t *out = rgb.data();
    for (int y = 0; y < height; ++y) {
        // pitch counts pixels, not bytes; whatever lies beyond width in a row is skipped.
        const uint16_t *row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = Rgb565To888(row[x]);
            *out++ = static_cast<uint8_t>(c >> 16);
            *out++ = static_cast<uint8_t>(c >> 8);
            *out++ = static_cast<uint8_t>(c);
        }
    }
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool ReadPng(const std::string &path, RgbPicture &out) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Only the header has been read here, so the limit applies before any pixel memory is
    // allocated; 8192 x 8192 is exactly 2^26 and still passes.
    if (static_cast<uint64_t>(image.width) * image.height > (uint64_t{1} << 26)) {  // no picture of ours
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Pictures with transparency are composed over black.
    const png_color black{0, 0, 0};
    // A row stride of 0 asks for rows without padding, the layout that At() indexes.
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb = std::move(rgb);
    return true;
}

}  // namespace tools
