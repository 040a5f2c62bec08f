#pragma once
// The conversions between value types and the promotion of the operands of binary operators.
// Every failure is a run error with the caller's context text.

#include <cstdint>

#include "script/scriptvalue.h"

namespace script {

// Converts v in place to target (a string source is freed when it is read as a number).
void ConvertValue(ScriptValue &v, int target, const char *context);

// Brings both operands to one type and returns it: equal types or equal ranks keep their types
// (the result is the left's type); otherwise the operand of lower rank is converted to the
// other's type. The additive and comparing operators rank int and resource alike.
int PromoteOperands(ScriptValue &left, ScriptValue &right, const char *context);
// The same for '*' and '/', where a resource outranks every other type.
int PromoteOperandsMul(ScriptValue &left, ScriptValue &right, const char *context);

// The rank tables themselves (index = type code 0..8).
extern const uint8_t ADD_RANK[TYPE_COUNT];
extern const uint8_t MUL_RANK[TYPE_COUNT];

// Text read as a decimal integer: leading blanks and a sign allowed, reading stops at the first
// other character, 0 without digits; wraps like 32-bit arithmetic.
int32_t TextToInt(const char *text);
// Text read as a floating-point number in the C locale; 0 without a number. Beyond the range of
// a double it reads as infinity (too large) or 0 (too small).
double TextToFloat(const char *text);
// Truncation toward zero that saturates out-of-range values (NaN gives 0).
int32_t FloatToInt(double f);

}  // namespace script
