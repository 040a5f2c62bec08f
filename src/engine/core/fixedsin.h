#pragma once
// Sine for the 2D helpers, from a table of 3600 entries (tenths of a degree).

#include <cstdint>

namespace engine {

// Sine of angle (16.16 degrees) in 16.16 fixed point (65536 = 1.0); the angle is taken to
// the tenth of a degree toward zero.
int32_t FixedSin(int32_t angle);

// Entry i of the table: sin(i / 10 degrees) * 16384, truncated toward zero (0 <= i < 3600).
int16_t FixedSinEntry(int i);

}  // namespace engine
