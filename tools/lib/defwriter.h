#pragma once
// Writes definition files in exactly the syntax the game's parser reads: every value written
// comes back from the parser with the same type and value.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class DefWriter {
public:
    DefWriter &Comment(std::string_view text);
    // Starts a section; "" goes back to the unnamed section.
    DefWriter &Section(std::string_view name);
    // Starts the next record of a table in the current section. Every key of a record must
    // then have been written once in each earlier record, since a key's n-th line with a value
    // lands in occurrence n: a record that skips a key is reported as an error.
    DefWriter &Record();
    // Starts a key line; the values follow.
    DefWriter &Key(std::string_view name);
    // The key with no value at all ("Key = ;"). Such a line takes no occurrence: the key's
    // next line lands in the same one, so in a table it can only stand in the last record.
    DefWriter &NoValue();

    DefWriter &Int(int32_t value);
    DefWriter &Hex(uint32_t value);     // 0x...
    DefWriter &Colour(uint32_t rgb);    // #rrggbb
    DefWriter &Char(char c);            // 'c' (read back as a signed byte)
    // A '_' number: the value rounded to 16.16, written with as few fraction digits as read
    // back exactly (never more than six).
    DefWriter &Number(double value);
    DefWriter &Fixed(int32_t value);
    DefWriter &String(std::string_view text);  // quoted, with \n, \\ and \" escapes
    // A block string: each line is read without escapes and the lines are joined with nothing
    // between them.
    DefWriter &Block(const std::vector<std::string> &lines);
    // Names of constants joined by '|' (read back as the OR of their values).
    DefWriter &Flags(std::string_view expression);

    // The text so far, its last line ended.
    const std::string &Text();
    // Writes Text() to path; false when the text has an error or the file cannot be written.
    bool Save(const std::string &path);
    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }

    // The '_'-less text of a 16.16 value, as Fixed writes it.
    static std::string FormatFixed(int32_t value);

private:
    void EndLine();
    void BeginValue();
    void Fail(const std::string &what);

    std::string text_;
    std::string error_;
    bool inLine_ = false;
    bool firstValue_ = true;
    std::string section_;                                    // lower case
    std::map<std::string, int> record_;                      // section -> current record, -1 none
    std::map<std::string, std::map<std::string, int>> lines_;  // section -> key -> lines so far
    int *keyLines_ = nullptr;                                  // the count of the current key line
};

}  // namespace tools
