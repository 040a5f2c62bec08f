/*
 * Allocates, copies and frees script text on the malloc heap. The shared empty string is static
 * and recognised by its address, so an empty text from ScriptStrAlloc is still a heap block that
 * needs freeing.
 */
#include "script/scriptvalue.h"

#include <cstdlib>
#include <cstring>

namespace script {

namespace {
char g_emptyString[1] = {0};
}

char *ScriptEmptyString() { return g_emptyString; }

char *ScriptStrAlloc(size_t length) {
    char *text = static_cast<char *>(std::malloc(length + 1));
    if (!text) std::abort();
    text[length] = 0;
    return text;
}

char *ScriptStrDupN(const char *text, size_t length) {
    char *copy = ScriptStrAlloc(length);
    std::memcpy(copy, text, length);
    return copy;
}

char *ScriptStrDup(const char *text) {
    if (!text) return nullptr;
    return ScriptStrDupN(text, std::strlen(text));
}

void ScriptStrFree(char *text) {
    if (text && text != g_emptyString) std::free(text);
}

ScriptValue CopyValue(const ScriptValue &v) {
    ScriptValue r = v;
    // The shared empty string keeps its address in the copy, without an allocation.
    if (v.type == TYPE_STRING && v.s != g_emptyString) r.s = ScriptStrDup(v.s);
    return r;
}

}  // namespace script
