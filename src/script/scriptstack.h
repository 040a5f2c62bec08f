#pragma once
// The value stack of one caller that runs scripts: 100 values and a count, the top at
// count - 1. The values below the count are live and own their strings; the destructor frees them.

#include <cstdint>

#include "script/scriptvalue.h"

namespace script {

struct ScriptStack {
    static constexpr int CAPACITY = 100;

    ScriptValue values[CAPACITY] = {};
    int32_t count = 0;

    ScriptStack() = default;
    ~ScriptStack() { DropTo(0); }
    ScriptStack(const ScriptStack &) = delete;
    ScriptStack &operator=(const ScriptStack &) = delete;

    // Pushes v and takes its string; a full stack is a run error (the string is freed first).
    void Push(const ScriptValue &v) {
        if (count >= CAPACITY || count < 0) PushFailed(v);
        values[count++] = v;
    }
    // Removes the top value and hands it (and its string) to the caller; an empty stack is a
    // run error.
    ScriptValue Pop() {
        if (count <= 0) PopFailed();
        return values[--count];
    }
    // Frees the values above n and makes n the count (nothing when the count is not above n).
    void DropTo(int32_t n);

    ScriptValue &Top() { return values[count - 1]; }

private:
    [[noreturn]] static void PushFailed(const ScriptValue &v);
    [[noreturn]] static void PopFailed();
};

}  // namespace script
