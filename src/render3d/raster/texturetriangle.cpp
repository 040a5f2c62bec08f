// The texture fillers as whole triangles. A model's faces are small (rows of one to three
// pixels are the most), so the cost is in each face's edges and each row's set-up, not in the
// pixels: the edges carry u, v, z and the light as the four lanes of one register, each row's
// steps are formed in those lanes, and a row of up to sixteen columns is drawn as aligned
// groups of four pixels, without a call and without a branch per pixel. Longer rows,
// and rows at the right end of the target, go to the row spans of SpanTable, whose results
// these groups repeat exactly: the same steps, the same aligned pairs with their rejection
// and dither, the same lone first and last pixels.

#include "render3d/raster/texturetriangle_local.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "render3d/raster/lanes_local.h"
#include "render3d/raster/texel_local.h"
#include "render3d/raster/trianglesetup_local.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render3d {
namespace {

#if defined(__SSE2__)

// Lane order of every ramp register.
constexpr int LANE_U = 0;
constexpr int LANE_V = 1;
constexpr int LANE_LIGHT = 3;

// Columns a row draws inline, in groups of four from its first aligned pair.
constexpr int32_t GROUP = 4;
constexpr int32_t INLINE_COLUMNS = 4 * GROUP;

// The whole numbers a corner's edges interpolate: u, v, z and the light's intensity byte.
// Read field by field: the callers have just written the corners field by field, and one wide
// load of narrower stores would wait for them to reach the cache.
inline __m128i CornerValues(const RasterVertex &p) {
    return _mm_setr_epi32(static_cast<int32_t>(p.u), static_cast<int32_t>(p.v), p.z,
                          static_cast<int32_t>((p.light >> 16) & 0xFF));
}

// Lane masks of a group of four columns by the first and the end column drawn in it (0 or 1,
// and 0 to 4): the columns drawn, and those whose aligned pair is drawn whole.
struct GroupMasks {
    alignas(16) int32_t drawn[4];
    alignas(16) int32_t paired[4];
};

constexpr GroupMasks MakeGroupMasks(int first, int end) {
    GroupMasks masks{};
    for (int i = 0; i < 4; ++i) {
        const bool inside = i >= first && i < end;
        const bool partnerInside = (i ^ 1) >= first && (i ^ 1) < end;
        masks.drawn[i] = inside ? -1 : 0;
        masks.paired[i] = inside && partnerInside ? -1 : 0;
    }
    return masks;
}

constexpr GroupMasks GROUP_MASKS[2][GROUP + 1] = {
    {MakeGroupMasks(0, 0), MakeGroupMasks(0, 1), MakeGroupMasks(0, 2), MakeGroupMasks(0, 3), MakeGroupMasks(0, 4)},
    {MakeGroupMasks(1, 0), MakeGroupMasks(1, 1), MakeGroupMasks(1, 2), MakeGroupMasks(1, 3), MakeGroupMasks(1, 4)},
};

// What every row of one triangle reads.
struct RowContext {
    uint16_t *target;
    uint16_t *depth;
    const uint8_t *texels;
    const uint16_t *palette;
    const uint32_t *spread;
    const PalettedTexture *texture;
    TextureSpanFunction span;
    int32_t clipLeft;
    int32_t clipRight;
};

// Four columns from the even column at pixel / depth: p holds the ramps at the first of
// them, d their steps per column. Writes the pixels of the drawn columns that pass the depth
// rule, with the pair rejection on the paired ones; the dither pattern (the offsets of the
// even and odd column of a pair) applies to the paired ones too.
template <int LOG2_WIDTH, bool LIT, bool DITHERED>
[[gnu::always_inline]] inline void DrawGroup(uint16_t *pixel, uint16_t *depth, __m128i p, __m128i d,
                                             const GroupMasks &masks, __m128i ditherPattern, const RowContext &row) {
    constexpr int32_t MASK = (1 << LOG2_WIDTH) - 1;
    const __m128i zero = _mm_setzero_si128();
    const GroupRamps columns = ColumnsOfGroup(p, d);
    __m128i us = columns.lane0, vs = columns.lane1;
    const __m128i zs = columns.lane2;

    const __m128i drawn = _mm_load_si128(reinterpret_cast<const __m128i *>(masks.drawn));
    const __m128i paired = _mm_load_si128(reinterpret_cast<const __m128i *>(masks.paired));
    // The four stored keys; as 32-bit lanes, the first two are the two pair words.
    const __m128i stored = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(depth));
    const __m128i keys = _mm_srli_epi32(zs, 10);
    const __m128i nearer = _mm_cmpgt_epi32(_mm_unpacklo_epi16(stored, zero), keys);
    // A pair is rejected when its word is below the raw depth of its first column, unsigned.
    const __m128i sign = _mm_set1_epi32(INT32_MIN);
    const __m128i pairWords = _mm_unpacklo_epi32(stored, stored);
    const __m128i pairDepths = _mm_shuffle_epi32(zs, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i rejected =
        _mm_cmpgt_epi32(_mm_xor_si128(pairDepths, sign), _mm_xor_si128(pairWords, sign));
    const __m128i draw = _mm_andnot_si128(_mm_and_si128(rejected, paired), _mm_and_si128(drawn, nearer));

    if constexpr (DITHERED) {
        const __m128i offsets = _mm_and_si128(ditherPattern, paired);
        us = _mm_add_epi32(us, offsets);
        vs = _mm_add_epi32(vs, offsets);
    }
    const __m128i address =
        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(vs, 16 - LOG2_WIDTH), _mm_set1_epi32(MASK << LOG2_WIDTH)),
                     _mm_and_si128(_mm_srli_epi32(us, 16), _mm_set1_epi32(MASK)));
    const uint8_t t0 = row.texels[_mm_extract_epi16(address, 0)];
    const uint8_t t1 = row.texels[_mm_extract_epi16(address, 2)];
    const uint8_t t2 = row.texels[_mm_extract_epi16(address, 4)];
    const uint8_t t3 = row.texels[_mm_extract_epi16(address, 6)];
    // Colours and keys as 16-bit lanes 0-3 and 4-7 (both fit 16 bits where they are drawn).
    const __m128i bias = _mm_set1_epi32(0x8000);
    __m128i colours;
    if constexpr (LIT) {
        const __m128i lights = columns.lane3;
        const __m128i intensity = _mm_srli_epi32(_mm_and_si128(lights, _mm_cmpgt_epi32(lights, zero)), 19);
        const __m128i spreads = _mm_setr_epi32(static_cast<int32_t>(row.spread[t0]), static_cast<int32_t>(row.spread[t1]),
                                               static_cast<int32_t>(row.spread[t2]), static_cast<int32_t>(row.spread[t3]));
        // Spread colours below 2^26 times intensities below 32: each product fits its lane.
        const __m128i even = _mm_mul_epu32(spreads, intensity);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(spreads, 32), _mm_srli_epi64(intensity, 32));
        const __m128i w = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                             _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
        const __m128i red = _mm_and_si128(_mm_srli_epi32(w, 15), _mm_set1_epi32(0xF800));
        const __m128i green = _mm_and_si128(_mm_srli_epi32(w, 10), _mm_set1_epi32(0x07E0));
        const __m128i blue = _mm_and_si128(_mm_srli_epi32(w, 5), _mm_set1_epi32(0x001F));
        colours = _mm_sub_epi32(_mm_or_si128(_mm_or_si128(red, green), blue), bias);
    } else {
        colours = _mm_sub_epi32(_mm_setr_epi32(row.palette[t0], row.palette[t1], row.palette[t2], row.palette[t3]), bias);
    }
    const __m128i values = _mm_xor_si128(_mm_packs_epi32(colours, _mm_sub_epi32(keys, bias)), _mm_set1_epi16(INT16_MIN));
    const __m128i draw16 = _mm_packs_epi32(draw, draw);

    const __m128i old = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pixel)), stored);
    const __m128i merged = _mm_or_si128(_mm_and_si128(draw16, values), _mm_andnot_si128(draw16, old));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(pixel), merged);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(depth), _mm_unpackhi_epi64(merged, merged));
}

// Row y between the left and the right edge.
template <int LOG2_WIDTH, bool LIT, bool DITHERED>
[[gnu::always_inline]] inline void DrawLaneRow(int32_t y, int32_t leftX, __m128i leftRamps, int32_t rightX,
                                               __m128i rightRamps, const RowContext &row) {
    const int32_t firstColumn = leftX >> 16;
    const int32_t n = ((rightX - leftX) >> 16) + 1;
    const int32_t start = std::max(firstColumn, row.clipLeft);
    const int32_t end = std::min(firstColumn + n, row.clipRight);
    if (start >= end) return;
    uint16_t *const targetRow = row.target + y * TARGET_WIDTH;
    uint16_t *const depthRow = row.depth + y * TARGET_WIDTH;
    if (n == 1) {
        // One pixel, at the left values, as the spans draw it.
        const uint32_t key = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(leftRamps, LANE_Z))) >> 10;
        if (key >= depthRow[firstColumn]) return;
        constexpr uint32_t MASK = (1u << LOG2_WIDTH) - 1;
        const uint32_t u = static_cast<uint32_t>(_mm_extract_epi16(leftRamps, 2 * LANE_U + 1));
        const uint32_t v = static_cast<uint32_t>(_mm_extract_epi16(leftRamps, 2 * LANE_V + 1));
        const uint8_t texel = row.texels[((v & MASK) << LOG2_WIDTH) | (u & MASK)];
        if constexpr (LIT) {
            const int32_t light = _mm_cvtsi128_si32(_mm_shuffle_epi32(leftRamps, LANE_LIGHT));
            targetRow[firstColumn] = LitTexel(row.spread[texel], Intensity(static_cast<uint32_t>(light)));
        } else {
            targetRow[firstColumn] = row.palette[texel];
        }
        depthRow[firstColumn] = static_cast<uint16_t>(key);
        return;
    }
    const int32_t aligned = start & ~1;
    const int32_t columns = end - aligned;
    if (columns > INLINE_COLUMNS || aligned > TARGET_WIDTH - ((columns + GROUP - 1) & -GROUP)) [[unlikely]] {
        alignas(16) uint32_t l[4];
        alignas(16) uint32_t r[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(l), leftRamps);
        _mm_store_si128(reinterpret_cast<__m128i *>(r), rightRamps);
        const TextureSpanEnds ends = {leftX,
                                      rightX,
                                      l[LANE_U],
                                      l[LANE_V],
                                      r[LANE_U],
                                      r[LANE_V],
                                      static_cast<int32_t>(l[LANE_Z]),
                                      static_cast<int32_t>(r[LANE_Z]),
                                      LIT ? l[LANE_LIGHT] : 0,
                                      LIT ? r[LANE_LIGHT] : 0};
        if constexpr (DITHERED) DitherRowParity = y & 1;
        row.span(ends, targetRow, depthRow, *row.texture);
        return;
    }
    const __m128i d = RampSteps(_mm_sub_epi32(rightRamps, leftRamps), Reciprocal(n));
    // The ramps at the aligned column: one column before the first, or (clipped) beyond it.
    const int32_t before = aligned - firstColumn;
    __m128i p = _mm_sub_epi32(leftRamps, _mm_and_si128(d, _mm_set1_epi32(before >> 31)));
    if (before > 0) [[unlikely]]
        p = _mm_add_epi32(leftRamps, MulLanes(d, static_cast<uint32_t>(before)));
    __m128i ditherPattern = _mm_setzero_si128();
    if constexpr (DITHERED) {
        // As the spans' DitherOffsets: the row's parity and that of the unclipped first column.
        const uint32_t rowParity = static_cast<uint32_t>(y & 1);
        const uint32_t base = rowParity * 0x2000;
        const uint32_t pattern = static_cast<uint32_t>(firstColumn & 1) * 0x2000 + (1 - rowParity) * 0x4000;
        const int32_t even = static_cast<int32_t>(base + pattern);
        const int32_t odd = static_cast<int32_t>(base + (pattern ^ 0x6000));
        ditherPattern = _mm_setr_epi32(even, odd, even, odd);
    }
    const int32_t first = start - aligned;
    uint16_t *const pixel = targetRow + aligned;
    uint16_t *const depth = depthRow + aligned;
    DrawGroup<LOG2_WIDTH, LIT, DITHERED>(pixel, depth, p, d, GROUP_MASKS[first][std::min(columns, GROUP)],
                                         ditherPattern, row);
    const __m128i groupStep = _mm_slli_epi32(d, 2);
    for (int32_t at = GROUP; at < columns; at += GROUP) {
        p = _mm_add_epi32(p, groupStep);
        DrawGroup<LOG2_WIDTH, LIT, DITHERED>(pixel + at, depth + at, p, d, GROUP_MASKS[0][std::min(columns - at, GROUP)],
                                             ditherPattern, row);
    }
}

// The texture filler's part in the shared lane scan.
template <int LOG2_WIDTH, bool LIT, bool DITHERED>
struct TextureRows {
    using Context = RowContext;
    static __m128i Values(const RasterVertex &corner) { return CornerValues(corner); }
    [[gnu::always_inline]] static void Row(int32_t y, int32_t leftX, __m128i leftRamps, int32_t rightX,
                                           __m128i rightRamps, const RowContext &row) {
        DrawLaneRow<LOG2_WIDTH, LIT, DITHERED>(y, leftX, leftRamps, rightX, rightRamps, row);
    }
};

template <int LOG2_WIDTH, bool LIT, bool DITHERED>
void LaneTextureTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                         const PalettedTexture &texture) {
    const RowContext row = {RenderTarget,
                            ZBuffer,
                            texture.texels.data(),
                            texture.rgb565Palette.data(),
                            texture.spreadPalette.data(),
                            &texture,
                            SpanTable[(LOG2_WIDTH - 4) + (DITHERED ? SPAN_TABLE_DITHERED : 0) + (LIT ? SPAN_TABLE_LIT : 0)],
                            ClipRect.x0,
                            ClipRect.x1};
    LaneScan<TextureRows<LOG2_WIDTH, LIT, DITHERED>>(a, b, c, row);
}

template <int LOG2_WIDTH, bool LIT, bool DITHERED>
constexpr TextureTriangleFunction Entry = LaneTextureTriangle<LOG2_WIDTH, LIT, DITHERED>;

#else

// Without the lanes: the shared scan with the row spans.
template <int LOG2_WIDTH, bool LIT, bool DITHERED>
void SpanTextureTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                         const PalettedTexture &texture) {
    const TextureSpanFunction span =
        SpanTable[(LOG2_WIDTH - 4) + (DITHERED ? SPAN_TABLE_DITHERED : 0) + (LIT ? SPAN_TABLE_LIT : 0)];
    auto ramps = [](const RasterVertex &vertex) -> std::array<uint32_t, 3> {
        return {vertex.u, vertex.v, LIT ? (vertex.light >> 16) & 0xFF : 0};
    };
    ScanTriangle<3>(a, b, c, ramps, [&](int32_t y, const TriangleEdge<3> &left, const TriangleEdge<3> &right) {
        DitherRowParity = y & 1;
        const TextureSpanEnds ends = {left.x,        right.x, left.ramp[0], left.ramp[1], right.ramp[0],
                                      right.ramp[1], left.z,  right.z,      left.ramp[2], right.ramp[2]};
        const int32_t rowIndex = y * TARGET_WIDTH;
        span(ends, RenderTarget + rowIndex, ZBuffer + rowIndex, texture);
    });
}

template <int LOG2_WIDTH, bool LIT, bool DITHERED>
constexpr TextureTriangleFunction Entry = SpanTextureTriangle<LOG2_WIDTH, LIT, DITHERED>;

#endif

}  // namespace

const TextureTriangleFunction TextureTriangleTable[SPAN_TABLE_SIZE] = {
    Entry<4, false, false>, Entry<5, false, false>, Entry<6, false, false>, Entry<7, false, false>, Entry<8, false, false>,
    Entry<4, false, true>,  Entry<5, false, true>,  Entry<6, false, true>,  Entry<7, false, true>,  Entry<8, false, true>,
    Entry<4, true, false>,  Entry<5, true, false>,  Entry<6, true, false>,  Entry<7, true, false>,  Entry<8, true, false>,
    Entry<4, true, true>,   Entry<5, true, true>,   Entry<6, true, true>,   Entry<7, true, true>,   Entry<8, true, true>,
};

}  // namespace render3d
