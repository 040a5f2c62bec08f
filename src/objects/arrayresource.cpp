/*
 * Stores script values in a vector whose size is the capacity, while count_ says how many slots
 * are in use; the spare slots hold int 0. Values come in through Append, SetElement or LoadData
 * and leave as copies through GetElementValue, so strings belong to the array until
 * ReleaseElements frees them. The index checks go through GetElement, whose null the script-facing
 * methods turn into a panic.
 */
#include "objects/arrayresource.h"

#include <cstring>

#include "script/panic.h"

namespace world {

namespace {

constexpr const char *SOURCE_RESOURCE = "Plugins\\Script\\RESOURCE";
constexpr int LINE_LOAD = 102;
constexpr int LINE_SET = 110;
constexpr int LINE_GET = 129;
constexpr size_t HEADER_SIZE = 7;  // 3 bytes not read, then the u32 count

// Rounds up by integer division: 0 stays 0, 1 and 10 give 10, 11 gives 20. The 64-bit argument
// keeps the added 9 from overflowing.
int32_t RoundedCapacity(int64_t count) {
    return static_cast<int32_t>((count + ArrayResource::CAPACITY_STEP - 1) / ArrayResource::CAPACITY_STEP *
                                ArrayResource::CAPACITY_STEP);
}

uint32_t ReadU32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Does not return, and LoadData relies on that: its checks have no way out of their own after a
// failure.
[[noreturn]] void LoadError(const char *what) { script::Panic("ArrayResource::LoadData", what, SOURCE_RESOURCE, LINE_LOAD); }

}  // namespace

ArrayResource::ArrayResource() { resourceKind = RESOURCE_KIND; }

ArrayResource::ArrayResource(int32_t count) : ArrayResource() {
    if (count < 0) count = 0;
    Reserve(count);
    count_ = count;
}

ArrayResource::~ArrayResource() { ReleaseElements(); }

void ArrayResource::ReleaseElements() {
    for (script::ScriptValue &v : elements_) script::ReleaseValue(v);
    elements_.clear();
    count_ = 0;
}

void ArrayResource::Reserve(int32_t count) {
    elements_.resize(static_cast<size_t>(RoundedCapacity(count)), script::ScriptValue::Int(0));
}

int32_t ArrayResource::Append(const script::ScriptValue &value) {
    // Raising count_ first makes the storage grow one element early: starting empty, the first
    // append makes the capacity 10 and the tenth makes it 20. The slot written was a spare int 0,
    // so there is no old string to release.
    ++count_;
    if (count_ >= Capacity()) elements_.resize(elements_.size() + CAPACITY_STEP, script::ScriptValue::Int(0));
    elements_[static_cast<size_t>(count_ - 1)] = script::CopyValue(value);
    return count_ - 1;
}

// The pointer goes stale once Append enlarges elements_ or LoadData refills it.
script::ScriptValue *ArrayResource::GetElement(int32_t index) {
    if (index < 0 || index >= count_) return nullptr;
    return &elements_[static_cast<size_t>(index)];
}

void ArrayResource::LoadData(const uint8_t *data, size_t size) {
    ReleaseElements();
    if (!data || size < HEADER_SIZE) LoadError("data ends before its count");
    const uint32_t count = ReadU32(data + 3);
    // Every value takes at least two bytes: a count beyond that cannot be in the data.
    if (count > (size - HEADER_SIZE) / 2) LoadError("data ends before its values");
    // The count has been checked by now, so a false one cannot cause a huge allocation: 27 bytes
    // allow at most (27 - 7) / 2 = 10 values.
    Reserve(static_cast<int32_t>(count));
    size_t at = HEADER_SIZE;
    auto need = [&](size_t n) {
        // at moves on only past bytes already checked, so it stays within size and the subtraction
        // does not wrap around.
        if (size - at < n) LoadError("data ends inside a value");
    };
    for (uint32_t i = 0; i < count; ++i) {
        need(1);
        const uint8_t type = data[at++];
        script::ScriptValue &v = elements_[i];
        switch (type) {
        case script::TYPE_INT:
        case script::TYPE_DATE:
        case script::TYPE_RESOURCE:
            need(4);
            v = script::ScriptValue::Int(static_cast<int32_t>(ReadU32(data + at)));
            // Int stores the 32 bits; the type is then put back so that dates and resources keep
            // their own tag.
            v.type = type;
            at += 4;
            break;
        case script::TYPE_FLOAT: {
            need(8);
            double d;
            // Copied with memcpy because the payload may start at an unaligned address.
            std::memcpy(&d, data + at, 8);
            v = script::ScriptValue::Float(d);
            at += 8;
            break;
        }
        case script::TYPE_STRING: {
            const void *end = std::memchr(data + at, 0, size - at);
            if (!end) LoadError("data ends inside a value");
            const size_t length = static_cast<const uint8_t *>(end) - (data + at);
            // Duplicated so that the value does not depend on the data buffer. The text "ab" has
            // length 2 and takes 3 bytes with its zero.
            v = script::ScriptValue::String(script::ScriptStrDupN(reinterpret_cast<const char *>(data + at), length));
            at += length + 1;
            break;
        }
        case script::TYPE_CHAR:
            need(1);
            v = script::ScriptValue::Char(static_cast<int8_t>(data[at++]));
            break;
        default:
            count_ = static_cast<int32_t>(i);  // the values read so far are released with the array
            LoadError("uknown resource returned by server");
        }
        // Raised value by value, so count_ covers only values that were read completely.
        count_ = static_cast<int32_t>(i) + 1;
    }
}

int ArrayResource::SetElement(script::ScriptStack &, int32_t index, const script::ScriptValue &value) {
    script::ScriptValue *element = GetElement(index);
    if (!element) script::Panic("ArrayResource", "index over or underflow", SOURCE_RESOURCE, LINE_SET);
    script::ReleaseValue(*element);
    *element = script::CopyValue(value);
    return 1;
}

int ArrayResource::GetElementValue(script::ScriptStack &, script::ScriptValue *out, int32_t index) {
    const script::ScriptValue *element = GetElement(index);
    if (!element) script::Panic("Tomb tul/ala indexeles", "", SOURCE_RESOURCE, LINE_GET);
    *out = script::CopyValue(*element);
    return 1;
}

}  // namespace world
