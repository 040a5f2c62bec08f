/*
 * Builds typed values and keeps each index once per key, with indexes cut to 8 bits both when a
 * value is made and when it is looked up.
 */
#include "engine/files/defvalue.h"

#include "engine/core/textutil.h"

namespace engine {

DefValue DefValue::Int(int index, int32_t value) {
    DefValue v;
    v.index = static_cast<uint8_t>(index);
    v.type = DEF_INT;
    v.integer = value;
    return v;
}

DefValue DefValue::Number(int index, double value) {
    DefValue v;
    v.index = static_cast<uint8_t>(index);
    v.type = DEF_NUMBER;
    v.number = value;
    return v;
}

DefValue DefValue::String(int index, std::string_view text) {
    DefValue v;
    v.index = static_cast<uint8_t>(index);
    v.type = DEF_STRING;
    v.text = std::string(text);
    return v;
}

const char16_t *DefValue::AsWString(const char16_t *def) {
    if (type != DEF_STRING) return def;
    // Converted again on each call, so a change to the public text is picked up.
    wide_ = NarrowToWide(text);
    return wide_.c_str();
}

const DefValue *DefKey::GetValue(int index) const {
    // 256 becomes 0 and -1 becomes 255.
    const uint8_t wanted = static_cast<uint8_t>(index);
    for (const DefValue &v : values)
        if (v.index == wanted) return &v;
    return nullptr;
}

DefValue *DefKey::GetValue(int index) {
    return const_cast<DefValue *>(static_cast<const DefKey &>(*this).GetValue(index));
}

bool DefKey::AddValue(const DefValue &value) {
    if (GetValue(value.index)) return false;
    // Growing the vector can move its values, so pointers from earlier GetValue calls may dangle
    // afterwards.
    values.push_back(value);
    return true;
}

}  // namespace engine
