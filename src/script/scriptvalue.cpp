#include "script/scriptvalue.h"

#include <cstdlib>
#include <cstring>

namespace script {

namespace {
char g_emptyString[1] = {0};
}

char *ScriptEmptyString() { return g_emptyString; }

char *ScriptStrDupN(const char *text, size_t length) {
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (!copy) std::abort();
    std::memcpy(copy, text, length);
    copy[length] = 0;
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
    if (v.type == TYPE_STRING && v.s != g_emptyString) r.s = ScriptStrDup(v.s);
    return r;
}

}  // namespace script
