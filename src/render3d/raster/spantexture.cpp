// The texture spans: one template over the texture width, lighting and dithering, so that
// the texel mask and row shift are constants of each of the 20 inner loops.

#include <algorithm>

#include "render3d/raster/rasterizer.h"
#include "render3d/raster/span_local.h"

namespace render3d {

namespace {

// The offsets added to u and v for the two pixels of every aligned pair in a dithered span,
// in eighths of a texel (0x2000), from the row's parity and the parity of the span's
// unclipped first column.
struct PairDither {
    uint32_t first;
    uint32_t second;
};

inline PairDither DitherOffsets(int32_t rowParity, int32_t startParity) {
    const uint32_t base = static_cast<uint32_t>(rowParity) * 0x2000;
    const uint32_t pattern = static_cast<uint32_t>(startParity) * 0x2000 + static_cast<uint32_t>(1 - rowParity) * 0x4000;
    return {base + pattern, base + (pattern ^ 0x6000)};
}

// Intensity 0 to 31 of a light ramp value (the byte in the integer part, >> 3). A ramp that
// dips a hair below zero at the dark end of a long span counts as zero, not as full light.
inline uint32_t Intensity(uint32_t light) {
    return static_cast<uint32_t>(std::max(static_cast<int32_t>(light), 0)) >> 19;
}

// A spread colour (R5 << 21 | G6 << 10 | B5) with each channel scaled by intensity / 32:
// the fields are far enough apart that one multiply scales all three.
inline uint16_t LitTexel(uint32_t spread, uint32_t intensity) {
    const uint32_t w = (spread * intensity) >> 5;
    return static_cast<uint16_t>(((w >> 10) & 0xF800) | ((w >> 5) & 0x07E0) | (w & 0x1F));
}

template <int LOG2_WIDTH, bool LIT, bool DITHERED>
void TextureSpan(const TextureSpanEnds &ends, uint16_t *targetRow, uint16_t *depthRow, const PalettedTexture &texture) {
    constexpr uint32_t MASK = (1u << LOG2_WIDTH) - 1;

    const int32_t firstColumn = ends.xl >> 16;
    int32_t n = ((ends.xr - ends.xl) >> 16) + 1;
    if (n <= 0) return;
    const int32_t r = Reciprocal(n);
    const uint32_t du = static_cast<uint32_t>(RampStep(static_cast<int32_t>(ends.ur - ends.ul), r));
    const uint32_t dv = static_cast<uint32_t>(RampStep(static_cast<int32_t>(ends.vr - ends.vl), r));
    const int32_t dz = RampStep(ends.zr - ends.zl, r);
    const uint32_t dLight =
        LIT ? static_cast<uint32_t>(RampStep(static_cast<int32_t>(ends.lightRight - ends.lightLeft), r)) : 0;

    uint32_t u = ends.ul;
    uint32_t v = ends.vl;
    int32_t z = ends.zl;
    uint32_t light = ends.lightLeft;
    int32_t x = firstColumn;
    const int32_t skipped = ClipRect.x0 - firstColumn;
    if (skipped > 0) {
        const uint32_t k = static_cast<uint32_t>(skipped);
        u += k * du;
        v += k * dv;
        z += skipped * dz;
        light += k * dLight;
        n -= skipped;
        x = ClipRect.x0;
    }
    n = std::min(n, ClipRect.x1 - x);
    if (n <= 0) return;

    uint16_t *pixel = targetRow + x;
    uint16_t *depth = depthRow + x;
    uint16_t *const end = pixel + n;
    const uint8_t *const texels = texture.texels.data();
    const uint16_t *const palette = texture.rgb565Palette.data();
    const uint32_t *const spread = texture.spreadPalette.data();

    // The colour at texture coordinates (su, sv) under light sl.
    auto shade = [=](uint32_t su, uint32_t sv, uint32_t sl) -> uint16_t {
        const uint8_t texel = texels[(((sv >> 16) & MASK) << LOG2_WIDTH) | ((su >> 16) & MASK)];
        if constexpr (LIT)
            return LitTexel(spread[texel], Intensity(sl));
        else
            return palette[texel];
    };
    // One pixel on its own, undithered.
    auto single = [&] {
        const uint32_t key = DepthKey(z);
        if (key < *depth) {
            *pixel = shade(u, v, light);
            *depth = static_cast<uint16_t>(key);
        }
    };

    if (x & 1) {
        single();
        ++pixel;
        ++depth;
        u += du;
        v += dv;
        z += dz;
        light += dLight;
    }
    const PairDither dither = DITHERED ? DitherOffsets(DitherRowParity, firstColumn & 1) : PairDither{0, 0};
    const uint32_t du2 = 2 * du, dv2 = 2 * dv, dLight2 = 2 * dLight;
    const int32_t dz2 = 2 * dz;
    for (; end - pixel >= 2; pixel += 2, depth += 2) {
        // Both stored depths as one word, the first in the low half: far below the pair's raw
        // depth means something much nearer covers at least the second pixel, and both are
        // skipped without a test.
        const uint32_t stored = depth[0] | static_cast<uint32_t>(depth[1]) << 16;
        if (stored >= static_cast<uint32_t>(z)) {
            const uint32_t key0 = DepthKey(z);
            if (key0 < (stored & 0xFFFF)) {
                pixel[0] = shade(u + dither.first, v + dither.first, light);
                depth[0] = static_cast<uint16_t>(key0);
            }
            const uint32_t key1 = DepthKey(z + dz);
            if (key1 < (stored >> 16)) {
                pixel[1] = shade(u + du + dither.second, v + dv + dither.second, light + dLight);
                depth[1] = static_cast<uint16_t>(key1);
            }
        }
        u += du2;
        v += dv2;
        z += dz2;
        light += dLight2;
    }
    if (pixel < end) single();
}

template <int LOG2_WIDTH>
constexpr TextureSpanFunction TexSpan = TextureSpan<LOG2_WIDTH, false, false>;
template <int LOG2_WIDTH>
constexpr TextureSpanFunction TexSpanDithered = TextureSpan<LOG2_WIDTH, false, true>;
template <int LOG2_WIDTH>
constexpr TextureSpanFunction LitTexSpan = TextureSpan<LOG2_WIDTH, true, false>;
template <int LOG2_WIDTH>
constexpr TextureSpanFunction LitTexSpanDithered = TextureSpan<LOG2_WIDTH, true, true>;

}  // namespace

const TextureSpanFunction SpanTable[SPAN_TABLE_SIZE] = {
    TexSpan<4>,            TexSpan<5>,            TexSpan<6>,            TexSpan<7>,            TexSpan<8>,
    TexSpanDithered<4>,    TexSpanDithered<5>,    TexSpanDithered<6>,    TexSpanDithered<7>,    TexSpanDithered<8>,
    LitTexSpan<4>,         LitTexSpan<5>,         LitTexSpan<6>,         LitTexSpan<7>,         LitTexSpan<8>,
    LitTexSpanDithered<4>, LitTexSpanDithered<5>, LitTexSpanDithered<6>, LitTexSpanDithered<7>, LitTexSpanDithered<8>,
};

}  // namespace render3d
