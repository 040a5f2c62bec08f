// The texture spans: one template over the texture width, lighting and dithering, so that
// the texel mask and row shift are constants of each of the 20 inner loops.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render3d/raster/rasterizer.h"
#include "render3d/raster/span_local.h"
#include "render3d/raster/texel_local.h"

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

#if defined(__SSE2__)
constexpr ptrdiff_t VECTOR_SPAN_MINIMUM = 16;

// Blocks of four aligned pairs (eight pixels) of a span, as the pair loop draws them: the
// depth keys, the pair rejection (the stored pair word against the raw depth of the pair's
// first pixel, unsigned) and the texel addresses (below 2^16) are formed in lanes; the texels
// and colours are looked up one by one, and the pixels and keys written back through the mask.
template <int LOG2_WIDTH, bool LIT>
inline void TextureBlocks(int32_t blocks, uint16_t *pixel, uint16_t *depth, uint32_t u, uint32_t v, int32_t z,
                          uint32_t light, uint32_t du, uint32_t dv, int32_t dz, uint32_t dLight, PairDither dither,
                          const uint8_t *texels, const uint16_t *palette, const uint32_t *spread) {
    struct Lanes {
        __m128i lo;  // pixels 0-3
        __m128i hi;  // pixels 4-7
    };
    auto lanes = [](uint32_t value, uint32_t step, uint32_t even, uint32_t odd) {
        const __m128i lo = _mm_setr_epi32(static_cast<int32_t>(value + even), static_cast<int32_t>(value + step + odd),
                                          static_cast<int32_t>(value + 2 * step + even),
                                          static_cast<int32_t>(value + 3 * step + odd));
        return Lanes{lo, _mm_add_epi32(lo, _mm_set1_epi32(static_cast<int32_t>(4 * step)))};
    };
    auto advance = [](Lanes &l, __m128i step) {
        l.lo = _mm_add_epi32(l.lo, step);
        l.hi = _mm_add_epi32(l.hi, step);
    };
    // The high halves of the eight values (exact: an arithmetic shift by 16 fits the pack).
    auto highHalves = [](const Lanes &l) {
        return _mm_packs_epi32(_mm_srai_epi32(l.lo, 16), _mm_srai_epi32(l.hi, 16));
    };
    // The low halves of the eight values.
    auto lowHalves = [](const Lanes &l) {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(l.lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(l.hi, 16), 16));
    };
    const uint32_t dzu = static_cast<uint32_t>(dz);
    Lanes us = lanes(u, du, dither.first, dither.second);
    Lanes vs = lanes(v, dv, dither.first, dither.second);
    Lanes zs = lanes(static_cast<uint32_t>(z), dzu, 0, 0);
    Lanes lights = lanes(light, dLight, 0, 0);
    const __m128i uStep = _mm_set1_epi32(static_cast<int32_t>(8 * du));
    const __m128i vStep = _mm_set1_epi32(static_cast<int32_t>(8 * dv));
    const __m128i zStep = _mm_set1_epi32(static_cast<int32_t>(8 * dzu));
    const __m128i lightStep = _mm_set1_epi32(static_cast<int32_t>(8 * dLight));
    const __m128i mask = _mm_set1_epi16(static_cast<int16_t>((1 << LOG2_WIDTH) - 1));
    const __m128i sign = _mm_set1_epi32(INT32_MIN);
    const __m128i zero = _mm_setzero_si128();
    for (int32_t b = 0; b < blocks; ++b, pixel += 8, depth += 8) {
        __m128i *const pixelAt = reinterpret_cast<__m128i *>(pixel);
        __m128i *const depthAt = reinterpret_cast<__m128i *>(depth);
        const __m128i stored = _mm_loadu_si128(depthAt);
        // The raw depths of pixels 0, 2, 4 and 6 against the four pair words.
        const __m128i firstDepths = _mm_unpacklo_epi64(_mm_shuffle_epi32(zs.lo, _MM_SHUFFLE(3, 1, 2, 0)),
                                                       _mm_shuffle_epi32(zs.hi, _MM_SHUFFLE(3, 1, 2, 0)));
        const __m128i rejected = _mm_cmpgt_epi32(_mm_xor_si128(firstDepths, sign), _mm_xor_si128(stored, sign));
        const __m128i keysLo = _mm_srli_epi32(zs.lo, 10);
        const __m128i keysHi = _mm_srli_epi32(zs.hi, 10);
        const __m128i nearer = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_unpacklo_epi16(stored, zero), keysLo),
                                               _mm_cmpgt_epi32(_mm_unpackhi_epi16(stored, zero), keysHi));
        // A pair word's lane covers the pair's two pixels.
        const __m128i draw = _mm_andnot_si128(rejected, nearer);
        if (_mm_movemask_epi8(draw) != 0) {
            const __m128i address = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(highHalves(vs), mask), LOG2_WIDTH),
                                                 _mm_and_si128(highHalves(us), mask));
            __m128i colour = zero;
            if constexpr (LIT) {
                // max(light, 0) >> 19 in each lane, below 2^13.
                const __m128i intensityLo = _mm_srli_epi32(_mm_and_si128(lights.lo, _mm_cmpgt_epi32(lights.lo, zero)), 19);
                const __m128i intensityHi = _mm_srli_epi32(_mm_and_si128(lights.hi, _mm_cmpgt_epi32(lights.hi, zero)), 19);
                const __m128i intensity = _mm_packs_epi32(intensityLo, intensityHi);
                auto lit = [&](auto lane) {
                    constexpr int LANE = decltype(lane)::value;
                    const uint32_t texel = texels[_mm_extract_epi16(address, LANE)];
                    colour = _mm_insert_epi16(
                        colour, LitTexel(spread[texel], static_cast<uint32_t>(_mm_extract_epi16(intensity, LANE))), LANE);
                };
                lit(std::integral_constant<int, 0>{}), lit(std::integral_constant<int, 1>{});
                lit(std::integral_constant<int, 2>{}), lit(std::integral_constant<int, 3>{});
                lit(std::integral_constant<int, 4>{}), lit(std::integral_constant<int, 5>{});
                lit(std::integral_constant<int, 6>{}), lit(std::integral_constant<int, 7>{});
            } else {
                auto plain = [&](auto lane) {
                    constexpr int LANE = decltype(lane)::value;
                    colour = _mm_insert_epi16(colour, palette[texels[_mm_extract_epi16(address, LANE)]], LANE);
                };
                plain(std::integral_constant<int, 0>{}), plain(std::integral_constant<int, 1>{});
                plain(std::integral_constant<int, 2>{}), plain(std::integral_constant<int, 3>{});
                plain(std::integral_constant<int, 4>{}), plain(std::integral_constant<int, 5>{});
                plain(std::integral_constant<int, 6>{}), plain(std::integral_constant<int, 7>{});
            }
            const __m128i old = _mm_loadu_si128(pixelAt);
            _mm_storeu_si128(pixelAt, _mm_or_si128(_mm_and_si128(draw, colour), _mm_andnot_si128(draw, old)));
            _mm_storeu_si128(depthAt, _mm_or_si128(_mm_and_si128(draw, lowHalves({keysLo, keysHi})),
                                                   _mm_andnot_si128(draw, stored)));
        }
        advance(us, uStep);
        advance(vs, vStep);
        advance(zs, zStep);
        if constexpr (LIT) advance(lights, lightStep);
    }
}
#endif

template <int LOG2_WIDTH, bool LIT, bool DITHERED>
void TextureSpan(const TextureSpanEnds &ends, uint16_t *targetRow, uint16_t *depthRow, const PalettedTexture &texture) {
    constexpr uint32_t MASK = (1u << LOG2_WIDTH) - 1;

    const int32_t firstColumn = ends.xl >> 16;
    int32_t n = ((ends.xr - ends.xl) >> 16) + 1;
    if (n <= 0) return;
    const uint8_t *const texels = texture.texels.data();
    if (n == 1) {
        // One pixel, as the general path draws it (alone, undithered, at the left values),
        // without the ramp steps it never uses. Rows of small faces often are one pixel wide.
        if (firstColumn < ClipRect.x0 || firstColumn >= ClipRect.x1) return;
        const uint32_t key = DepthKey(ends.zl);
        if (key >= depthRow[firstColumn]) return;
        const uint8_t texel =
            texels[(((ends.vl >> 16) & MASK) << LOG2_WIDTH) | ((ends.ul >> 16) & MASK)];
        if constexpr (LIT)
            targetRow[firstColumn] = LitTexel(texture.spreadPalette[texel], Intensity(ends.lightLeft));
        else
            targetRow[firstColumn] = texture.rgb565Palette[texel];
        depthRow[firstColumn] = static_cast<uint16_t>(key);
        return;
    }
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
#if defined(__SSE2__)
    // Short rows, the most of a model's small faces, stay with the pairs: setting up the lanes
    // costs more than it saves there.
    if (end - pixel >= VECTOR_SPAN_MINIMUM) {
        const int32_t blocks = static_cast<int32_t>((end - pixel) / 8);
        TextureBlocks<LOG2_WIDTH, LIT>(blocks, pixel, depth, u, v, z, light, du, dv, dz, dLight, dither, texels,
                                       palette, spread);
        const uint32_t k = 8 * static_cast<uint32_t>(blocks);
        pixel += k;
        depth += k;
        u += k * du;
        v += k * dv;
        z = static_cast<int32_t>(static_cast<uint32_t>(z) + k * static_cast<uint32_t>(dz));
        light += k * dLight;
    }
#endif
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
