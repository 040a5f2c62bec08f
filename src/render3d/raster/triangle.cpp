// The face fillers' front ends: which ramps each one interpolates along the edges and which
// span fills its rows (the scan conversion itself is trianglesetup_local.h's), and the choice
// of texture filler (texturetriangle.cpp).

#include "render3d/raster/triangle.h"

#include "render3d/assets/materialcache.h"
#include "render3d/raster/gouraudtriangle_local.h"
#include "render3d/raster/texturetriangle_local.h"
#include "render3d/raster/trianglesetup_local.h"

namespace render3d {

namespace {

// A log2 width of 4 to 8 means textures 16 to 256 texels wide; the lower bound is also the table's
// index 0.
constexpr int32_t MIN_SPAN_LOG2_WIDTH = 4;
constexpr int32_t MAX_SPAN_LOG2_WIDTH = 8;

// An edge with zero ramps runs its ramp loops no times, so only x and z are walked.
std::array<uint32_t, 0> NoRamps(const RasterVertex &) { return {}; }

#if !defined(__SSE2__)
// Red, green and blue factors in that order, which LightOf relies on when it reads the ramps back;
// the low byte of the light word is ignored.
std::array<uint32_t, 3> LightBytes(const RasterVertex &vertex) {
    return {(vertex.light >> 24) & 0xFF, (vertex.light >> 16) & 0xFF, (vertex.light >> 8) & 0xFF};
}

// The ramps stay in 16.16 here: a light byte of 200 arrives as 200 << 16. They are unsigned in the
// edge so that stepping may wrap.
SpanLight LightOf(const TriangleEdge<3> &edge) {
    return {static_cast<int32_t>(edge.ramp[0]), static_cast<int32_t>(edge.ramp[1]), static_cast<int32_t>(edge.ramp[2])};
}
#endif

// Any non-zero dither selects the dithered half. A lit, dithered texture 64 wide (log2 6) takes
// entry 2 + SPAN_TABLE_DITHERED + SPAN_TABLE_LIT.
TextureTriangleFunction SelectTriangle(int32_t log2Width, int32_t dither, bool lit) {
    // Must come before the lookup: a log2 width of 3, plain and unlit, would index entry -1.
    if (log2Width < MIN_SPAN_LOG2_WIDTH || log2Width > MAX_SPAN_LOG2_WIDTH) return nullptr;
    return TextureTriangleTable[(log2Width - MIN_SPAN_LOG2_WIDTH) + (dither != 0 ? SPAN_TABLE_DITHERED : 0) +
                                (lit ? SPAN_TABLE_LIT : 0)];
}

// Face records keep the slot in 16 bits.
const PalettedTexture *MaterialOfSlot(int32_t slot) { return GetMaterial(static_cast<int16_t>(slot)); }

}  // namespace

void DrawFlatTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour) {
    // The row's offset y * TARGET_WIDTH is passed along with its two edge x values, which are
    // still 16.16.
    ScanTriangle<0>(a, b, c, NoRamps, [colour](int32_t y, const TriangleEdge<0> &left, const TriangleEdge<0> &right) {
        FlatSpan(left.x, right.x, y * TARGET_WIDTH, colour, left.z, right.z);
    });
}

void DrawGouraudTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, uint16_t colour) {
#if defined(__SSE2__)
    // This path needs neither LightBytes nor LightOf, hence the matching guard around them.
    LaneGouraudTriangle(a, b, c, colour);
#else
    ScanTriangle<3>(a, b, c, LightBytes,
                    [colour](int32_t y, const TriangleEdge<3> &left, const TriangleEdge<3> &right) {
                        GouraudSpan(left.x, right.x, y * TARGET_WIDTH, colour, left.z, right.z, LightOf(left),
                                    LightOf(right));
                    });
#endif
}

void DrawTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c, int32_t materialSlot,
                          int32_t dither) {
    // The slot is narrowed to 16 bits first, so 65537 means slot 1 and 65535 means slot -1.
    // Passing the texture by reference picks the other overload, so this does not call itself.
    if (const PalettedTexture *texture = MaterialOfSlot(materialSlot)) DrawTexturedTriangle(a, b, c, *texture, dither);
}

void DrawLitTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                             int32_t materialSlot, int32_t dither) {
    if (const PalettedTexture *texture = MaterialOfSlot(materialSlot))
        DrawLitTexturedTriangle(a, b, c, *texture, dither);
}

void DrawTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                          const PalettedTexture &texture, int32_t dither) {
    // The filler is null for a width outside the table, and the triangle is then skipped.
    if (const TextureTriangleFunction fill = SelectTriangle(texture.log2Width, dither, false)) fill(a, b, c, texture);
}

void DrawLitTexturedTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                             const PalettedTexture &texture, int32_t dither) {
    if (const TextureTriangleFunction fill = SelectTriangle(texture.log2Width, dither, true)) fill(a, b, c, texture);
}

}  // namespace render3d
