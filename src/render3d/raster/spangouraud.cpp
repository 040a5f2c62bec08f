#include "render3d/raster/span_local.h"

#include <algorithm>

#include "render3d/raster/rasterizer.h"
#include "render3d/raster/zbuffer.h"

namespace render3d {

namespace {

// channel x (light / 256) for a light ramp value in 16.16, at most the channel's maximum.
// A ramp that dips a hair below zero at the dark end of a long span counts as zero.
inline int32_t LitChannel(int32_t channel, int32_t light, int32_t maximum) {
    return std::clamp((channel * (light >> 8)) >> 16, 0, maximum);
}

// True when value + i x step stays within 0 .. 2^24 - 1 for i = 0 .. n - 1: the ramp is
// linear, so its ends decide, and no channel product then needs a clamp.
inline bool RampNeedsNoClamp(int32_t value, int32_t step, int32_t n) {
    constexpr int64_t LIMIT = int64_t{1} << 24;
    const int64_t last = value + int64_t{step} * (n - 1);
    return value >= 0 && value < LIMIT && last >= 0 && last < LIMIT;
}

// The span's pixels when no light ramp leaves 0 .. 255.99: every pixel is computed and
// selected by its depth test through masks, without branches, which the compiler turns into
// vector code.
void GouraudRowUnclamped(uint16_t *pixel, uint16_t *depth, int32_t n, int32_t z, int32_t dz, uint32_t red5,
                         uint32_t green6, uint32_t blue5, SpanLight light, SpanLight step) {
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t key = DepthKey(z + i * dz);
        const uint32_t red = (red5 * (static_cast<uint32_t>(light.red + i * step.red) >> 8)) >> 16;
        const uint32_t green = (green6 * (static_cast<uint32_t>(light.green + i * step.green) >> 8)) >> 16;
        const uint32_t blue = (blue5 * (static_cast<uint32_t>(light.blue + i * step.blue) >> 8)) >> 16;
        const uint16_t keep = static_cast<uint16_t>(key < depth[i] ? 0 : 0xFFFF);
        const uint16_t colour = static_cast<uint16_t>(red << 11 | green << 5 | blue);
        pixel[i] = static_cast<uint16_t>((pixel[i] & keep) | (colour & ~keep));
        depth[i] = static_cast<uint16_t>((depth[i] & keep) | (key & ~keep));
    }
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
    if (RampNeedsNoClamp(light.red, dRed, n) && RampNeedsNoClamp(light.green, dGreen, n) &&
        RampNeedsNoClamp(light.blue, dBlue, n)) {
        GouraudRowUnclamped(pixel, depth, n, z, dz, static_cast<uint32_t>(red5), static_cast<uint32_t>(green6),
                            static_cast<uint32_t>(blue5), light, {dRed, dGreen, dBlue});
        return;
    }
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
