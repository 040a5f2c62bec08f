/*
 * Computes square roots, distances and angles in integers by table lookup. The roots shift their
 * argument by an even number of bits into table range and scale the result back by half as many.
 * FixedHeading goes through FixedDistance and AcosDegrees, while the wide-angle functions share
 * AcosEntry. InitMathTables must run before anything that reads SqrtTable or AcosTable.
 */
#include "render3d/math/fixedmath.h"

#include <bit>

#include "render3d/math/mathtables.h"

namespace render3d {

namespace {

// 256 x sqrt(value) by the table: the highest bit pair p positions above bit 15 sets the
// shift so that the table index keeps 12 significant bits (p = 0 below 2^16).
uint64_t SqrtByTable(uint64_t value) {
    int p = HighBitPair64(value) - 7;
    if (p < 0) p = 0;
    return static_cast<uint64_t>(SqrtTable[value >> (2 * (p + 2))]) << p;
}

}  // namespace

int HighBitPair64(uint64_t value) {
    if (value == 0) return 0;
    return (std::bit_width(value) - 1) >> 1;
}

uint32_t SqrtFixed(uint32_t value) {
    if (value < 0x10000) return static_cast<uint32_t>(SqrtTable[value >> 4]);
    const int k = HighBitPair64(value);  // 8 (bits 17..16) to 15 (bits 31..30)
    // The root halves the even shift to k - 5, and two of those bits turn the table's factor 1024
    // into 256. For 0x10000, k is 8 and entry 1024 holds 32768, giving 65536.
    return static_cast<uint32_t>(SqrtTable[value >> (2 * k - 10)]) << (k - 7);
}

uint32_t Sqrt64(uint64_t value) { return static_cast<uint32_t>(SqrtByTable(value)); }

uint64_t Sqrt64Wide(uint64_t value) {
    if (value < 0x4000) return 0;
    return SqrtByTable(value);
}

// The table samples at i + 0.5, so 0 returns 45 (181 >> 2), not 0.
int32_t SqrtFast(int32_t value) {
    if (value < 0) return 0;
    if (value < 0x100) return SqrtFastTable[value << 4] >> 2;
    if (value < 0x10000) return SqrtFastTable[value >> 4] * 4;
    if (value < 0x1000000) return SqrtFastTable[value >> 12] * 64;
    return SqrtFastTable[value >> 20] * 1024;
}

Fixed ClampAbsUnit(Fixed v) {
    const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return magnitude > FIXED_ONE ? FIXED_ONE : static_cast<Fixed>(magnitude);
}

Fixed FixedDistance(Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
    const Fixed dx = x1 - x2;
    const Fixed dy = y1 - y2;
    constexpr Fixed near = 120 * FIXED_ONE;
    constexpr Fixed middle = 1200 * FIXED_ONE;
    if (dx >= -near && dx <= near && dy >= -near && dy <= near) {
        // At 120.0 a quotient reaches 30720, so the squares sum to 1887436800, which still fits in
        // 31 bits.
        const int32_t a = dx / 256, b = dy / 256;
        return SqrtFast(a * a + b * b);
    }
    if (dx >= -middle && dx <= middle && dy >= -middle && dy <= middle) {
        const int32_t a = dx / 8192, b = dy / 8192;
        return SqrtFast(a * a + b * b) * 32;
    }
    const int32_t a = dx / 65536, b = dy / 65536;
    return SqrtFast(a * a + b * b) << 8;
}

Fixed AcosDegrees(Fixed cosine) {
    int64_t index = ((static_cast<int64_t>(cosine) * 500) >> 16) + 500;
    if (index < 0) index = 0;
    if (index > 1000) index = 1000;
    return static_cast<Fixed>(AcosDegreesTable[index]) << 16;
}

Fixed FixedHeading(Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
    Fixed dx = x1 - x2;
    Fixed dy = y1 - y2;
    // Short differences are scaled up so that the table distance keeps its precision.
    constexpr Fixed limit = 100 * FIXED_ONE - 1;
    if (dx >= -limit && dx <= limit && dy >= -limit && dy <= limit) {
        dx *= 10;
        dy *= 10;
    }
    // q keeps 4 fraction bits of the distance, so (dx << 4) / q is a Fixed cosine; truncating q
    // can push it past 1.0, hence the clamps. Equal points give q = 0 and a heading of 89.0.
    const int32_t q = FixedDistance(0, 0, dx, dy) / 4096;
    Fixed cx = 0, cy = 0;
    if (q != 0) {
        // In 64 bits: dx << 4 leaves 32 bits for differences beyond 2048.0.
        const int64_t ux = (static_cast<int64_t>(dx) << 4) / q;
        const int64_t uy = (static_cast<int64_t>(dy) << 4) / q;
        cx = static_cast<Fixed>(ux < -FIXED_ONE ? -FIXED_ONE : ux > FIXED_ONE ? FIXED_ONE : ux);
        cy = static_cast<Fixed>(uy < -FIXED_ONE ? -FIXED_ONE : uy > FIXED_ONE ? FIXED_ONE : uy);
    }
    Fixed a = AcosDegrees(cx);
    if (cy < 0) a = DEGREES_360 - a;
    // Folds the 360.0 that a zero angle with negative cy leaves back to 0.
    return (a + DEGREES_360) % DEGREES_360;
}

namespace {

int32_t AcosEntry(Fixed clamped) {
    // 1.0 gives index 1024, one past the table.
    const int index = clamped >> 6;
    return AcosTable[index > 1023 ? 1023 : index];
}

}  // namespace

// Looks up the smaller component, because the arc cosine is steepest near 1.0, then mirrors the
// first-quadrant angle by the signs.
int32_t Atan2Fixed(Fixed x, Fixed y) {
    const uint32_t ax = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
    const uint32_t ay = y < 0 ? 0u - static_cast<uint32_t>(y) : static_cast<uint32_t>(y);
    int32_t angle = ax >= ay ? WIDE_QUARTER_TURN - AcosEntry(ClampAbsUnit(y))
                             : AcosEntry(ClampAbsUnit(x));
    if (x < 0) angle = WIDE_HALF_TURN - angle;
    if (y < 0) angle = WIDE_TURN - angle;
    return angle;
}

// Equals the arc cosine of -v: 1.0 gives nearly a half turn, -1.0 nearly 0.
int32_t AcosFixed(Fixed v) {
    const int32_t a = AcosEntry(ClampAbsUnit(v));
    return v <= 0 ? a : WIDE_HALF_TURN - a;
}

}  // namespace render3d
