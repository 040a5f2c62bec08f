#include "engine/core/fixedsin.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

constexpr int ENTRIES = 3600;

const std::array<int16_t, ENTRIES> &SinTable() {
    // The angle is stepped in whole turns / 3600 in double precision; its rounding decides
    // the entries at exact values (entry 300 is 8192 and entry 3300 is -8191).
    static const std::array<int16_t, ENTRIES> table = [] {
        std::array<int16_t, ENTRIES> t{};
        const double step = 2.0 * 3.14159265358979323846 / ENTRIES;
        for (int i = 0; i < ENTRIES; ++i) t[i] = static_cast<int16_t>(std::trunc(std::sin(i * step) * 16384.0));
        return t;
    }();
    return table;
}

}  // namespace

int16_t FixedSinEntry(int i) { return SinTable()[i]; }

int32_t FixedSin(int32_t angle) {
    const int32_t a = angle >> 8;
    const int32_t tenths = (std::abs(a) * 10) >> 8;
    const int i = tenths % ENTRIES;
    const int16_t entry = a >= 0 ? SinTable()[i] : SinTable()[(ENTRIES - i) % ENTRIES];
    return entry * 4;
}

}  // namespace engine
