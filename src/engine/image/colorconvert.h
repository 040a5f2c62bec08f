#pragma once
// Colour building: 8-bit red, green and blue into a 16-bit pixel of the requested format,
// optionally through invert, channel masks, grey and a brightness and contrast correction.
// The image readers, the material reader and the 3D camera build their colours here.

#include <cstdint>

namespace engine {

// Image load flags. A request without any pixel-format bit (0xF00) means RGB565.
constexpr uint32_t IMG_FORMAT_MASK = 0xF00;
constexpr uint32_t IMG_RGB565 = 0x800;
constexpr uint32_t IMG_RGB555 = 0x400;
constexpr uint32_t IMG_RGB444 = 0x200;
constexpr uint32_t FLIPHORZ = 0x10;      // accepted in sprite definitions; no reader acts on it
constexpr uint32_t FLIPVERT = 0x20;      // accepted in sprite definitions; no reader acts on it
constexpr uint32_t GRAYSCALE = 0x10000;
constexpr uint32_t IMG_INVERT = 0x20000;
constexpr uint32_t IMG_NO_RED = 0x40000;
constexpr uint32_t IMG_NO_GREEN = 0x80000;
constexpr uint32_t IMG_NO_BLUE = 0x100000;
constexpr uint32_t COLORCORRECT = 0x200000;
constexpr uint32_t IMG_DOUBLED = 0x2000000;

constexpr uint16_t COLOR_KEY = 0xF81F;  // magenta: the transparent pixel of every image

// The program-wide brightness and contrast of COLORCORRECT; both 128 (neutral) at start.
int ColorBrightness();
int ColorContrast();
void SetColorBrightness(int brightness);
void SetColorContrast(int contrast);

// The plain RGB565 packing of 8-bit channels (low bits dropped).
constexpr uint16_t PackRgb565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | (b & 0xFF) >> 3);
}

// The pixel for (r, g, b) under the load flags; only the low 8 bits of each channel count.
// Flags with no format bit among 0x800, 0x400, 0x200 give 0.
uint16_t ConvertColor(uint32_t flags, int r, int g, int b);

}  // namespace engine
