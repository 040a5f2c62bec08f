#pragma once
// World positions: three signed 64-bit values with 16 fraction bits (48 integer bits), their
// lengths and directions. A difference of two positions becomes a Vec3 (the low 32 bits of each
// component) once a range test has shown that it fits.

#include <cstdint>

#include "render3d/math/vec3.h"

namespace render3d {

struct Vec64 {
    int64_t x = 0, y = 0, z = 0;
    bool operator==(const Vec64 &) const = default;
};

// 16384.0 as a raw 64-bit length: the farthest distance DirectionTo and AimDirection accept.
constexpr int64_t DIRECTION_RANGE = 0x40000000;

// v += the sign-extended d; returns v.
Vec64 &AddVec64(Vec64 &v, const Vec3 &d);
Vec64 SubVec64(const Vec64 &a, const Vec64 &b);
Vec64 ExtendVec64(const Vec3 &v);
// The low 32 bits of each component.
Vec3 TruncateVec64(const Vec64 &v);
// True when abs(x), abs(y) and abs(z) are each <= limit.
bool InRange64(const Vec64 &v, int64_t limit);
// Length with 16 fraction bits, for any vector whose components stay below 2^62.
int64_t LengthVec64(const Vec64 &v);
// Returns LengthVec64; when it is > 0 the vector becomes its 16.16 unit vector, else it stays.
int64_t NormalizeVec64(Vec64 &v);
// Fixed length of a vector whose squared length fits in 64 bits.
Fixed Vec64Length(const Vec64 &v);
// Each component (c << 16) / length as a sign-extended 32-bit value; a zero length leaves v.
void Vec64Normalize(Vec64 &v, int64_t length);
// Sum of the 64-bit products, each >> 16, truncated to 32 bits.
Fixed Vec64Dot(const Vec64 &a, const Vec64 &b);

// Unit vector from 'from' to 'to', always written; returns false (distance not written) when
// the distance exceeds 16384.0, else writes it and returns true.
bool DirectionTo(Vec3 &unit, Fixed &distance, const Vec64 &from, const Vec64 &to);
// Direction to a target moving with 'velocity', led by 1.25 times its distance; false (nothing
// written) beyond 16384.0, else as DirectionTo to the led point.
bool AimDirection(Vec3 &unit, Fixed &distance, const Vec64 &from, const Vec64 &to,
                  const Vec3 &velocity);

}  // namespace render3d
