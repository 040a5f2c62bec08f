#pragma once
// The scan conversion every triangle filler shares: the corners sorted by y, the three edges
// with their 16.16 ramps, the upper and lower part, and the vertical clip. Each filler names
// the whole-number ramps it interpolates besides x and z (light bytes, texture coordinates,
// a glow level) and draws each row it is handed; the rows reach it left edge first.

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "render3d/raster/rasterizer.h"

namespace render3d {

// One edge as it is walked down: x and the ramps in 16.16 (the value in the integer part),
// z as raw view depth.
template <int RAMPS>
struct TriangleEdge {
    int32_t x = 0;
    int32_t xStep = 0;
    int32_t z = 0;
    int32_t zStep = 0;
    std::array<uint32_t, RAMPS> ramp{};
    std::array<uint32_t, RAMPS> rampStep{};

    void Step() {
        x += xStep;
        z += zStep;
        for (int i = 0; i < RAMPS; ++i) ramp[i] += rampStep[i];
    }
    // The same as that many Steps: every value wraps modulo 2^32 either way.
    void Skip(int32_t rows) {
        x += rows * xStep;
        z += rows * zStep;
        for (int i = 0; i < RAMPS; ++i) ramp[i] += static_cast<uint32_t>(rows) * rampStep[i];
    }
};

// The edge from p down to q. A horizontal edge gets the most negative x step when q lies
// left of p and the most positive otherwise: it is never walked, the value only tells the
// two edges from the top corner apart.
template <int RAMPS, typename RampsOf>
[[gnu::always_inline]] inline TriangleEdge<RAMPS> MakeTriangleEdge(const RasterVertex &p, const RasterVertex &q, RampsOf rampsOf) {
    TriangleEdge<RAMPS> edge;
    edge.x = p.x << 16;
    edge.z = p.z;
    const std::array<uint32_t, RAMPS> from = rampsOf(p);
    for (int i = 0; i < RAMPS; ++i) edge.ramp[i] = from[i] << 16;
    const int32_t dy = q.y - p.y;
    if (dy <= 0) {
        edge.xStep = q.x < p.x ? INT32_MIN : INT32_MAX;
        return edge;
    }
    const int32_t r = Reciprocal(dy);
    edge.xStep = (q.x - p.x) * r;
    edge.zStep = RampStep(q.z - p.z, r);
    const std::array<uint32_t, RAMPS> to = rampsOf(q);
    for (int i = 0; i < RAMPS; ++i) edge.rampStep[i] = (to[i] - from[i]) * static_cast<uint32_t>(r);
    return edge;
}

// The corners of abc ordered by row, top first; corners on one row keep their given order.
[[gnu::always_inline]] inline void SortCornersDown(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                                                   const RasterVertex *&top, const RasterVertex *&middle,
                                                   const RasterVertex *&bottom) {
    top = &a;
    middle = &b;
    bottom = &c;
    if (middle->y < top->y) std::swap(top, middle);
    if (bottom->y < middle->y) std::swap(middle, bottom);
    if (middle->y < top->y) std::swap(top, middle);
}

// Calls drawRow(y, left, right) for every row of the triangle abc inside the clip
// rectangle, top to bottom, whatever the order and winding of the corners. rampsOf(vertex)
// gives the RAMPS whole numbers to interpolate. A triangle of zero height draws nothing.
template <int RAMPS, typename RampsOf, typename DrawRow>
void ScanTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, RampsOf rampsOf,
                  DrawRow drawRow) {
    const RasterVertex *top, *middle, *bottom;
    SortCornersDown(a, b, c, top, middle, bottom);
    if (top->y == bottom->y) return;

    const int32_t clipTop = ClipRect.y0;
    const int32_t clipBottom = ClipRect.y1;
    TriangleEdge<RAMPS> longEdge = MakeTriangleEdge<RAMPS>(*top, *bottom, rampsOf);
    TriangleEdge<RAMPS> shortEdge = MakeTriangleEdge<RAMPS>(*top, *middle, rampsOf);
    // The short edges (top-middle, then middle-bottom) lie on one side of the long one.
    const bool shortOnRight = shortEdge.xStep > longEdge.xStep;
    int32_t longEdgeRow = top->y;

    // Rows first to end - 1 of a part whose short edge starts at row partTop; the long edge
    // is brought to the part's first drawn row, also across rows no part drew.
    auto drawPart = [&](TriangleEdge<RAMPS> &edge, int32_t partTop, int32_t partEnd) {
        const int32_t first = std::max(partTop, clipTop);
        const int32_t end = std::min(partEnd, clipBottom);
        if (first >= end) return;
        // Most parts start on their first row: no rows to skip.
        if (first != partTop) edge.Skip(first - partTop);
        if (first != longEdgeRow) longEdge.Skip(first - longEdgeRow);
        for (int32_t y = first; y < end; ++y) {
            if (shortOnRight)
                drawRow(y, longEdge, edge);
            else
                drawRow(y, edge, longEdge);
            edge.Step();
            longEdge.Step();
        }
        longEdgeRow = end;
    };

    if (middle->y > top->y) drawPart(shortEdge, top->y, middle->y);
    if (middle->y >= clipBottom) return;
    TriangleEdge<RAMPS> lowerEdge = MakeTriangleEdge<RAMPS>(*middle, *bottom, rampsOf);
    drawPart(lowerEdge, middle->y, bottom->y);
}

}  // namespace render3d
