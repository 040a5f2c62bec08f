#pragma once
// The math tables: three filled by InitMathTables at start-up (each entry the double result
// truncated toward zero) and two constant ones. Read-only for everyone but InitMathTables.

#include <array>
#include <cstdint>

#include "render3d/math/fixedmath.h"

namespace render3d {

// Fills SinTable, SqrtTable, AcosTable and CurveTable; repeated calls refill them identically.
void InitMathTables();

// sin(i x 2 pi / 4096) x 2^30: the 2.30 sine of Angle i.
extern const std::array<int32_t, 4096> &SinTable;
// sqrt(i / 4096) x 65536, i.e. 1024 x sqrt(i).
extern const std::array<int32_t, 4096> &SqrtTable;
// acos(i / 1024) x 2^28 / (2 pi): wide angles.
extern const std::array<int32_t, 1024> &AcosTable;
// sqrt(asin(((i + 1) x 0.9 + 25.6) / 256) / (pi / 2)) x 256, clamped to 0..255. Nothing reads it.
extern const std::array<uint8_t, 256> &CurveTable;

// floor(256 x sqrt(i + 0.5)); constant, valid before InitMathTables.
extern const std::array<uint16_t, 4096> SqrtFastTable;
// Whole degrees of acos((i - 500) / 500), rounded down; entries 0, 250, 500 and 750 hold one
// less than their exact 180, 120, 90 and 60. Constant, valid before InitMathTables.
extern const std::array<uint8_t, 1001> AcosDegreesTable;

// Sine and cosine of an Angle in 2.30.
inline int32_t SinOf(Angle a) { return SinTable[a & 4095]; }
inline int32_t CosOf(Angle a) { return SinTable[(a + 1024) & 4095]; }

}  // namespace render3d
