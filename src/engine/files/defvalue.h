#pragma once
// One value of a definition key, and the key with its ordered values. The same pair carries
// object properties between mission files, scripts and game objects.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum DefType : uint8_t {
    DEF_NONE = 0,
    DEF_INT = 1,
    DEF_STRING = 3,
    DEF_NUMBER = 4,
    DEF_INT5 = 5,  // read like DEF_INT; the parser never makes it
};

class DefValue {
public:
    DefValue() = default;
    static DefValue Int(int index, int32_t value);
    static DefValue Number(int index, double value);
    static DefValue String(int index, std::string_view text);

    bool IsInt() const { return type == DEF_INT || type == DEF_INT5; }
    // The integer of an integer value, else def.
    int32_t AsInt(int32_t def) const { return IsInt() ? integer : def; }
    // The text of a string value (valid while the value lives), else def.
    const char *AsString(const char *def) const { return type == DEF_STRING ? text.c_str() : def; }
    // A UTF-16 copy of a string value, each byte zero-extended; valid until the next call on
    // this value or its release. Other types give def.
    const char16_t *AsWString(const char16_t *def);

    uint8_t index = 0;  // position in the key's list; compared as 8 bits
    uint8_t type = DEF_NONE;
    int32_t integer = 0;
    double number = 0.0;
    std::string text;

private:
    std::u16string wide_;
};

// A key: its name and its values, each index at most once, in order of insertion.
class DefKey {
public:
    DefKey() = default;
    explicit DefKey(std::string_view name) : name(name) {}

    // The first value with that index (taken as 8 bits), or null.
    const DefValue *GetValue(int index) const;
    DefValue *GetValue(int index);
    // Appends a copy unless a value with its index exists; returns whether it was added.
    bool AddValue(const DefValue &value);

    std::string name;
    std::vector<DefValue> values;
};

}  // namespace engine
