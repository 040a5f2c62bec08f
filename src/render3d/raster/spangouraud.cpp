#include "render3d/raster/span_local.h"

#include <algorithm>

#include "render3d/raster/rasterizer.h"

namespace render3d {

namespace {

// channel x (light / 256) for a light ramp value in 16.16, at most the channel's maximum.
// A ramp that dips a hair below zero at the dark end of a long span counts as zero.
inline int32_t LitChannel(int32_t channel, int32_t light, int32_t maximum) {
    return std::clamp((channel * (light >> 8)) >> 16, 0, maximum);
}

}  // namespace

void GouraudSpan(int32_t xl, int32_t xr, int32_t rowIndex, uint16_t colour, int32_t zl, int32_t zr,
                 SpanLight left, SpanLight right) {
    int32_t x = (xl + 0x8000) >> 16;
    int32_t n = ((xr + 0x8000) >> 16) - x;
    if (n <= 0) return;
    const int32_t r = Reciprocal(n);
    const int32_t dz = RampStep(zr - zl, r);
    const int32_t dRed = RampStep(right.red - left.red, r);
    const int32_t dGreen = RampStep(right.green - left.green, r);
    const int32_t dBlue = RampStep(right.blue - left.blue, r);
    int32_t z = zl;
    SpanLight light = left;
    if (x < ClipRect.x0) {
        const int32_t skipped = ClipRect.x0 - x;
        z += skipped * dz;
        light.red += skipped * dRed;
        light.green += skipped * dGreen;
        light.blue += skipped * dBlue;
        n -= skipped;
        x = ClipRect.x0;
    }
    n = std::min(n, ClipRect.x1 - x);
    if (n <= 0) return;

    const int32_t red5 = colour >> 11;
    const int32_t green6 = (colour >> 5) & 63;
    const int32_t blue5 = colour & 31;
    uint16_t *pixel = RenderTarget + rowIndex + x;
    uint16_t *depth = ZBuffer + rowIndex + x;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t key = DepthKey(z);
        if (key < depth[i]) {
            const int32_t red = LitChannel(red5, light.red, 31);
            const int32_t green = LitChannel(green6, light.green, 63);
            const int32_t blue = LitChannel(blue5, light.blue, 31);
            pixel[i] = static_cast<uint16_t>(red << 11 | green << 5 | blue);
            depth[i] = static_cast<uint16_t>(key);
        }
        z += dz;
        light.red += dRed;
        light.green += dGreen;
        light.blue += dBlue;
    }
}

}  // namespace render3d
