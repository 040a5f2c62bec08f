#pragma once
// The program's random numbers in place of the C library's rand and srand: one generator
// with the classic constants, so that runs repeat exactly for a given seed.

#include <cstdint>

namespace engine {

// Restarts the sequence; the sequence before any seed is that of seed 1.
void SeedRand(uint32_t seed);
// The next number, 0 to 32767: x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF.
int Rand();

}  // namespace engine
