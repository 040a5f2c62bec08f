/*
 * Generates fixed star directions from a seed and draws them as small grey shapes under a view
 * matrix. Both steps use the same multiply-and-add generator in unsigned arithmetic, whose wrap at
 * 32 bits is part of the sequence. Drawing goes through Plot, which clips pixel by pixel, so a
 * star may straddle the clip edge.
 */
#include "render3d/backdrop/starfield.h"

#include <cstddef>

#include "render3d/math/mathtables.h"
#include "render3d/raster/rendertarget.h"

namespace render3d {

namespace {

constexpr uint32_t RAND_MUL = 214013;
constexpr uint32_t RAND_ADD = 2531011;
constexpr uint32_t STAR_COLOUR_SEED = 4567;
constexpr int32_t DIRECTION_SCALE = 302;  // >> 15: 604 pixels per unit
constexpr uint16_t GREY_UNIT = 0x0841;

// The mask wraps angles to one turn of 4096, negative ones included: -1024 becomes 3072.
Fixed FixedSine(Angle k) { return SinTable[k & 4095] >> 14; }

Fixed MulFixed(Fixed a, Fixed b) { return static_cast<Fixed>((static_cast<int64_t>(a) * b) >> 16); }

void Plot(int32_t x, int32_t y, uint16_t colour) {
    if (x < ClipRect.x0 || x >= ClipRect.x1 || y < ClipRect.y0 || y >= ClipRect.y1) return;
    RenderTarget[y * TARGET_WIDTH + x] = colour;
}

void PlotRow(int32_t x0, int32_t x1, int32_t y, uint16_t colour) {
    for (int32_t x = x0; x <= x1; ++x) Plot(x, y, colour);
}

}  // namespace

Vec3 DirectionFromAngles(Angle a, Angle b) {
    const Fixed sinB = FixedSine(b);
    // Adding 1024, a quarter turn, makes a sine a cosine. With a = 0 and b = 1024 the direction is
    // (1, 0, 0).
    return {MulFixed(FixedSine(a + 1024), sinB), FixedSine(b - 1024), MulFixed(FixedSine(a), sinB)};
}

std::vector<Vec3> GenerateStars(int32_t seed, int32_t count) {
    std::vector<Vec3> stars(count > 0 ? static_cast<std::size_t>(count) : 0);
    uint32_t s = static_cast<uint32_t>(seed);
    for (Vec3 &star : stars) {
        s = s * RAND_MUL + RAND_ADD;
        const int32_t r1 = static_cast<int32_t>((s >> 16) & 0x7FFF);
        s = s * RAND_MUL + RAND_ADD;
        const int32_t r2 = static_cast<int32_t>((s >> 16) & 0x7FFF);
        // The draws run from 0 to 32767, so the angles end at 32767 / 16 = 2047, just short of
        // half a turn.
        star = DirectionFromAngles(r1 / 16, r2 / 16);
    }
    return stars;
}

void DrawStars(const std::vector<Vec3> &stars, const Mat3 &view, int32_t centreX, int32_t centreY) {
    uint32_t g = STAR_COLOUR_SEED;
    for (std::size_t i = 0; i < stars.size(); ++i) {
        // Advances before the edge test, so a skipped star still uses up its number and the stars
        // after it keep their greys.
        g = g * RAND_MUL + RAND_ADD;
        // Grey levels 15 to 30 times one step of red and blue and two of green, from 0x7BCF to
        // 0xF79E, with no carry between channels.
        const uint16_t colour = static_cast<uint16_t>((((g >> 26) & 15) + 15) * GREY_UNIT);
        Vec3 v = stars[i];
        MulMatrixVector(v, view);
        if (v.x < -STAR_EDGE || v.x > STAR_EDGE || v.y < -STAR_EDGE || v.y > STAR_EDGE) continue;
        // The negative scale flips x and y together. At the edge, 26040 * 302 >> 15 gives 239.
        const int32_t k = v.z < 0 ? -DIRECTION_SCALE : DIRECTION_SCALE;
        const int32_t sx = centreX + ((v.x * k) >> 15);
        const int32_t sy = centreY + ((v.y * k) >> 15);
        if (i & 2) {
            PlotRow(sx, sx + 1, sy, colour);
            PlotRow(sx, sx + 1, sy + 1, colour);
        } else {
            PlotRow(sx + 1, sx + 2, sy, colour);
            PlotRow(sx, sx + 3, sy + 1, colour);
            PlotRow(sx, sx + 3, sy + 2, colour);
            PlotRow(sx + 1, sx + 2, sy + 3, colour);
        }
    }
}

}  // namespace render3d
