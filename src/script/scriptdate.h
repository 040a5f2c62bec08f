#pragma once
// The packed date of script values: months since January 1800 in bits 31..19, day - 1 in
// 18..14, hour in 13..9, minute in 8..3 and seconds / 8 in 2..0.

#include <cstdint>
#include <string>

namespace script {

struct DateFields {
    int year, month, day, hour, minute, second;
};

DateFields UnpackDate(uint32_t date);
// Fields out of their bit ranges are cut to them; seconds are kept in steps of 8.
uint32_t PackDate(const DateFields &fields);

// Writes the date through picture into buffer (as long as the picture, plus the terminator):
// walking the picture from its end, each 'Y', 'M', 'D', 'h', 'm', 's' takes the next digit from
// the right of year (4 digits), month, day, hour, minute or second (2 digits each; '0' once a
// field's digits are used up); every other character is copied.
void DateToText(char *buffer, uint32_t date, const char *picture);
std::string DateToText(uint32_t date, const char *picture);

}  // namespace script
