#pragma once
// The renderer's number formats and its scalar operations: 16.16 fixed point, 4096-unit
// angles, table square roots with bit-pair normalisation, and the 2D distance and heading
// helpers in fixed-point degrees. Everything is integer; the tables come from mathtables.h.

#include <cstdint>

namespace render3d {

// Signed 16.16 fixed point: scalars, vector components, speeds.
using Fixed = int32_t;
// 4096 units per turn; used modulo 4096 as a sine table index.
using Angle = int32_t;

constexpr Fixed FIXED_ONE = 0x10000;
constexpr int ANGLE_TURN = 4096;
// Wide angles (results of Atan2Fixed and AcosFixed): 2^28 units per turn.
constexpr int32_t WIDE_TURN = 0x10000000;
constexpr int32_t WIDE_HALF_TURN = 0x8000000;
constexpr int32_t WIDE_QUARTER_TURN = 0x4000000;
// 360.0 degrees in Fixed.
constexpr Fixed DEGREES_360 = 0x1680000;

// Index 0..31 of the highest non-zero bit pair (31 for bits 63..62); 0 for 0 and 1..3.
int HighBitPair64(uint64_t value);

// 256 x sqrt(value) for any 32-bit value (the Fixed square root of a Fixed value).
uint32_t SqrtFixed(uint32_t value);
// 256 x sqrt(value) truncated to 32 bits.
uint32_t Sqrt64(uint64_t value);
// 256 x sqrt(value) in 64 bits; 0 for values below 2^14.
uint64_t Sqrt64Wide(uint64_t value);
// 256 x sqrt(value) through the static table; 0 for negative values.
int32_t SqrtFast(int32_t value);

// min(abs(v), 1.0); the most negative value counts as large.
Fixed ClampAbsUnit(Fixed v);
// Distance between two 2D points, in three precision ranges by the size of the differences.
Fixed FixedDistance(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
// Direction of (x1 - x2, y1 - y2) in Fixed degrees [0, 360), from the whole-degree table.
Fixed FixedHeading(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
// Whole degrees of acos(cosine) in Fixed, from the 1001-entry table; the cosine is clamped.
Fixed AcosDegrees(Fixed cosine);
// Wide angle of the unit 2D vector (x, y).
int32_t Atan2Fixed(Fixed x, Fixed y);
// Wide-angle arc cosine as the sky sphere uses it (non-positive v: the table value, else its
// supplement).
int32_t AcosFixed(Fixed v);

}  // namespace render3d
