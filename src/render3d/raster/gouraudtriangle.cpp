// The gouraud filler as whole triangles, in the lane scan of lanes_local.h: the edges carry
// the red, green and blue light factors and z as the four lanes of one register, each row's
// steps are formed in those lanes, and a row of up to sixteen pixels is drawn as groups of
// four, each channel's product and clamp in 16-bit lanes. Longer rows, and rows at the right
// end of the target, go to GouraudSpan, whose pixels the groups repeat exactly.

#include "render3d/raster/gouraudtriangle_local.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "render3d/raster/lanes_local.h"
#include "render3d/raster/span_local.h"

namespace render3d {

namespace {

// Lanes of the light factors; z is in LANE_Z.
constexpr int LANE_RED = 0;
constexpr int LANE_GREEN = 1;
constexpr int LANE_BLUE = 3;

constexpr int32_t GROUP = 4;
constexpr int32_t INLINE_COLUMNS = 4 * GROUP;

// Lanes 0 to count - 1 set.
struct CountMask {
    alignas(16) int32_t lanes[4];
};

constexpr CountMask MakeCountMask(int count) {
    CountMask mask{};
    for (int i = 0; i < 4; ++i) mask.lanes[i] = i < count ? -1 : 0;
    return mask;
}

constexpr CountMask COUNT_MASKS[GROUP + 1] = {MakeCountMask(0), MakeCountMask(1), MakeCountMask(2), MakeCountMask(3),
                                              MakeCountMask(4)};

struct GouraudContext {
    uint16_t *target;
    uint16_t *depth;
    uint16_t colour;
    int32_t clipLeft;
    int32_t clipRight;
    __m128i red;    // each channel of the colour in every 16-bit lane
    __m128i green;
    __m128i blue;
};

// (channel x (light >> 8)) >> 16 in each 32-bit lane, unclamped: with s = light >> 8 split
// into its signed high and unsigned low half, channel x high + (channel x low) >> 16.
inline __m128i ChannelProducts(__m128i light, __m128i channel) {
    const __m128i s = _mm_srai_epi32(light, 8);
    const __m128i low = _mm_and_si128(_mm_mulhi_epu16(s, channel), _mm_set1_epi32(0xFFFF));
    const __m128i high = _mm_srai_epi32(_mm_mullo_epi16(s, channel), 16);
    return _mm_add_epi32(low, high);
}

// Four pixels from pixel / depth, the first count of them in the row: p holds the ramps at
// the first, d their steps per pixel.
[[gnu::always_inline]] inline void DrawGroup(uint16_t *pixel, uint16_t *depth, __m128i p, __m128i d, int32_t count,
                                             const GouraudContext &context) {
    const __m128i zero = _mm_setzero_si128();
    const GroupRamps columns = ColumnsOfGroup(p, d);
    const __m128i reds = columns.lane0, greens = columns.lane1, zs = columns.lane2, blues = columns.lane3;

    const __m128i stored = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(depth));
    const __m128i keys = _mm_srli_epi32(zs, 10);
    const __m128i nearer = _mm_cmpgt_epi32(_mm_unpacklo_epi16(stored, zero), keys);
    const __m128i draw =
        _mm_and_si128(nearer, _mm_load_si128(reinterpret_cast<const __m128i *>(COUNT_MASKS[count].lanes)));

    // Red and green as 16-bit lanes 0-3 and 4-7, clamped to 31 and 63; blue and the keys (less
    // 0x8000, which keeps the drawn ones in the signed pack) the same way.
    const __m128i bias = _mm_set1_epi32(0x8000);
    __m128i redGreen = _mm_packs_epi32(ChannelProducts(reds, context.red), ChannelProducts(greens, context.green));
    redGreen = _mm_min_epi16(_mm_max_epi16(redGreen, zero), _mm_setr_epi16(31, 31, 31, 31, 63, 63, 63, 63));
    __m128i blueKeys = _mm_packs_epi32(ChannelProducts(blues, context.blue), _mm_sub_epi32(keys, bias));
    blueKeys = _mm_min_epi16(_mm_max_epi16(blueKeys, _mm_setr_epi16(0, 0, 0, 0, INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN)),
                             _mm_setr_epi16(31, 31, 31, 31, INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX));
    const __m128i colours = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(redGreen, 11), _mm_slli_epi16(_mm_srli_si128(redGreen, 8), 5)), blueKeys);
    const __m128i keyWords = _mm_xor_si128(blueKeys, _mm_set1_epi16(INT16_MIN));
    const __m128i values = _mm_unpacklo_epi64(colours, _mm_srli_si128(keyWords, 8));
    const __m128i draw16 = _mm_packs_epi32(draw, draw);
    const __m128i old = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pixel)), stored);
    const __m128i merged = _mm_or_si128(_mm_and_si128(draw16, values), _mm_andnot_si128(draw16, old));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(pixel), merged);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(depth), _mm_unpackhi_epi64(merged, merged));
}

struct GouraudRows {
    using Context = GouraudContext;

    // The corner's light factor bytes and z.
    static __m128i Values(const RasterVertex &corner) {
        const uint32_t light = corner.light;
        return _mm_setr_epi32(static_cast<int32_t>(light >> 24), static_cast<int32_t>((light >> 16) & 0xFF), corner.z,
                              static_cast<int32_t>((light >> 8) & 0xFF));
    }

    // Row y as GouraudSpan draws it: columns (xl + 0.5) to (xr + 0.5) - 1.
    [[gnu::always_inline]] static void Row(int32_t y, int32_t leftX, __m128i leftRamps, int32_t rightX,
                                           __m128i rightRamps, const GouraudContext &context) {
        const int32_t x = (leftX + 0x8000) >> 16;
        const int32_t n = ((rightX + 0x8000) >> 16) - x;
        if (n <= 0) return;
        const int32_t start = std::max(x, context.clipLeft);
        const int32_t end = std::min(x + n, context.clipRight);
        if (start >= end) return;
        const int32_t columns = end - start;
        if (columns > INLINE_COLUMNS || start > TARGET_WIDTH - ((columns + GROUP - 1) & -GROUP)) [[unlikely]] {
            alignas(16) int32_t l[4];
            alignas(16) int32_t r[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(l), leftRamps);
            _mm_store_si128(reinterpret_cast<__m128i *>(r), rightRamps);
            GouraudSpan(leftX, rightX, y * TARGET_WIDTH, context.colour, l[LANE_Z], r[LANE_Z],
                        {l[LANE_RED], l[LANE_GREEN], l[LANE_BLUE]}, {r[LANE_RED], r[LANE_GREEN], r[LANE_BLUE]});
            return;
        }
        const __m128i d = RampSteps(_mm_sub_epi32(rightRamps, leftRamps), Reciprocal(n));
        __m128i p = leftRamps;
        if (start > x) [[unlikely]]
            p = _mm_add_epi32(p, MulLanes(d, static_cast<uint32_t>(start - x)));
        uint16_t *const pixel = context.target + y * TARGET_WIDTH + start;
        uint16_t *const depth = context.depth + y * TARGET_WIDTH + start;
        DrawGroup(pixel, depth, p, d, std::min(columns, GROUP), context);
        const __m128i groupStep = _mm_slli_epi32(d, 2);
        for (int32_t at = GROUP; at < columns; at += GROUP) {
            p = _mm_add_epi32(p, groupStep);
            DrawGroup(pixel + at, depth + at, p, d, std::min(columns - at, GROUP), context);
        }
    }
};

}  // namespace

void LaneGouraudTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour) {
    const GouraudContext context = {RenderTarget,
                                    ZBuffer,
                                    colour,
                                    ClipRect.x0,
                                    ClipRect.x1,
                                    _mm_set1_epi16(static_cast<int16_t>(colour >> 11)),
                                    _mm_set1_epi16(static_cast<int16_t>((colour >> 5) & 63)),
                                    _mm_set1_epi16(static_cast<int16_t>(colour & 31))};
    LaneScan<GouraudRows>(a, b, c, context);
}

}  // namespace render3d

#endif
