#pragma once
// View-space vectors of three Fixed values and their operations. Products and quotients are
// formed in 64 bits and truncated toward zero; each product is shifted on its own.

#include "render3d/math/fixedmath.h"

namespace render3d {

// In view space x grows to the right, y downwards and z forwards (depth).
struct Vec3 {
    Fixed x = 0, y = 0, z = 0;
    bool operator==(const Vec3 &) const = default;
};

// Double-precision vector for the collision-plane build.
struct Vec3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

// Fixed length: Sqrt64 of the 64-bit sum of squares, correct up to 32768.0.
Fixed VecLength(const Vec3 &v);
// Each component = (c << 16) / length; a zero length leaves v as it was.
void VecNormalize(Vec3 &v, Fixed length);
// a x b, each product >> 16.
Vec3 VecCross(const Vec3 &a, const Vec3 &b);
// Each component c x s >> 16.
Vec3 VecScale(const Vec3 &v, Fixed s);
// Each component (c << 16) / d; a zero divisor gives the zero vector.
Vec3 VecDivScalar(const Vec3 &v, Fixed d);
// a x b in double precision.
Vec3d VecCrossDouble(const Vec3d &a, const Vec3d &b);

}  // namespace render3d
