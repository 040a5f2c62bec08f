#pragma once
// The backdrop's star field: directions fixed in the world, drawn without perspective at 604
// pixels per unit of a direction's x or y, stars behind the camera mirrored through the
// centre. Colours come from a generator restarted every frame, so each star keeps its grey.

#include <cstdint>
#include <vector>

#include "render3d/math/mat3.h"
#include "render3d/math/vec3.h"

namespace render3d {

// (cos a sin b, -cos b, sin a sin b) from the sine table, products of two Fixed values in 64
// bits shifted by 16; a and b in Angle units.
Vec3 DirectionFromAngles(Angle a, Angle b);

// count directions from the seed's generator (two numbers per star, each / 16 an angle of
// 0 to 2047), all in the half space z >= 0.
std::vector<Vec3> GenerateStars(int32_t seed, int32_t count);

// Largest view-space offset of a star that stays within 240 pixels of the centre.
constexpr Fixed STAR_EDGE = 26040;

// Draws each star into the 480-wide target inside the clip rectangle: stars whose index has
// bit 1 set are 2 x 2 squares, the others 12-pixel discs; no depth is written or tested.
void DrawStars(const std::vector<Vec3> &stars, const Mat3 &view, int32_t centreX, int32_t centreY);

}  // namespace render3d
