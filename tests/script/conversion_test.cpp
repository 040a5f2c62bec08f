/*
 * Checks how a script value changes type: the conversion of one value in place, the two promotions
 * that bring a pair of operands to a common type, and the helpers that read numbers from text or
 * cut a float to an int. The table tests build fresh values, convert them and compare a text
 * holding both type and payload, so a right number under a wrong type still fails. A null expected
 * text marks a row that must end in a run error. The table tests release their values once the row
 * is checked.
 */
#include "script/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "script/scriptvalue.h"
#include "scripttesting.h"

using namespace script;

namespace {

// Goes through ScriptStrDup so that each call has a text of its own and not the literal, because
// the table tests later pass the value to ReleaseValue.
ScriptValue Str(const char *text) { return ScriptValue::String(ScriptStrDup(text)); }

// What a converted value holds, as text: "int:65", "float:-3.9", "string:abc", ...
std::string Describe(const ScriptValue &v) {
    switch (v.type) {
    case TYPE_INT: return "int:" + std::to_string(v.i);
    case TYPE_FLOAT: {
        char buf[64];
        // %g prints at most six significant digits, so 65.0 reads as "65"; a difference beyond the
        // sixth digit would not show.
        std::snprintf(buf, sizeof buf, "float:%g", v.f);
        return buf;
    }
    case TYPE_STRING: return std::string("string:") + v.s;
    case TYPE_DATE: return "date:" + std::to_string(v.date);
    case TYPE_CHAR: return "char:" + std::to_string(v.c);
    // Binary prints unsigned: 0xDEADBEEF gives 3735928559, while the same 32 bits converted to int
    // print as -559038737.
    case TYPE_BINARY: return "binary:" + std::to_string(v.bin);
    case TYPE_RESOURCE: return "resource:" + std::to_string(v.res);
    case TYPE_VOID: return "void";
    default: return "type" + std::to_string(v.type);
    }
}

// One sample for each source type, chosen so that the rule shows: -3.9 tells truncation (-3) from
// rounding (-4), the text has a leading blank and a trailing letter around its number, and the
// char is negative to show that the sign survives widening. TYPE_VOID takes the default branch.
ScriptValue Source(int type) {
    switch (type) {
    case TYPE_INT: return ScriptValue::Int(65);
    case TYPE_FLOAT: return ScriptValue::Float(-3.9);
    case TYPE_STRING: return Str(" -12x");
    case TYPE_DATE: return ScriptValue::Date(0x12345678);
    case TYPE_CHAR: return ScriptValue::Char(-3);
    case TYPE_BINARY: return ScriptValue::Binary(0xDEADBEEF);
    case TYPE_RESOURCE: return ScriptValue::Resource(7);
    default: return ScriptValue::Void();
    }
}

struct Cell {
    int source;
    int target;
    const char *expected;  // null: a run error
};

// Every cell of the conversion matrix, errors included; a value of type any keeps its type.
const Cell MATRIX[] = {
    {TYPE_INT, TYPE_INT, "int:65"},            {TYPE_INT, TYPE_FLOAT, "float:65"},
    {TYPE_INT, TYPE_STRING, "string:65"},      {TYPE_INT, TYPE_DATE, "date:65"},
    {TYPE_INT, TYPE_CHAR, "char:65"},          {TYPE_INT, TYPE_BINARY, "binary:65"},
    {TYPE_INT, TYPE_RESOURCE, "resource:65"},  {TYPE_INT, TYPE_ANY, "int:65"},
    {TYPE_INT, TYPE_VOID, nullptr},            {TYPE_INT, 9, nullptr},

    {TYPE_FLOAT, TYPE_INT, "int:-3"},          {TYPE_FLOAT, TYPE_FLOAT, "float:-3.9"},
    {TYPE_FLOAT, TYPE_STRING, "string:-3.90"}, {TYPE_FLOAT, TYPE_DATE, nullptr},
    {TYPE_FLOAT, TYPE_CHAR, "char:-3"},        {TYPE_FLOAT, TYPE_BINARY, nullptr},
    {TYPE_FLOAT, TYPE_RESOURCE, nullptr},      {TYPE_FLOAT, TYPE_ANY, "float:-3.9"},
    {TYPE_FLOAT, TYPE_VOID, nullptr},

    {TYPE_STRING, TYPE_INT, "int:-12"},        {TYPE_STRING, TYPE_FLOAT, "float:-12"},
    {TYPE_STRING, TYPE_STRING, "string: -12x"}, {TYPE_STRING, TYPE_DATE, nullptr},
    {TYPE_STRING, TYPE_CHAR, "char:-12"},      {TYPE_STRING, TYPE_BINARY, nullptr},
    {TYPE_STRING, TYPE_RESOURCE, nullptr},     {TYPE_STRING, TYPE_ANY, "string: -12x"},
    {TYPE_STRING, TYPE_VOID, nullptr},

    {TYPE_DATE, TYPE_INT, "int:305419896"},    {TYPE_DATE, TYPE_FLOAT, nullptr},
    {TYPE_DATE, TYPE_STRING, nullptr},         {TYPE_DATE, TYPE_DATE, "date:305419896"},
    {TYPE_DATE, TYPE_CHAR, nullptr},           {TYPE_DATE, TYPE_BINARY, nullptr},
    {TYPE_DATE, TYPE_RESOURCE, nullptr},       {TYPE_DATE, TYPE_ANY, "date:305419896"},

    {TYPE_CHAR, TYPE_INT, "int:-3"},           {TYPE_CHAR, TYPE_FLOAT, "float:-3"},
    {TYPE_CHAR, TYPE_STRING, "string:\xFD"},   {TYPE_CHAR, TYPE_DATE, "date:4294967293"},
    {TYPE_CHAR, TYPE_CHAR, "char:-3"},         {TYPE_CHAR, TYPE_BINARY, nullptr},
    {TYPE_CHAR, TYPE_RESOURCE, nullptr},       {TYPE_CHAR, TYPE_ANY, "char:-3"},

    {TYPE_BINARY, TYPE_INT, "int:-559038737"}, {TYPE_BINARY, TYPE_FLOAT, nullptr},
    {TYPE_BINARY, TYPE_STRING, nullptr},       {TYPE_BINARY, TYPE_DATE, nullptr},
    {TYPE_BINARY, TYPE_CHAR, nullptr},         {TYPE_BINARY, TYPE_BINARY, "binary:3735928559"},
    {TYPE_BINARY, TYPE_RESOURCE, "resource:3735928559"}, {TYPE_BINARY, TYPE_ANY, "binary:3735928559"},

    {TYPE_RESOURCE, TYPE_INT, "int:7"},        {TYPE_RESOURCE, TYPE_FLOAT, nullptr},
    {TYPE_RESOURCE, TYPE_STRING, nullptr},     {TYPE_RESOURCE, TYPE_DATE, nullptr},
    {TYPE_RESOURCE, TYPE_CHAR, "char:1"},      {TYPE_RESOURCE, TYPE_BINARY, "binary:7"},
    {TYPE_RESOURCE, TYPE_RESOURCE, "resource:7"}, {TYPE_RESOURCE, TYPE_ANY, "resource:7"},

    {TYPE_VOID, TYPE_INT, nullptr},            {TYPE_VOID, TYPE_FLOAT, nullptr},
    {TYPE_VOID, TYPE_STRING, nullptr},         {TYPE_VOID, TYPE_DATE, nullptr},
    {TYPE_VOID, TYPE_CHAR, nullptr},           {TYPE_VOID, TYPE_BINARY, nullptr},
    {TYPE_VOID, TYPE_RESOURCE, nullptr},       {TYPE_VOID, TYPE_ANY, "void"},
    {TYPE_VOID, TYPE_VOID, "void"},
};

}  // namespace

TEST(ConvertValue, EveryCellOfTheMatrix) {
    // Without the hook a run error ends the process, so the first error row would stop the whole
    // test program.
    scripttest::ThrowOnPanic hook;
    for (const Cell &cell : MATRIX) {
        SCOPED_TRACE(std::to_string(cell.source) + " -> " + std::to_string(cell.target));
        ScriptValue v = Source(cell.source);
        if (cell.expected) {
            ConvertValue(v, cell.target, "test");
            EXPECT_EQ(Describe(v), cell.expected);
        } else {
            EXPECT_RUN_ERROR(ConvertValue(v, cell.target, "test"));
            EXPECT_EQ(LastRunError().context, "test");
        }
        // This runs after a refused conversion too, so ConvertValue must leave a value that can
        // still be released when it fails.
        ReleaseValue(v);
    }
}

// Handle 7 becomes char 1 in the matrix, not 7: the char only tells whether there is a handle.
// This is the other half, handle 0.
TEST(ConvertValue, NullResourceToCharIsZero) {
    ScriptValue v = ScriptValue::Resource(0);
    ConvertValue(v, TYPE_CHAR, "test");
    EXPECT_EQ(v.c, 0);
}

// Both readers skip leading blanks, take at most one sign and stop at the first character that
// does not fit, giving 0 if no digit came before it. The int reader stops at the point, so "3.5e1"
// is 3 as an int and 35 as a float.
TEST(ConvertValue, NumberTextEdgeCases) {
    struct Case {
        const char *text;
        int32_t asInt;
        double asFloat;
    } cases[] = {
        {"", 0, 0},          {"abc", 0, 0},           {"  +42", 42, 42},       {"\t-7.9", -7, -7.9},
        {"3.5e1", 3, 35},    {"4294967297", 1, 4294967297.0}, {"-", 0, 0},   {"12 34", 12, 12},
        // One sign only.
        {"--5", 0, 0},       {"+-5", 0, 0},           {"-+5", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Large texts wrap here and do not saturate: 4294967297 is 2^32 + 1, whose low 32 bits are
        // 1.
        EXPECT_EQ(TextToInt(c.text), c.asInt);
        EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.asFloat);
    }
}

TEST(ConvertValue, NumberTextsBeyondADouble) {
    // Too small reads as 0, too large as infinity, whichever way the digits put it.
    EXPECT_EQ(TextToFloat("1e-400"), 0.0);
    EXPECT_EQ(TextToFloat("-1e-400"), 0.0);
    // The 1 stands at the 401st decimal place, so the value is 1e-401 although no exponent is
    // written.
    EXPECT_EQ(TextToFloat(("0." + std::string(400, '0') + "1").c_str()), 0.0);
    // 1e400 scaled by e-50 is still 1e350, above the largest double of about 1.8e308, so digits
    // and exponent have to be judged together.
    EXPECT_EQ(TextToFloat(("1" + std::string(400, '0') + "e-50").c_str()), HUGE_VAL);
    EXPECT_EQ(TextToFloat("1e400"), HUGE_VAL);
    EXPECT_EQ(TextToFloat("-2.5e999"), -HUGE_VAL);
    EXPECT_EQ(TextToFloat("0.001e400"), HUGE_VAL);
    EXPECT_DOUBLE_EQ(TextToFloat("1e-310"), 1e-310);  // a denormal still reads as itself
}

TEST(ConvertValue, FloatToIntSaturates) {
    EXPECT_EQ(FloatToInt(-3.9), -3);
    EXPECT_EQ(FloatToInt(3.9), 3);
    EXPECT_EQ(FloatToInt(1e20), INT32_MAX);
    EXPECT_EQ(FloatToInt(-1e20), INT32_MIN);
    // A plain C++ cast of NaN or of an out-of-range double to int is undefined, so these inputs
    // need results of their own.
    EXPECT_EQ(FloatToInt(NAN), 0);
    ScriptValue v = ScriptValue::Float(-3.9);
    ConvertValue(v, TYPE_CHAR, "test");
    // -3.9 is cut to -3, whose byte is 256 - 3 = 253.
    EXPECT_EQ(static_cast<uint8_t>(v.c), 253);
}

namespace {

// The operands are functions and not values, because promotion changes both in place and the test
// releases them; each row builds its own. In the error rows the result field is not read.
struct PromoteCase {
    ScriptValue (*left)();
    ScriptValue (*right)();
    bool mul;
    const char *expectedLeft;  // null: a run error
    const char *expectedRight;
    int result;
};

ScriptValue I5() { return ScriptValue::Int(5); }
ScriptValue I0() { return ScriptValue::Int(0); }
ScriptValue I100() { return ScriptValue::Int(100); }
ScriptValue F25() { return ScriptValue::Float(2.5); }
ScriptValue C100() { return ScriptValue::Char(100); }
ScriptValue S10() { return Str("10"); }
ScriptValue D1() { return ScriptValue::Date(1); }
ScriptValue R3() { return ScriptValue::Resource(3); }
ScriptValue B9() { return ScriptValue::Binary(9); }
ScriptValue Void() { return ScriptValue::Void(); }

// The operand of lower rank takes the type of the other: char 100 with int 100 gives two ints.
// With equal ranks the left type is returned, so swapping a resource and an int changes the
// result. Where the needed conversion is an error in the matrix, as from date to float, the
// promotion is a run error.
const PromoteCase PROMOTIONS[] = {
    {I5, F25, false, "float:5", "float:2.5", TYPE_FLOAT},
    {C100, I100, false, "int:100", "int:100", TYPE_INT},
    {S10, I5, false, "string:10", "string:5", TYPE_STRING},
    {F25, S10, false, "string:2.50", "string:10", TYPE_STRING},
    {R3, I0, false, "resource:3", "int:0", TYPE_RESOURCE},  // equal ranks: no conversion
    {I0, R3, false, "int:0", "resource:3", TYPE_INT},
    {I5, D1, false, "date:5", "date:1", TYPE_DATE},
    {D1, F25, false, nullptr, nullptr, 0},  // a date does not become a float
    {I5, B9, false, "binary:5", "binary:9", TYPE_BINARY},
    {Void, I5, false, nullptr, nullptr, 0},
    {C100, F25, true, "float:100", "float:2.5", TYPE_FLOAT},
    {I5, R3, true, "resource:5", "resource:3", TYPE_RESOURCE},  // then a run error in '*'
    {R3, F25, true, nullptr, nullptr, 0},
    {S10, S10, true, "string:10", "string:10", TYPE_STRING},
};

}  // namespace

TEST(PromoteOperands, BothRankTables) {
    scripttest::ThrowOnPanic hook;
    for (size_t k = 0; k < std::size(PROMOTIONS); ++k) {
        const PromoteCase &c = PROMOTIONS[k];
        SCOPED_TRACE(k);
        ScriptValue l = c.left(), r = c.right();
        if (c.expectedLeft) {
            const int type = c.mul ? PromoteOperandsMul(l, r, "op") : PromoteOperands(l, r, "op");
            EXPECT_EQ(type, c.result);
            EXPECT_EQ(Describe(l), c.expectedLeft);
            EXPECT_EQ(Describe(r), c.expectedRight);
        } else {
            EXPECT_RUN_ERROR(c.mul ? PromoteOperandsMul(l, r, "op") : PromoteOperands(l, r, "op"));
        }
        ReleaseValue(l);
        ReleaseValue(r);
    }
}

// The two tables differ only in the last entry, the resource: 2 ties with an int in a sum, while
// 68 outranks every other type in a product.
TEST(PromoteOperands, RankTables) {
    const uint8_t add[] = {2, 4, 5, 3, 1, 0, 6, 7, 2};
    const uint8_t mul[] = {2, 4, 5, 3, 1, 0, 6, 7, 68};
    // The loop indexes the local arrays by type number, so a new type needs an entry in both of
    // them.
    for (int t = 0; t < TYPE_COUNT; ++t) {
        EXPECT_EQ(ADD_RANK[t], add[t]) << t;
        EXPECT_EQ(MUL_RANK[t], mul[t]) << t;
    }
}
