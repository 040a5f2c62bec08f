#include "render3d/math/vec3.h"

namespace render3d {

namespace {

int64_t Square(Fixed c) { return static_cast<int64_t>(c) * c; }

Fixed Mul16(Fixed a, Fixed b) { return static_cast<Fixed>((static_cast<int64_t>(a) * b) >> 16); }

Fixed Div16(Fixed c, Fixed d) { return static_cast<Fixed>((static_cast<int64_t>(c) << 16) / d); }

}  // namespace

Fixed VecLength(const Vec3 &v) {
    // Unsigned: three squares of 32-bit values can pass 2^63.
    const uint64_t sum = static_cast<uint64_t>(Square(v.x)) + static_cast<uint64_t>(Square(v.y)) +
                         static_cast<uint64_t>(Square(v.z));
    // Sqrt64's 32 bits hold 256 x the root only below 256.0; from 2^14 up Sqrt64Wide is the same
    // table root in 64 bits, so longer vectors keep their top bits.
    const uint64_t root = sum < 0x4000 ? Sqrt64(sum) : Sqrt64Wide(sum);
    return static_cast<Fixed>(root >> 8);
}

void VecNormalize(Vec3 &v, Fixed length) {
    if (length == 0) return;
    v = {Div16(v.x, length), Div16(v.y, length), Div16(v.z, length)};
}

Vec3 VecCross(const Vec3 &a, const Vec3 &b) {
    return {Mul16(a.y, b.z) - Mul16(a.z, b.y), Mul16(a.z, b.x) - Mul16(a.x, b.z),
            Mul16(a.x, b.y) - Mul16(a.y, b.x)};
}

Vec3 VecScale(const Vec3 &v, Fixed s) { return {Mul16(v.x, s), Mul16(v.y, s), Mul16(v.z, s)}; }

Vec3 VecDivScalar(const Vec3 &v, Fixed d) {
    if (d == 0) return {};
    return {Div16(v.x, d), Div16(v.y, d), Div16(v.z, d)};
}

Vec3d VecCrossDouble(const Vec3d &a, const Vec3d &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace render3d
