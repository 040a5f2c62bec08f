#pragma once
// The table of native functions that compiled scripts link against by name.

namespace script {

struct ScriptStack;
struct ApiEntry;

// A native is called with the running context's stack and its own table entry. Its arguments
// stand on the stack already converted to the declared types; it pops them itself (freeing
// their strings) and pushes at most one result.
using NativeFunction = void (*)(ScriptStack &stack, const ApiEntry &entry);

struct ApiEntry {
    const char *name;  // null ends the table
    NativeFunction function;
    int arity;  // the number of arguments the native pops; a declaration must match it
};

}  // namespace script
