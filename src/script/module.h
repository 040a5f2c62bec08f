#pragma once
// One loaded compiled-script file: its imports, the counts of its global variables and its
// functions, each p-code or a native bound to the API table.

#include <cstdint>
#include <string>
#include <vector>

#include "script/varblock.h"

namespace script {

class VMachine;
struct ApiEntry;

struct FunctionDef {
    static constexpr int KIND_NATIVE = 1;
    static constexpr size_t MAX_NAME = 31;

    std::string name;
    // The p-code of a script function, verified at load, followed by one illegal-instruction
    // byte so that running off the end is a run error.
    std::vector<uint8_t> code;
    // What the interpreter runs: code with its common sequences fused (FuseSequences), as long.
    std::vector<uint8_t> exec;
    const ApiEntry *api = nullptr;  // a native's table entry
    uint8_t returnType = 0;
    int8_t kind = 0;
    int32_t index = 0;
    int32_t paramCount = 0;
    VarCounts locals;
    std::vector<uint8_t> paramTypes;
    // A script function whose every parameter is an int or a float (each has a local of its
    // type, as the loader makes sure).
    bool numericParams = false;

    bool IsNative() const { return kind == KIND_NATIVE; }
    // The size of the p-code without the closing byte.
    size_t CodeSize() const { return code.empty() ? 0 : code.size() - 1; }
};

class CModule {
public:
    static constexpr size_t MAX_NAME = 23;

    CModule(VMachine &owner, int index, std::string name);

    // Reads and links the compiled file; every format error panics.
    void LoadPCode(const std::string &fileName);
    // The first function in slot order with this name, or -1.
    int FindFunction(const char *name) const;

    int index;
    VarCounts globals;
    std::vector<FunctionDef> functions;
    std::string name;
    VMachine *owner;
    std::vector<CModule *> imports;  // owned by the machine
};

}  // namespace script
