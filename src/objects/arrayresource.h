#pragma once
// A growable array of script values that scripts can hold as a resource value. It is a game
// object only to be a script resource like the others: the machine's keyed reads and writes
// reach it through the object property operations, not through its element operations.
// Every error ends the program through the script machine's panic.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/kxobject.h"
#include "script/scriptvalue.h"

namespace world {

class ArrayResource : public KXObject {
public:
    static constexpr int32_t RESOURCE_KIND = 4;
    static constexpr int32_t CAPACITY_STEP = 10;

    // No elements, capacity 0.
    ArrayResource();
    // count elements of type int and value 0; capacity count rounded up to a multiple of 10.
    explicit ArrayResource(int32_t count);
    // Releases the string elements (never the shared empty string).
    ~ArrayResource() override;

    // Appends a copy of value (a string gets its own copy); returns its index. The capacity
    // grows by 10 when the count reaches it.
    int32_t Append(const script::ScriptValue &value);
    // The element, or null outside 0 .. count - 1; owned by the array.
    script::ScriptValue *GetElement(int32_t index);
    // Replaces the elements with the serialized form in data (size bytes): 3 bytes not read,
    // a u32 count, then count values, each a type byte and its payload. Panics on an unknown
    // type and on data that ends before its values do.
    void LoadData(const uint8_t *data, size_t size);
    // Stores a copy of value at index (the old string released); 1. Panics outside the array.
    int SetElement(script::ScriptStack &stack, int32_t index, const script::ScriptValue &value);
    // Copies element index into *out (a string duplicated; *out then belongs to the caller);
    // 1. Panics outside the array.
    int GetElementValue(script::ScriptStack &stack, script::ScriptValue *out, int32_t index);

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return static_cast<int32_t>(elements_.size()); }

private:
    void ReleaseElements();
    void Reserve(int32_t count);

    int32_t count_ = 0;
    std::vector<script::ScriptValue> elements_;  // capacity values; those past count_ are int 0
};

}  // namespace world
