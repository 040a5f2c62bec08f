#pragma once
// The scan of the whole-triangle fillers (texturetriangle.cpp, gouraudtriangle.cpp) with the
// four whole-number ramps of each edge in the lanes of one register: the same corners, edges,
// steps, parts and rows as the shared scan of trianglesetup_local.h hands its fillers, so
// that a filler that draws each row as its span does draws the same pixels.

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "render3d/raster/rasterizer.h"
#include "render3d/raster/trianglesetup_local.h"

namespace render3d {

// The lane of z in every ramp register; the other three ramps are 16.16, z is raw depth.
constexpr int LANE_Z = 2;

// a x k in each lane, modulo 2^32.
inline __m128i MulLanes(__m128i a, uint32_t k) {
    const __m128i factor = _mm_set1_epi32(static_cast<int32_t>(k));
    const __m128i even = _mm_mul_epu32(a, factor);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), factor);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// RampStep(diff, r) in each lane, 0 <= r <= 65536: ((diff >> 8) x r) >> 8 taken modulo 2^32.
// With diff >> 8 raised by 2^23 the product is unsigned and below 2^40; the raise comes back
// out as r << 15 after the shift.
inline __m128i RampSteps(__m128i diff, int32_t r) {
    const __m128i raised = _mm_add_epi32(_mm_srai_epi32(diff, 8), _mm_set1_epi32(1 << 23));
    const __m128i factor = _mm_set1_epi32(r);
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(raised, factor), 8);
    const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(raised, 32), factor), 8);
    const __m128i steps = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                             _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    return _mm_sub_epi32(steps, _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(r) << 15)));
}

// One edge as it is walked down: x in 16.16 and the four ramps.
struct LaneEdge {
    int32_t x;
    int32_t xStep;
    __m128i ramps;
    __m128i steps;

    void Skip(int32_t rows) {
        x += rows * xStep;
        ramps = _mm_add_epi32(ramps, MulLanes(steps, static_cast<uint32_t>(rows)));
    }
};

// The edge from p down to q with the corners' whole numbers from and to, as
// MakeTriangleEdge makes it.
inline LaneEdge MakeLaneEdge(const RasterVertex &p, const RasterVertex &q, __m128i from, __m128i to) {
    LaneEdge edge;
    edge.x = p.x << 16;
    const __m128i shifted = _mm_slli_epi32(from, 16);
    const __m128i zLane = _mm_setr_epi32(0, 0, -1, 0);
    edge.ramps = _mm_or_si128(_mm_andnot_si128(zLane, shifted), _mm_and_si128(zLane, from));
    const int32_t dy = q.y - p.y;
    if (dy <= 0) {
        edge.xStep = q.x < p.x ? INT32_MIN : INT32_MAX;
        edge.steps = _mm_setzero_si128();
        return edge;
    }
    const int32_t r = Reciprocal(dy);
    edge.xStep = (q.x - p.x) * r;
    const __m128i steps = MulLanes(_mm_sub_epi32(to, from), static_cast<uint32_t>(r));
    const __m128i zStep = _mm_set1_epi32(RampStep(q.z - p.z, r));
    edge.steps = _mm_or_si128(_mm_andnot_si128(zLane, steps), _mm_and_si128(zLane, zStep));
    return edge;
}

// As the shared scan's parts: rows first to end - 1 of the part whose short edge starts at
// row partTop, the long edge brought to its first drawn row (also across rows no part drew).
// The rows walk the edges in locals.
// Four columns of a row from the ramps p at the first column and their steps d per column:
// one register per ramp (the lanes of p in order), a lane per column.
struct GroupRamps {
    __m128i lane0, lane1, lane2, lane3;
};
[[gnu::always_inline]] inline GroupRamps ColumnsOfGroup(__m128i p, __m128i d) {
    const __m128i p1 = _mm_add_epi32(p, d);
    const __m128i p2 = _mm_add_epi32(p1, d);
    const __m128i p3 = _mm_add_epi32(p2, d);
    const __m128i low01 = _mm_unpacklo_epi32(p, p1);
    const __m128i low23 = _mm_unpacklo_epi32(p2, p3);
    const __m128i high01 = _mm_unpackhi_epi32(p, p1);
    const __m128i high23 = _mm_unpackhi_epi32(p2, p3);
    return {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23), _mm_unpacklo_epi64(high01, high23),
            _mm_unpackhi_epi64(high01, high23)};
}

template <typename Filler>
[[gnu::always_inline]] inline void DrawLanePart(LaneEdge &edge, LaneEdge &longEdge, int32_t &longEdgeRow,
                                                bool shortOnRight, int32_t partTop, int32_t partEnd,
                                                int32_t clipTop, int32_t clipBottom,
                                                const typename Filler::Context &context) {
    const int32_t first = std::max(partTop, clipTop);
    const int32_t end = std::min(partEnd, clipBottom);
    if (first >= end) return;
    if (first != partTop) edge.Skip(first - partTop);
    if (first != longEdgeRow) longEdge.Skip(first - longEdgeRow);
    LaneEdge &leftEdge = shortOnRight ? longEdge : edge;
    LaneEdge &rightEdge = shortOnRight ? edge : longEdge;
    int32_t leftX = leftEdge.x;
    int32_t rightX = rightEdge.x;
    const int32_t leftStep = leftEdge.xStep;
    const int32_t rightStep = rightEdge.xStep;
    __m128i leftRamps = leftEdge.ramps;
    __m128i rightRamps = rightEdge.ramps;
    const __m128i leftSteps = leftEdge.steps;
    const __m128i rightSteps = rightEdge.steps;
    for (int32_t y = first; y < end; ++y) {
        Filler::Row(y, leftX, leftRamps, rightX, rightRamps, context);
        leftX += leftStep;
        rightX += rightStep;
        leftRamps = _mm_add_epi32(leftRamps, leftSteps);
        rightRamps = _mm_add_epi32(rightRamps, rightSteps);
    }
    leftEdge.x = leftX;
    leftEdge.ramps = leftRamps;
    rightEdge.x = rightX;
    rightEdge.ramps = rightRamps;
    longEdgeRow = end;
}

// Calls Filler::Row(y, leftX, leftRamps, rightX, rightRamps, context) for every row of the
// triangle abc inside the clip rectangle's rows, top to bottom, as ScanTriangle hands them to
// its filler; Filler::Values(corner) gives a corner's four whole numbers (z in LANE_Z). A
// triangle of zero height draws nothing. The context is the caller's, for the call.
template <typename Filler>
[[gnu::always_inline]] inline void LaneScan(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                                            const typename Filler::Context &context) {
    const RasterVertex *top, *middle, *bottom;
    SortCornersDown(a, b, c, top, middle, bottom);
    if (top->y == bottom->y) return;

    const int32_t clipTop = ClipRect.y0;
    const int32_t clipBottom = ClipRect.y1;
    const __m128i topValues = Filler::Values(*top);
    const __m128i middleValues = Filler::Values(*middle);
    const __m128i bottomValues = Filler::Values(*bottom);
    LaneEdge longEdge = MakeLaneEdge(*top, *bottom, topValues, bottomValues);
    LaneEdge shortEdge = MakeLaneEdge(*top, *middle, topValues, middleValues);
    const bool shortOnRight = shortEdge.xStep > longEdge.xStep;
    int32_t longEdgeRow = top->y;

    if (middle->y > top->y)
        DrawLanePart<Filler>(shortEdge, longEdge, longEdgeRow, shortOnRight, top->y, middle->y, clipTop, clipBottom,
                             context);
    if (middle->y >= clipBottom) return;
    LaneEdge lowerEdge = MakeLaneEdge(*middle, *bottom, middleValues, bottomValues);
    DrawLanePart<Filler>(lowerEdge, longEdge, longEdgeRow, shortOnRight, middle->y, bottom->y, clipTop, clipBottom,
                         context);
}

}  // namespace render3d

#endif
