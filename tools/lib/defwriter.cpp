/*
 * Builds the text of a definition file in memory through chained calls and saves it in one go. Key
 * opens a line, the value methods fill it, and whatever starts the next line ends it. Beside the
 * text, line counts per section and key catch tables whose records would not line up when read
 * back. The first mistake is remembered while the calls go on, and Save then refuses to write.
 */
#include "lib/defwriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>


namespace tools {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool HasAny(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != std::string_view::npos; }

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

void DefWriter::Fail(const std::string &what) {
    if (error_.empty()) error_ = what;
}

void DefWriter::EndLine() {
    if (inLine_) text_ += '\n';
    inLine_ = false;
}

void DefWriter::BeginValue() {
    if (!inLine_) Fail("a value outside a key line");
    if (!firstValue_) text_ += ", ";
    firstValue_ = false;
}

DefWriter &DefWriter::Comment(std::string_view text) {
    EndLine();
    // The length is passed because the set holds a zero byte, at which a plain literal would end.
    if (HasAny(text, std::string_view("\r\n\0", 3))) Fail("a comment with a line break");
    text_ += "; ";
    text_ += text;
    text_ += '\n';
    return *this;
}

DefWriter &DefWriter::Section(std::string_view name) {
    EndLine();
    if (HasAny(name, std::string_view("]\r\n\0", 4))) Fail("section name \"" + std::string(name) + "\"");
    text_ += '[';
    text_ += name;
    text_ += "]\n";
    // Counts are kept by lower-case name, so a section opened again goes on with its records and
    // lines where it stopped.
    section_ = Lower(name);
    return *this;
}

DefWriter &DefWriter::Record() {
    EndLine();
    // Starting from -1 makes the first record number 0.
    auto it = record_.try_emplace(section_, -1).first;
    ++it->second;
    return *this;
}

DefWriter &DefWriter::Key(std::string_view name) {
    EndLine();
    if (HasAny(name, std::string_view("=\r\n\0", 4)) || (!name.empty() && (name[0] == ';' || name[0] == '[')) ||
        (!name.empty() && (name.back() == ' ' || name.back() == '\t')))
        Fail("key name \"" + std::string(name) + "\"");
    // A key of record n must have exactly n lines before this one. If record 0 writes a key and
    // record 1 leaves it out, record 2 finds 1 line instead of 2 and fails; a second line in
    // record 0 fails too, with 1 instead of 0.
    int &lines = lines_[section_][Lower(name)];
    const auto record = record_.find(section_);
    if (record != record_.end() && record->second >= 0 && lines != record->second)
        Fail("key \"" + std::string(name) + "\" of record " + std::to_string(record->second) +
             " is not in every record before it");
    ++lines;
    // NoValue takes the count back through this pointer, which stays good because std::map does
    // not move its elements when others are added.
    keyLines_ = &lines;
    text_ += name;
    text_ += " = ";
    inLine_ = true;
    firstValue_ = true;
    return *this;
}

DefWriter &DefWriter::NoValue() {
    if (!inLine_ || !firstValue_) {
        Fail("NoValue after a value");
    } else {
        --*keyLines_;  // a line without value 0 takes no occurrence: the key's next line joins it
    }
    text_ += ';';
    firstValue_ = false;
    return *this;
}

DefWriter &DefWriter::Int(int32_t value) {
    BeginValue();
    text_ += std::to_string(value);
    return *this;
}

DefWriter &DefWriter::Hex(uint32_t value) {
    BeginValue();
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%X", value);
    text_ += buffer;
    return *this;
}

DefWriter &DefWriter::Colour(uint32_t rgb) {
    BeginValue();
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "#%06X", rgb & 0xFFFFFF);
    text_ += buffer;
    return *this;
}

DefWriter &DefWriter::Char(char c) {
    BeginValue();
    if (c == '\r' || c == '\n' || c == '\0') Fail("a character literal of a line break");
    text_ += '\'';
    text_ += c;
    text_ += '\'';
    return *this;
}

std::string DefWriter::FormatFixed(int32_t value) {
    // The reader takes the digits as one integer m and gives m * 65536 / 10^d, truncated
    // toward zero, for d fraction digits; pick the shortest d for which some m gives the value.
    const bool negative = value < 0;
    // Widened before negating, as -2147483648 has no positive 32-bit counterpart.
    const int64_t v = negative ? -static_cast<int64_t>(value) : value;
    int64_t power = 1;
    for (int d = 0; d <= 6; ++d, power *= 10) {
        const int64_t m = (v * power + 65535) / 65536;  // the smallest m that reaches v
        // For 32768, a half, d = 0 gives m = 1, which reads back as 65536 and is passed over; d =
        // 1 gives m = 5, and 5 * 65536 / 10 is 32768. Five digits always suffice, since a step of
        // m is then worth 65536 / 100000, less than one unit.
        if (m * 65536 / power != v && d < 6) continue;
        std::string digits = std::to_string(m);
        if (d > 0) {
            // Zeros are added until a digit stands before the point: value 1 gives m = 2 at d = 5,
            // so 000002 and then 0.00002.
            if (digits.size() <= static_cast<size_t>(d)) digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
            digits.insert(digits.size() - static_cast<size_t>(d), ".");
        }
        return (negative ? "-" : "") + digits;
    }
    return "0";
}

DefWriter &DefWriter::Fixed(int32_t value) {
    BeginValue();
    text_ += '_';
    text_ += FormatFixed(value);
    return *this;
}

DefWriter &DefWriter::Number(double value) {
    const double scaled = std::round(value * 65536.0);
    // The negated range test also catches a NaN. The line then gets 0, since casting such a double
    // to int32_t is undefined.
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) Fail("number out of the 16.16 range");
    return Fixed(scaled >= -2147483648.0 && scaled <= 2147483647.0 ? static_cast<int32_t>(scaled) : 0);
}

DefWriter &DefWriter::String(std::string_view text) {
    BeginValue();
    if (HasAny(text, std::string_view("\r\0", 2))) Fail("a string with a carriage return or zero byte");
    text_ += '"';
    for (char c : text) {
        if (c == '\n') {
            text_ += "\\n";
        } else if (c == '\\' || c == '"') {
            text_ += '\\';
            text_ += c;
        } else {
            text_ += c;
        }
    }
    text_ += '"';
    return *this;
}

DefWriter &DefWriter::Block(const std::vector<std::string> &lines) {
    BeginValue();
    text_ += "{\n";
    for (const std::string &line : lines) {
        // Without escapes a quote would end the line early; backslashes go out unchanged.
        if (HasAny(line, std::string_view("\"\r\n\0", 4))) Fail("a block line with a quote or line break");
        text_ += '"';
        text_ += line;
        text_ += "\"\n";
    }
    text_ += '}';
    return *this;
}

DefWriter &DefWriter::Flags(std::string_view expression) {
    BeginValue();
    const bool startsWithLetter = !expression.empty() && ((expression[0] >= 'a' && expression[0] <= 'z') ||
                                                          (expression[0] >= 'A' && expression[0] <= 'Z'));
    bool valid = startsWithLetter;
    for (char c : expression) valid = valid && (IsNameChar(c) || c == '|' || c == ' ');
    if (!valid) Fail("flag expression \"" + std::string(expression) + "\"");
    text_ += expression;
    return *this;
}

const std::string &DefWriter::Text() {
    EndLine();
    return text_;
}

bool DefWriter::Save(const std::string &path) {
    const std::string &text = Text();
    if (!ok()) return false;
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream's
    // state.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace tools
