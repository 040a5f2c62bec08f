/*
 * Turns script values from one type into another, in place, and brings the two operands of a
 * binary operator to a common type. Promotion looks both types up in a rank table and hands the
 * operand of lower rank to ConvertValue, which reads the old value, frees its text if it had one,
 * writes the new value and changes the type code last. Text is read as numbers by hand-written
 * scanning plus from_chars, and floats become ints by a saturating truncation. Refused conversions
 * end in a run error before the value has been touched.
 */
#include "script/conversion.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "script/panic.h"
#include "script/valuetext.h"

namespace script {

//                                   void char int res date float string any binary, by type code:
//                                   int float string date char void any binary resource
const uint8_t ADD_RANK[TYPE_COUNT] = {2, 4, 5, 3, 1, 0, 6, 7, 2};
// Since resource outranks int here, an int beside a resource is turned into a resource and the
// operator then refuses the pair, while the additive table leaves both as they are.
const uint8_t MUL_RANK[TYPE_COUNT] = {2, 4, 5, 3, 1, 0, 6, 7, 68};

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

[[noreturn]] void ConversionError(const char *context) { RunError(context, "invalid conversion"); }

const char *TextOf(const ScriptValue &v) { return v.s ? v.s : ""; }

// Leaves v.s dangling, so the caller must have read the text already and must overwrite the value
// straight afterwards.
void TakeString(ScriptValue &v) { ScriptStrFree(v.s); }

// With the additive ranks, an int (2) beside a float (4) becomes a float, and beside a string (5)
// it becomes text.
int Promote(ScriptValue &left, ScriptValue &right, const char *context, const uint8_t *rank) {
    if (left.type == right.type) return left.type;
    // Codes above 8 rank above everything, so the other operand fails to convert to them.
    const int rl = left.type < TYPE_COUNT ? rank[left.type] : 255;
    const int rr = right.type < TYPE_COUNT ? rank[right.type] : 255;
    // Different types of equal rank, such as int and resource when adding, stay unconverted, so
    // the caller reads both through the left type's member.
    if (rl == rr) return left.type;
    if (rl < rr) {
        ConvertValue(left, right.type, context);
        return right.type;
    }
    ConvertValue(right, left.type, context);
    return left.type;
}

// Whether a decimal number that is out of a double's range is too large rather than too small:
// its first significant digit, moved by the exponent, stands above the point.
bool IsTooLarge(const char *p, const char *end) {
    // Digits before the point count up from the first significant one, so 1234.5 gives 4 and 0.001
    // gives -2. With the exponent, 0.001e400 gives 398 and is too large.
    long order = 0;
    bool significant = false, point = false;
    for (; p < end && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p != '0' || significant) {
            significant = true;
            if (!point) ++order;
        } else if (point) {
            --order;  // a zero between the point and the first significant digit
        }
    }
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool minus = false;
        if (p < end && (*p == '-' || *p == '+')) minus = *p++ == '-';
        // The exponent stops growing once it reaches a million, so a long run of digits cannot
        // overflow it, yet all digits are still stepped over.
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
        if (minus) exponent = -exponent;
    }
    return order + exponent > 0;
}

}  // namespace

int32_t TextToInt(const char *text) {
    if (!text) return 0;
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    // Unsigned arithmetic makes the wrap well defined: 4294967297 reads as 1.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

double TextToFloat(const char *text) {
    if (!text) return 0;
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    if (*text == '-' || *text == '+') return 0;  // one sign only; from_chars would take a second '-'
    double value = 0;
    const char *end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, value, std::chars_format::general);
    // from_chars leaves value unchanged when the number is out of range, so the text it matched,
    // up to r.ptr, is examined to choose between infinity and zero.
    if (r.ec == std::errc::result_out_of_range) value = IsTooLarge(text, r.ptr) ? HUGE_VAL : 0;
    else if (r.ec != std::errc()) value = 0;
    return negative ? -value : value;
}

int32_t FloatToInt(double f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0) return INT32_MAX;
    // The bound lies one below INT32_MIN because -2147483648.9 still truncates to a value that
    // fits. A cast beyond these bounds would be undefined.
    if (f <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(f);
}

void ConvertValue(ScriptValue &v, int target, const char *context) {
    const int source = v.type;
    if (source == target) return;
    // The value keeps its own type code here. This test comes before the source check, so even a
    // void value passes.
    if (target == TYPE_ANY) return;
    if (source == TYPE_VOID || source == TYPE_ANY || source >= TYPE_COUNT) ConversionError(context);

    switch (target) {
    case TYPE_INT: {
        int32_t out;
        switch (source) {
        case TYPE_FLOAT: out = FloatToInt(v.f); break;
        case TYPE_STRING: out = TextToInt(TextOf(v)); TakeString(v); break;
        case TYPE_CHAR: out = v.c; break;
        default: out = static_cast<int32_t>(v.bits); break;  // date, binary, resource: bits kept
        }
        // The members share storage, so the wide one is cleared before the narrower result goes
        // in. The source had to be read into out before this.
        v.f = 0;
        v.i = out;
        break;
    }
    case TYPE_FLOAT: {
        double out;
        switch (source) {
        case TYPE_INT: out = v.i; break;
        case TYPE_STRING: out = TextToFloat(TextOf(v)); TakeString(v); break;
        case TYPE_CHAR: out = v.c; break;
        default: ConversionError(context);  // date, binary, resource
        }
        v.f = out;
        break;
    }
    case TYPE_STRING: {
        char *out;
        switch (source) {
        case TYPE_INT: out = IntToText(v.i); break;
        case TYPE_FLOAT: out = FloatToText(v.f, 2, true); break;
        case TYPE_CHAR: {
            // A char of 0 becomes an empty string.
            const char one[2] = {static_cast<char>(v.c), 0};
            out = ScriptStrDup(one);
            break;
        }
        // A date needs the machine's date picture, which nothing sets.
        default: ConversionError(context);  // date, binary, resource
        }
        v.f = 0;
        v.s = out;
        break;
    }
    case TYPE_DATE: {
        uint32_t out;
        switch (source) {
        case TYPE_INT: out = v.bits; break;
        // The char is sign-extended first, so -1 becomes 0xFFFFFFFF.
        case TYPE_CHAR: out = static_cast<uint32_t>(static_cast<int32_t>(v.c)); break;
        default: ConversionError(context);
        }
        v.f = 0;
        v.date = out;
        break;
    }
    case TYPE_CHAR: {
        int8_t out;
        switch (source) {
        // Only the low eight bits survive: 300 becomes 44.
        case TYPE_INT: out = static_cast<int8_t>(v.i); break;
        case TYPE_FLOAT: out = static_cast<int8_t>(FloatToInt(v.f)); break;
        case TYPE_STRING: out = static_cast<int8_t>(TextToInt(TextOf(v))); TakeString(v); break;
        // A test against zero rather than a narrowing, so a handle such as 256 still gives 1.
        case TYPE_RESOURCE: out = v.res != 0 ? 1 : 0; break;
        default: ConversionError(context);  // date, binary
        }
        v.f = 0;
        v.c = out;
        break;
    }
    case TYPE_BINARY:
        if (source != TYPE_INT && source != TYPE_RESOURCE) ConversionError(context);
        break;  // bits kept
    case TYPE_RESOURCE:
        if (source != TYPE_INT && source != TYPE_BINARY) ConversionError(context);
        break;
    default:  // void and codes above 8
        ConversionError(context);
    }
    v.type = static_cast<uint8_t>(target);
}

int PromoteOperands(ScriptValue &left, ScriptValue &right, const char *context) {
    return Promote(left, right, context, ADD_RANK);
}

int PromoteOperandsMul(ScriptValue &left, ScriptValue &right, const char *context) {
    return Promote(left, right, context, MUL_RANK);
}

}  // namespace script
