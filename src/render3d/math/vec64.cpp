#include "render3d/math/vec64.h"

namespace render3d {

namespace {

uint64_t Magnitude(int64_t c) { return c < 0 ? 0ull - static_cast<uint64_t>(c) : static_cast<uint64_t>(c); }

uint64_t Square(int64_t c) { return Magnitude(c) * Magnitude(c); }

// c x 65536 / length without overflowing 64 bits for large components.
int64_t UnitComponent(int64_t c, int64_t length) {
    const uint64_t m = Magnitude(c);
    if (m >= (1ull << 55)) return c / (length >> 16);
    if (m >= (1ull << 46)) return (c * 256) / (length >> 8);
    return (c * 65536) / length;
}

}  // namespace

Vec64 &AddVec64(Vec64 &v, const Vec3 &d) {
    v.x += d.x;
    v.y += d.y;
    v.z += d.z;
    return v;
}

Vec64 SubVec64(const Vec64 &a, const Vec64 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec64 ExtendVec64(const Vec3 &v) { return {v.x, v.y, v.z}; }

Vec3 TruncateVec64(const Vec64 &v) {
    return {static_cast<Fixed>(v.x), static_cast<Fixed>(v.y), static_cast<Fixed>(v.z)};
}

bool InRange64(const Vec64 &v, int64_t limit) {
    if (limit < 0) return false;
    const uint64_t l = static_cast<uint64_t>(limit);
    return Magnitude(v.x) <= l && Magnitude(v.y) <= l && Magnitude(v.z) <= l;
}

int64_t LengthVec64(const Vec64 &v) {
    uint64_t x = Magnitude(v.x), y = Magnitude(v.y), z = Magnitude(v.z);
    uint64_t m = x > y ? x : y;
    if (z > m) m = z;
    // Components from 2^31 up are shifted down by an even s so that their squares stay small;
    // the length of the shifted vector is then shifted back up by s.
    int s = 0;
    if (m >= (1ull << 31)) {
        s = 2 * (HighBitPair64(m) - 14);
        x >>= s;
        y >>= s;
        z >>= s;
    }
    // Unsigned: three squares below 2^62 each can pass 2^63.
    const uint64_t sum = x * x + y * y + z * z;
    if (sum > (1ull << 30)) return static_cast<int64_t>(Sqrt64Wide((sum + 32768) >> 16) << s);
    const uint64_t r = Sqrt64Wide(sum);
    return static_cast<int64_t>(s < 9 ? r >> (8 - s) : r << (s - 8));
}

int64_t NormalizeVec64(Vec64 &v) {
    const int64_t length = LengthVec64(v);
    if (length <= 0) return length;
    v = {UnitComponent(v.x, length), UnitComponent(v.y, length), UnitComponent(v.z, length)};
    return length;
}

Fixed Vec64Length(const Vec64 &v) {
    const uint64_t sum = Square(v.x) + Square(v.y) + Square(v.z);
    return static_cast<Fixed>(Sqrt64(sum >> 16));
}

void Vec64Normalize(Vec64 &v, int64_t length) {
    if (length == 0) return;
    auto unit = [length](int64_t c) -> int64_t {
        const int64_t n = static_cast<int64_t>(static_cast<uint64_t>(c) << 16);
        // The one quotient that does not fit: it would trap instead of wrapping.
        if (length == -1) return static_cast<int32_t>(0ull - static_cast<uint64_t>(n));
        return static_cast<int32_t>(n / length);
    };
    v = {unit(v.x), unit(v.y), unit(v.z)};
}

Fixed Vec64Dot(const Vec64 &a, const Vec64 &b) {
    const int64_t sum = ((a.x * b.x) >> 16) + ((a.y * b.y) >> 16) + ((a.z * b.z) >> 16);
    return static_cast<Fixed>(sum);
}

bool DirectionTo(Vec3 &unit, Fixed &distance, const Vec64 &from, const Vec64 &to) {
    Vec64 d = SubVec64(to, from);
    const int64_t length = NormalizeVec64(d);
    unit = TruncateVec64(d);
    if (length > DIRECTION_RANGE) return false;
    distance = static_cast<Fixed>(length);
    return true;
}

bool AimDirection(Vec3 &unit, Fixed &distance, const Vec64 &from, const Vec64 &to,
                  const Vec3 &velocity) {
    Vec64 d = SubVec64(to, from);
    const int64_t length = LengthVec64(d);
    if (length > DIRECTION_RANGE) return false;
    // Lead the target by 1.25 times its distance (320 / 256) worth of its velocity.
    AddVec64(d, VecScale(velocity, static_cast<Fixed>((length * 320) >> 8)));
    const Vec64 origin{};
    return DirectionTo(unit, distance, origin, d);
}

}  // namespace render3d
