#include "render3d/raster/span_local.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// selected by its depth test through masks, without branches.
void GouraudRowUnclampedScalar(uint16_t *pixel, uint16_t *depth, int32_t n, int32_t z, int32_t dz, uint32_t red5,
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

#if defined(__SSE2__)
// Eight 32-bit ramp values (lo: pixels 0-3, hi: 4-7) as the eight 16-bit fields bits 8 to 23
// of each: shifted into the top half and back with the sign, so that the pack keeps the bits.
inline __m128i MiddleBits(__m128i lo, __m128i hi) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 8), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 8), 16));
}

// The low 16 bits of eight 32-bit values below 2^22, packed.
inline __m128i LowBits(__m128i lo, __m128i hi) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
}

// The values at pixels 0-3 and 4-7 of a ramp.
struct RampLanes {
    __m128i lo;
    __m128i hi;
};

inline RampLanes StartLanes(int32_t value, int32_t step) {
    const uint32_t v = static_cast<uint32_t>(value), s = static_cast<uint32_t>(step);
    const __m128i lo = _mm_setr_epi32(static_cast<int32_t>(v), static_cast<int32_t>(v + s),
                                      static_cast<int32_t>(v + 2 * s), static_cast<int32_t>(v + 3 * s));
    return {lo, _mm_add_epi32(lo, _mm_set1_epi32(static_cast<int32_t>(4 * s)))};
}

inline void Advance(RampLanes &lanes, __m128i eightSteps) {
    lanes.lo = _mm_add_epi32(lanes.lo, eightSteps);
    lanes.hi = _mm_add_epi32(lanes.hi, eightSteps);
}

// The same pixels eight at a time: a light value below 2^24 has its factor (light >> 8) in
// 16 bits, and channel x factor >> 16 is the high half of a 16-bit product. Depth keys of
// z >> 10 are below 2^22, so a signed compare with the zero-extended stored values decides.
// A span of eight or more ends with the block of its last eight pixels even where that
// overlaps the block before: a pixel drawn there already holds its key, and a key never
// passes over itself, so the second pass changes nothing.
void GouraudRowUnclamped(uint16_t *pixel, uint16_t *depth, int32_t n, int32_t z, int32_t dz, uint32_t red5,
                         uint32_t green6, uint32_t blue5, SpanLight light, SpanLight step) {
    if (n < 8) {
        GouraudRowUnclampedScalar(pixel, depth, n, z, dz, red5, green6, blue5, light, step);
        return;
    }
    const __m128i red = _mm_set1_epi16(static_cast<int16_t>(red5));
    const __m128i green = _mm_set1_epi16(static_cast<int16_t>(green6));
    const __m128i blue = _mm_set1_epi16(static_cast<int16_t>(blue5));
    const __m128i zero = _mm_setzero_si128();
    auto block = [&](int32_t at, const RampLanes &zs, const RampLanes &reds, const RampLanes &greens,
                     const RampLanes &blues) {
        __m128i *const depthAt = reinterpret_cast<__m128i *>(depth + at);
        __m128i *const pixelAt = reinterpret_cast<__m128i *>(pixel + at);
        const __m128i stored = _mm_loadu_si128(depthAt);
        const __m128i keyLo = _mm_srli_epi32(zs.lo, 10);
        const __m128i keyHi = _mm_srli_epi32(zs.hi, 10);
        const __m128i drawLo = _mm_cmpgt_epi32(_mm_unpacklo_epi16(stored, zero), keyLo);
        const __m128i drawHi = _mm_cmpgt_epi32(_mm_unpackhi_epi16(stored, zero), keyHi);
        const __m128i draw = _mm_packs_epi32(drawLo, drawHi);
        const __m128i r = _mm_mulhi_epu16(red, MiddleBits(reds.lo, reds.hi));
        const __m128i g = _mm_mulhi_epu16(green, MiddleBits(greens.lo, greens.hi));
        const __m128i bl = _mm_mulhi_epu16(blue, MiddleBits(blues.lo, blues.hi));
        const __m128i colour = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), bl);
        const __m128i old = _mm_loadu_si128(pixelAt);
        _mm_storeu_si128(pixelAt, _mm_or_si128(_mm_and_si128(draw, colour), _mm_andnot_si128(draw, old)));
        _mm_storeu_si128(depthAt,
                         _mm_or_si128(_mm_and_si128(draw, LowBits(keyLo, keyHi)), _mm_andnot_si128(draw, stored)));
    };

    RampLanes zs = StartLanes(z, dz);
    RampLanes reds = StartLanes(light.red, step.red);
    RampLanes greens = StartLanes(light.green, step.green);
    RampLanes blues = StartLanes(light.blue, step.blue);
    const __m128i zStep = _mm_set1_epi32(static_cast<int32_t>(8 * static_cast<uint32_t>(dz)));
    const __m128i redStep = _mm_set1_epi32(static_cast<int32_t>(8 * static_cast<uint32_t>(step.red)));
    const __m128i greenStep = _mm_set1_epi32(static_cast<int32_t>(8 * static_cast<uint32_t>(step.green)));
    const __m128i blueStep = _mm_set1_epi32(static_cast<int32_t>(8 * static_cast<uint32_t>(step.blue)));
    int32_t at = 0;
    for (; at + 8 <= n; at += 8) {
        block(at, zs, reds, greens, blues);
        Advance(zs, zStep);
        Advance(reds, redStep);
        Advance(greens, greenStep);
        Advance(blues, blueStep);
    }
    if (at == n) return;
    at = n - 8;
    const uint32_t k = static_cast<uint32_t>(at);
    auto rampAt = [k](int32_t value, int32_t rampStep) {
        return static_cast<int32_t>(static_cast<uint32_t>(value) + k * static_cast<uint32_t>(rampStep));
    };
    block(at, StartLanes(rampAt(z, dz), dz), StartLanes(rampAt(light.red, step.red), step.red),
          StartLanes(rampAt(light.green, step.green), step.green), StartLanes(rampAt(light.blue, step.blue), step.blue));
}
#else
void GouraudRowUnclamped(uint16_t *pixel, uint16_t *depth, int32_t n, int32_t z, int32_t dz, uint32_t red5,
                         uint32_t green6, uint32_t blue5, SpanLight light, SpanLight step) {
    GouraudRowUnclampedScalar(pixel, depth, n, z, dz, red5, green6, blue5, light, step);
}
#endif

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
