#pragma once
// The declared signatures of the mission-script API: the 64 natives that compiled mission
// scripts link against by name, each with its return type and its parameter types, in the order
// of the game's API table. The assembler checks native declarations against them, and the table
// of native functions takes its arities from them.

#include <cstdint>
#include <span>
#include <string_view>

namespace world {

struct ApiSignature {
    static constexpr int MAX_PARAMS = 7;

    const char *name;
    uint8_t returnType;  // a script::ValueType
    uint8_t paramCount;
    uint8_t params[MAX_PARAMS];  // script::ValueType each, in script order (the last one on top)

    // The parameter types, in script order.
    std::span<const uint8_t> Params() const { return {params, paramCount}; }
};

inline constexpr int API_FUNCTION_COUNT = 64;

// Every signature, in table order: API_FUNCTION_COUNT of them, names unique; static storage.
std::span<const ApiSignature> ApiSignatures();
// The signature at a table index, or null outside 0 .. API_FUNCTION_COUNT - 1.
const ApiSignature *ApiSignatureAt(int index);
// The table index of the signature with exactly this name (case counts), or -1.
int ApiSignatureIndex(std::string_view name);
// The signature with exactly this name (case counts), or null.
const ApiSignature *FindApiSignature(std::string_view name);

}  // namespace world
