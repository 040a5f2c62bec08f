#pragma once
// The typed value of the script machine: a type byte and an 8-byte payload. Values are plain
// records copied whole; a string value owns its heap text, which exactly one slot or variable
// holds at a time. The shared empty string is never freed.

#include <cstddef>
#include <cstdint>

namespace script {

enum ValueType : uint8_t {
    TYPE_INT = 0,
    TYPE_FLOAT = 1,
    TYPE_STRING = 2,
    TYPE_DATE = 3,
    TYPE_CHAR = 4,
    TYPE_VOID = 5,
    TYPE_ANY = 6,  // as a parameter type: no conversion
    TYPE_BINARY = 7,
    TYPE_RESOURCE = 8,  // a handle into the resource registry; 0 is null
};
constexpr int TYPE_COUNT = 9;

// The longest text a script may build (by concatenation or a keyed store past the end); a
// longer one is a run error, so a runaway script cannot exhaust the program's memory.
constexpr size_t MAX_STRING_LENGTH = 65535;

struct ScriptValue {
    uint8_t type;
    union {
        int32_t i;
        double f;
        char *s;
        uint32_t date;
        int8_t c;
        uint32_t bin;
        uint32_t res;
        uint32_t bits;  // the first four payload bytes, whatever the type
    };

    static ScriptValue Int(int32_t v) { ScriptValue r; r.type = TYPE_INT; r.f = 0; r.i = v; return r; }
    static ScriptValue Float(double v) { ScriptValue r; r.type = TYPE_FLOAT; r.f = v; return r; }
    static ScriptValue Char(int8_t v) { ScriptValue r; r.type = TYPE_CHAR; r.f = 0; r.c = v; return r; }
    static ScriptValue Date(uint32_t v) { ScriptValue r; r.type = TYPE_DATE; r.f = 0; r.date = v; return r; }
    static ScriptValue Binary(uint32_t v) { ScriptValue r; r.type = TYPE_BINARY; r.f = 0; r.bin = v; return r; }
    static ScriptValue Resource(uint32_t handle) { ScriptValue r; r.type = TYPE_RESOURCE; r.f = 0; r.res = handle; return r; }
    static ScriptValue Void() { ScriptValue r; r.type = TYPE_VOID; r.f = 0; return r; }
    // Takes ownership of text (a ScriptStrDup copy or the shared empty string).
    static ScriptValue String(char *text) { ScriptValue r; r.type = TYPE_STRING; r.f = 0; r.s = text; return r; }
};
static_assert(sizeof(ScriptValue) == 16, "a script value is a type byte and an 8-byte payload");

// The one empty string shared by every fresh string variable; no operation frees it.
char *ScriptEmptyString();

// A heap copy of text that the caller owns (null stays null).
char *ScriptStrDup(const char *text);
// A heap copy of the first length bytes of text, terminated.
char *ScriptStrDupN(const char *text, size_t length);
// A new string of length characters (contents undefined) with its terminator set.
char *ScriptStrAlloc(size_t length);
// Frees a string unless it is null or the shared empty string.
void ScriptStrFree(char *text);

// Frees the string a value owns (if any); the value itself is left as it was.
inline void ReleaseValue(ScriptValue &v) {
    if (v.type == TYPE_STRING) ScriptStrFree(v.s);
}

// A copy of v that owns its own string.
ScriptValue CopyValue(const ScriptValue &v);

}  // namespace script
