/*
 * Converts between the packed 32-bit date and separate fields, and prints a date through a
 * picture. UnpackDate and PackDate mirror each other's shifts, so a change to one needs the same
 * change in the other. Both DateToText forms rest on UnpackDate.
 */
#include "script/scriptdate.h"

#include <cstdio>
#include <cstring>

namespace script {

DateFields UnpackDate(uint32_t date) {
    // Months count from January 1800: 2414 gives 2414 / 12 = 201, year 2001, and remainder 2,
    // month 3.
    const uint32_t months = date >> 19;
    DateFields f;
    f.year = static_cast<int>(months / 12 + 1800);
    f.month = static_cast<int>(months % 12 + 1);
    f.day = static_cast<int>((date >> 14) & 31) + 1;
    f.hour = static_cast<int>((date >> 9) & 31);
    f.minute = static_cast<int>((date >> 3) & 63);
    f.second = static_cast<int>(date & 7) * 8;
    return f;
}

uint32_t PackDate(const DateFields &f) {
    // The mask keeps 13 bits, so a date before 1800 wraps to a late one instead of spilling.
    const uint32_t months = static_cast<uint32_t>((f.year - 1800) * 12 + (f.month - 1)) & 0x1FFF;
    return (months << 19) | ((static_cast<uint32_t>(f.day - 1) & 31) << 14) |
           ((static_cast<uint32_t>(f.hour) & 31) << 9) | ((static_cast<uint32_t>(f.minute) & 63) << 3) |
           ((static_cast<uint32_t>(f.second) / 8) & 7);
}

void DateToText(char *buffer, uint32_t date, const char *picture) {
    const DateFields f = UnpackDate(date);
    char digits[6][8];
    std::snprintf(digits[0], sizeof digits[0], "%04d", f.year);
    std::snprintf(digits[1], sizeof digits[1], "%02d", f.month);
    std::snprintf(digits[2], sizeof digits[2], "%02d", f.day);
    std::snprintf(digits[3], sizeof digits[3], "%02d", f.hour);
    std::snprintf(digits[4], sizeof digits[4], "%02d", f.minute);
    std::snprintf(digits[5], sizeof digits[5], "%02d", f.second);
    int left[6];
    for (int k = 0; k < 6; ++k) left[k] = static_cast<int>(std::strlen(digits[k]));

    const size_t n = std::strlen(picture);
    buffer[n] = 0;
    // Going backwards lets a short run take the rightmost digits: "YY" prints 2001 as "01".
    for (size_t i = n; i-- > 0;) {
        const char *letter = std::strchr("YMDhms", picture[i]);
        if (!letter || picture[i] == 0) {
            buffer[i] = picture[i];
            continue;
        }
        const int k = static_cast<int>(letter - "YMDhms");
        buffer[i] = left[k] > 0 ? digits[k][--left[k]] : '0';
    }
}

std::string DateToText(uint32_t date, const char *picture) {
    std::string out(std::strlen(picture), '\0');
    // The terminator lands on the string's own, so no extra room is needed.
    DateToText(out.data(), date, picture);
    return out;
}

}  // namespace script
