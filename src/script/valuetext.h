#pragma once
// The number texts that conversions to string produce; always in the C locale.

#include <cstdint>

namespace script {

// Decimal digits with a leading minus for negative values, as a new string the caller owns.
char *IntToText(int32_t v);

// v with exactly `decimals` decimals, cut after rounding half away from zero when `round` is set
// (2.345 gives "2.35", -0.004 gives "0.00"); no negative zero is printed. A new string.
char *FloatToText(double v, int decimals, bool round);

}  // namespace script
