#pragma once
// 65536 / n for the lengths of edges and spans, so that setting up a ramp costs a multiply
// instead of a division: a table for lengths 1 to 2048 and a true division beyond.

#include <cstdint>

namespace render3d {

constexpr int RECIPROCAL_TABLE_SIZE = 2049;
constexpr int32_t RECIPROCAL_TABLE_LAST = 2048;

// Entry n = 65536 / n for n = 1 to 2048; entry 0 is not used. Made by InitRasterizer.
extern int32_t *ReciprocalTable;

// Fills the table; the caller has allocated it.
void BuildReciprocalTable();

// 65536 / n; n must not be 0. Lengths outside 1..2048 (a negative one only comes from a
// coordinate that wrapped) are divided directly.
inline int32_t Reciprocal(int32_t n) {
    return static_cast<uint32_t>(n - 1) < static_cast<uint32_t>(RECIPROCAL_TABLE_LAST)
               ? ReciprocalTable[n]
               : 65536 / n;
}

// The per-pixel (or per-row) step of a ramp that changes by diff over a length whose
// reciprocal is r: ((diff >> 8) x r) >> 8. The product is taken in 64 bits: depth ramps of
// steep, long edges overflow 32.
inline int32_t RampStep(int32_t diff, int32_t r) {
    return static_cast<int32_t>((static_cast<int64_t>(diff >> 8) * r) >> 8);
}

}  // namespace render3d
