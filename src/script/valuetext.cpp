/*
 * Turns numbers into new heap strings with to_chars, which ignores the locale. FloatToText adjusts
 * the value first, then works on its digits as text, so the last step cuts and never rounds.
 */
#include "script/valuetext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "script/scriptvalue.h"

namespace script {

char *IntToText(int32_t v) {
    char text[16];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return ScriptStrDupN(text, static_cast<size_t>(r.ptr - text));
}

char *FloatToText(double v, int decimals, bool round) {
    const int d = decimals < 0 ? 0 : decimals;
    // Adding half a unit of the last decimal makes the later cut round: 2.345 with 2 decimals
    // becomes 2.35.
    if (round && d < 16) {
        const double half = 0.5 * std::pow(10.0, -d);
        v += v < 0 ? -half : half;
    }
    // A negative value that would cut to all zeros loses its sign here: -0.004 with 2 decimals was
    // moved to -0.009, above -0.01, so it becomes 0.
    if (v < 0 && d > 0 && v > -std::pow(10.0, -d)) v = 0;

    std::string out;
    if (!std::isfinite(v)) {
        if (std::isnan(v)) return ScriptStrDup("nan");
        return ScriptStrDup(v < 0 ? "-inf" : "inf");
    }
    // Fixed notation with ten decimals; only the first 40 significant digits are kept.
    char fixed[400];
    const auto r = std::to_chars(fixed, fixed + sizeof fixed, std::fabs(v), std::chars_format::fixed, 10);
    std::string intDigits, fracDigits;
    bool inFraction = false;
    for (const char *p = fixed; p < r.ptr; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        (inFraction ? fracDigits : intDigits) += *p;
    }
    // The count runs on from the integer digits into the fraction and starts at the first nonzero
    // digit; digits after the 40th become '0' to keep their places.
    int significant = 0;
    bool started = false;
    for (std::string *digits : {&intDigits, &fracDigits}) {
        for (char &c : *digits) {
            if (!started && c != '0') started = true;
            if (started && ++significant > 40) c = '0';
        }
    }
    // Leading zeros of the integer part are not digits of the value.
    const size_t first = intDigits.find_first_not_of('0');
    intDigits = first == std::string::npos ? "0" : intDigits.substr(first);

    if (v < 0) out += '-';
    out += intDigits;
    if (d > 0) {
        out += '.';
        // Decimals past the ten produced above are filled with '0'.
        for (int k = 0; k < d; ++k) out += k < static_cast<int>(fracDigits.size()) ? fracDigits[k] : '0';
    }
    return ScriptStrDupN(out.data(), out.size());
}

}  // namespace script
