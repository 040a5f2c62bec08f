#pragma once
// Writer of BMP files in the dialect the game reads: a 40-byte info header, rows stored
// bottom-up and padded to a multiple of 4 bytes, a palette for 4 and 8 bits, x1r5g5b5 at
// 16 bits, blue-green-red at 24 bits, blue-green-red-alpha at 32 bits.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct BmpPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;          // 4, 8, 16, 24 or 32
    std::vector<uint32_t> palette;  // 0xRRGGBB entries, for 4 and 8 bits
    // width x height, top row first: a palette index for 4 and 8 bits, else 0xAARRGGBB
    // (alpha written only at 32 bits).
    std::vector<uint32_t> pixels;
};

// The file's bytes; empty when the picture does not fit its format (size, palette, indices).
std::vector<uint8_t> WriteBmp(const BmpPicture &picture);

// 0xFFRRGGBB of an RGB565 pixel, each channel's bits shifted to the top of its byte.
uint32_t Rgb565ToArgb(uint16_t pixel);

}  // namespace tools
