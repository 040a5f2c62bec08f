/*
 * Converts, compares and parses text without consulting a locale: case folding touches only A to
 * Z, and narrowing keeps the low byte of a unit. The comparison and duplication functions are thin
 * wrappers over two templates, so 8-bit and UTF-16 text follow the same rules. Path building
 * widens the platform's program folder and appends the converted names to it.
 */
#include "engine/core/textutil.h"

#include <climits>
#include <cstring>

#include "engine/core/memory.h"
#include "platform/programfolder.h"

namespace engine {

namespace {

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

template <typename View>
int CaseCmp(View a, View b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The mask keeps both values non-negative: where char is signed, byte 0xE9 becomes 0xFFE9
        // and so sorts after ASCII instead of before it.
        const int ca = static_cast<int>(LowerAscii(a[i])) & 0xFFFF;
        const int cb = static_cast<int>(LowerAscii(b[i])) & 0xFFFF;
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    // With a common prefix the shorter text sorts first, "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

template <typename Char>
Char *Duplicate(const Char *text, size_t length) {
    if (!text) return nullptr;
    const size_t bytes = (length + 1) * sizeof(Char);
    // A text too long for one block is a request the allocator refuses (it stops the program).
    Char *copy = static_cast<Char *>(Allocate(bytes > INT_MAX ? -1 : static_cast<int>(bytes)));
    // The terminator is copied along with the text, so the source must be readable through
    // text[length].
    std::memcpy(copy, text, bytes);
    return copy;
}

}  // namespace

char *StrDup(const char *text) { return Duplicate(text, text ? std::strlen(text) : 0); }
char16_t *WStrDup(const char16_t *text) { return Duplicate(text, text ? WStrLen(text) : 0); }

void WideToNarrow(const char16_t *wide, char *narrow) {
    while (*wide) *narrow++ = static_cast<char>(*wide++ & 0xFF);
    *narrow = 0;
}

// Sized from the view, so embedded zeros survive, where the pointer form stops at the first one.
std::string WideToNarrow(std::u16string_view wide) {
    std::string out(wide.size(), '\0');
    for (size_t i = 0; i < wide.size(); ++i) out[i] = static_cast<char>(wide[i] & 0xFF);
    return out;
}

void NarrowToWide(char16_t *wide, const char *narrow) {
    while (*narrow) *wide++ = static_cast<unsigned char>(*narrow++);
    *wide = 0;
}

std::u16string NarrowToWide(std::string_view narrow) {
    std::u16string out(narrow.size(), u'\0');
    // Without the unsigned cast a signed char would be sign-extended, turning byte 0xE9 into
    // U+FFE9 instead of U+00E9.
    for (size_t i = 0; i < narrow.size(); ++i) out[i] = static_cast<unsigned char>(narrow[i]);
    return out;
}

size_t WStrLen(const char16_t *text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

int WStrCaseCmp(std::u16string_view a, std::u16string_view b) { return CaseCmp(a, b); }
bool WStrEqualNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CaseCmp(a, b) == 0;
}
int StrCaseCmp(std::string_view a, std::string_view b) { return CaseCmp(a, b); }
bool StrEqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CaseCmp(a, b) == 0;
}

int WToInt(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Clamping at 2^31 rather than 2^31 - 1 lets -2147483648 through; the positive side is cut
        // to 2147483647 after the sign is applied.
        if (value > 0x80000000LL) value = 0x80000000LL;  // saturate instead of overflowing
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    return static_cast<int>(value);
}

// "-1.25" gathers 125 with the point at index 2 and the last digit at 4, so the power is 2 and the
// result is -125 * 65536 / 100 = -81920. The division truncates toward zero.
int32_t ParseFixed(std::string_view text) {
    // The scale is the distance from the point to the last digit, as the data writes numbers.
    // A point after the last digit ("5.") scales by 1, digits past the sixth after the point
    // are dropped, and the shift and division are done in 64 bits so nothing is lost before them.
    static const int64_t POWERS[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    bool negative = false;
    int point = -1;
    int lastDigit = -1;
    int64_t value = 0;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const char c = text[i];
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = i;
        } else if (c >= '0' && c <= '9') {
            if (point >= 0 && i - point > 6) continue;
            // No digit is added from 2^40 on, so value stays below about 1.1e13 and the later
            // multiplication by 65536 fits in 64 bits.
            if (value < (int64_t(1) << 40)) value = value * 10 + (c - '0');
            lastDigit = i;
        }
    }
    if (negative) value = -value;
    int power = point >= 0 ? lastDigit - point : 0;
    // Without a digit after the point the difference is negative, -1 for "5.", and would index
    // before the table.
    if (power < 0) power = 0;
    if (power > 6) power = 6;
    return static_cast<int32_t>((value * 65536) / POWERS[power]);
}

// No separator is added after the program folder, so the join relies on that string ending in one.
std::u16string MakeProgramPath(std::u16string_view name, const char16_t *subfolder) {
    if (!name.empty() && (name[0] == u'/' || name[0] == u'\\')) return std::u16string(name);
    std::u16string path = NarrowToWide(platform::ProgramFolder());
    // Data names separate folders with '\'; the file system here only knows '/'.
    const auto append = [&path](std::u16string_view part) {
        for (char16_t c : part) path += c == u'\\' ? u'/' : c;
    };
    if (subfolder) {
        append(subfolder);
        path += u'/';
    }
    append(name);
    return path;
}

}  // namespace engine
