/*
 * Turns 8-bit colour channels into one 16-bit pixel: channel effects first, then brightness and
 * contrast, then packing. The two correction settings are shared by the whole program and read at
 * each conversion, so a change affects later calls and leaves pixels already built as they were.
 */
#include "engine/image/colorconvert.h"

namespace engine {

namespace {

int g_brightness = 128;
int g_contrast = 128;

int CorrectChannel(int c, int brightness, int contrast) {
    // Contrast scales the distance from mid-grey 128, then brightness shifts the result: 200 at
    // contrast 64 and brightness 138 gives 164, then 174.
    c = (c - 128) * contrast / 128 + 128;
    if (brightness != 128) c += brightness - 128;
    if (c < 0) return 0;
    if (c > 255) return 255;
    return c;
}

}  // namespace

int ColorBrightness() { return g_brightness; }
int ColorContrast() { return g_contrast; }
void SetColorBrightness(int brightness) { g_brightness = brightness; }
void SetColorContrast(int contrast) { g_contrast = contrast; }

uint16_t ConvertColor(uint32_t flags, int r, int g, int b) {
    r &= 0xFF;
    g &= 0xFF;
    b &= 0xFF;
    if (flags == IMG_RGB565) return PackRgb565(r, g, b);

    if (flags & 0x1F0000) {
        if (flags & IMG_INVERT) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        }
        if (flags & IMG_NO_RED) r = 0;
        if (flags & IMG_NO_GREEN) g = 0;
        if (flags & IMG_NO_BLUE) b = 0;
        // Green counts double; the weights sum to 4, so three channels of 255 stay 255. Channels
        // masked above enter as 0.
        if (flags & GRAYSCALE) r = g = b = (r + 2 * g + b) >> 2;
    }

    if ((flags & COLORCORRECT) && (g_brightness != 128 || g_contrast != 128)) {
        // The key magenta and its near neighbours must stay transparent.
        const bool key = r >= 248 && g < 9 && b >= 248;
        if (!key) {
            r = CorrectChannel(r, g_brightness, g_contrast);
            g = CorrectChannel(g, g_brightness, g_contrast);
            b = CorrectChannel(b, g_brightness, g_contrast);
        }
    }

    if (flags & IMG_RGB565) return PackRgb565(r, g, b);
    if (flags & IMG_RGB555) return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    if (flags & IMG_RGB444) return static_cast<uint16_t>((r & 0xF0) << 4 | (g & 0xF0) | b >> 4);
    return 0;
}

}  // namespace engine
