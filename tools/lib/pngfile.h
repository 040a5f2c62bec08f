#pragma once
// PNG pictures through libpng: the game's RGB565 pictures written as 8-bit RGB, and read back
// as 8-bit RGB for checks.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Writes width x height RGB565 pixels (rows pitch pixels apart) as an 8-bit RGB PNG; each
// channel is widened by repeating its top bits, so 0x1F becomes 0xFF. False when the file
// cannot be written.
bool WritePng565(const std::string &path, const uint16_t *pixels, int width, int height, int pitch);

// An 8-bit RGB picture: three bytes per pixel, rows top to bottom.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // The pixel's colour as 0xRRGGBB; callers pass a point inside.
    uint32_t At(int x, int y) const;
};
// Reads any PNG (palette, grey, alpha and 16-bit ones are converted); false for a file that is
// missing or not a PNG libpng accepts.
bool ReadPng(const std::string &path, RgbPicture &out);

// The 8-bit RGB colour PNG files show for an RGB565 pixel, as 0xRRGGBB.
uint32_t Rgb565To888(uint16_t pixel);

}  // namespace tools
