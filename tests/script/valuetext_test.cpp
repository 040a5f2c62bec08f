/*
 * Checks how script values become text: floats with a chosen number of decimals, integers over the
 * full 32-bit range, and dates packed into one 32-bit word. The number functions return text the
 * caller must free, so their results pass through Take; the date function's result is compared
 * directly.
 */
#include "script/valuetext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "script/scriptdate.h"
#include "script/scriptvalue.h"

using namespace script;

namespace {

// Takes over the text: it is copied first, then given back through ScriptStrFree, so call it once
// per result.
std::string Take(char *text) {
    std::string s = text;
    ScriptStrFree(text);
    return s;
}

}  // namespace

TEST(FloatToText, TwoDecimalsRounded) {
    struct Case {
        double v;
        int decimals;
        bool round;
        const char *text;
    } cases[] = {
        {2.345, 2, true, "2.35"},    {-0.004, 2, true, "0.00"},  {1234.5, 2, true, "1234.50"},
        {-3.9, 2, true, "-3.90"},    {0, 2, true, "0.00"},       {0.5, 0, true, "1"},
        {-2.5, 0, true, "-3"},       {2.999, 2, false, "2.99"},  {-0.001, 2, false, "0.00"},
        {0.125, 3, false, "0.125"},  {1e20, 2, true, "100000000000000000000.00"},
        {-1.0, 2, true, "-1.00"},    {7, 12, false, "7.000000000000"},
        // 2^140 has 43 digits: the three past the fortieth are written as zeros.
        {1393796574908163946345982392040522594123776.0, 0, false, "1393796574908163946345982392040522594123000"},
    };
    // Negative values that come out as zero carry no minus sign: -0.004 gives 0.00.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Take(FloatToText(c.v, c.decimals, c.round)), c.text);
    }
}

TEST(FloatToText, IgnoresTheLocale) {
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = old ? old : "C";
    // Both locales write a decimal comma. Where neither is installed, nothing is checked.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(Take(FloatToText(2.5, 2, true)), "2.50");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(IntToText, Decimal) {
    EXPECT_EQ(Take(IntToText(0)), "0");
    EXPECT_EQ(Take(IntToText(105)), "105");
    EXPECT_EQ(Take(IntToText(-42)), "-42");
    EXPECT_EQ(Take(IntToText(INT32_MIN)), "-2147483648");
    EXPECT_EQ(Take(IntToText(INT32_MAX)), "2147483647");
}

TEST(PackedDate, FieldsAndText) {
    // Month value 2700, day bits 0 and time 0: 1 January 2025, midnight.
    const uint32_t date = 2700u << 19;
    const DateFields f = UnpackDate(date);
    EXPECT_EQ(f.year, 2025);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.hour, 0);
    EXPECT_EQ(f.minute, 0);
    EXPECT_EQ(f.second, 0);
    EXPECT_EQ(DateToText(date, "DD.MM.YYYY hh:mm:ss"), "01.01.2025 00:00:00");

    const uint32_t later = PackDate({1999, 12, 31, 23, 59, 56});
    // The month value counts from January 1800: 199 * 12 + 11 = 2399 for December 1999.
    EXPECT_EQ(later >> 19, (1999u - 1800) * 12 + 11);
    EXPECT_EQ(DateToText(later, "DD.MM.YYYY hh:mm:ss"), "31.12.1999 23:59:56");
    // Letters take digits from the right; other characters are copied.
    EXPECT_EQ(DateToText(later, "YY/M"), "99/2");
    // Five letters for a four-digit year: the spare place on the left becomes a zero.
    EXPECT_EQ(DateToText(later, "[YYYYY]"), "[01999]");
}
