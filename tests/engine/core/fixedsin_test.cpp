/*
 * Checks a sine table with one entry per tenth of a degree, scaled to 16384, and the lookup built
 * on it. The lookup takes an angle in 16.16 degrees, cuts it to tenths toward zero, wraps it into
 * 0 to 3599 and multiplies the entry by 4 to get a 16.16 result.
 */
#include "engine/core/fixedsin.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace engine;

TEST(FixedSin, TableEntriesAtExactAngles) {
    struct Case { int index; int16_t value; };
    // Entries are cut toward zero, so 150 degrees gives 8191 where 30 degrees gives 8192: its
    // computed sine lies just below one half.
    const Case cases[] = {{0, 0}, {300, 8192}, {900, 16384}, {1500, 8191}, {1800, 0},
                          {2100, -8192}, {2700, -16384}, {3300, -8191}, {450, 11585}, {1, 28}};
    for (const Case &c : cases) EXPECT_EQ(FixedSinEntry(c.index), c.value) << c.index;
}

TEST(FixedSin, EveryEntryIsTheTruncatedSine) {
    for (int i = 0; i < 3600; ++i) {
        const double exact = std::sin(i * 3.14159265358979323846 / 1800.0) * 16384.0;
        EXPECT_LE(std::fabs(FixedSinEntry(i) - exact), 1.0) << i;
        // This bound catches rounding away from zero that the first one lets through: at 450 the
        // exact value is about 11585.24, so 11586 is within 1.0 but too large.
        EXPECT_LE(std::abs(FixedSinEntry(i)), std::abs(static_cast<int>(std::round(exact)))) << i;
    }
}

TEST(FixedSin, AnglesInSixteenSixteenDegrees) {
    struct Case { int32_t angle; int32_t sine; };
    const Case cases[] = {
        {90 << 16, 65536},
        {-90 << 16, -65536},
        {-1, 0},
        {0, 0},
        {30 << 16, 32768},
        {-30 << 16, -32764},       // entry 3300 * 4
        {330 << 16, -32764},
        {390 << 16, 32768},        // whole turns wrap
        {(90 << 16) + 0x1999, 65536},  // 90.1 degrees toward zero: t = 900
        {0x5A0000 + 0xB40000, -65536},
        {INT32_MIN, FixedSinEntry(3520) * 4},  // 32768.0 degrees: tenth 327680, 80 past whole turns
    };
    for (const Case &c : cases) EXPECT_EQ(FixedSin(c.angle), c.sine) << c.angle;
}
