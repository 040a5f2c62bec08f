#pragma once
// The signatures of the natives that mission scripts link against: name, return type and
// parameter types, in the order of the game's API table.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct NativeSignature {
    std::string name;
    uint8_t returnType;
    std::vector<uint8_t> params;
};

// The 64 natives of the mission-script API.
const std::vector<NativeSignature> &GameNativeSignatures();

// The signature of that name in table, or null.
const NativeSignature *FindNativeSignature(const std::vector<NativeSignature> &table, const std::string &name);

}  // namespace tools
