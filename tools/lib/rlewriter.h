#pragma once
// Encoder of the engine's run-length "RL" images: a palette of the picture's colours
// (with alpha bytes when the picture has an alpha plane), the row length table, and per
// row the codes 0 (one transparent pixel), 1-253 (one pixel of that entry), 254 i n
// (n pixels of entry i) and 255 n (n transparent pixels). Runs are split at 255 pixels;
// entries 0, 254 and 255 can only be written as runs.

#include <cstdint>
#include <span>
#include <vector>

namespace tools {

// Encodes an RGB565 picture, rows top to bottom, in which 0xF81F is transparent. With an
// alpha plane (levels 0 to 32 per pixel) the palette holds alpha bytes and level 0 is
// transparent too. Empty when the picture has more than 256 palette entries, a zero width,
// a side above 65535, or a row whose codes exceed 65535 bytes.
std::vector<uint8_t> WriteRle(int width, int height, std::span<const uint16_t> pixels,
                              std::span<const uint8_t> alpha = {});

}  // namespace tools
