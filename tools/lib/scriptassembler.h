#pragma once
// The script assembler: a readable assembly text (described in tools/nubcasm.md) to the
// compiled-script format that the game's loader reads, and the disassembler that prints a
// compiled file back as assembly text. Text from the disassembler assembles to the same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/api/apisignatures.h"

namespace tools {

// The signature of a native by name, or null when the API has none of that name.
using NativeLookup = const world::ApiSignature *(*)(std::string_view name);

struct AssemblerOptions {
    // Native declarations must match the signature this finds; null checks nothing.
    NativeLookup natives = world::FindApiSignature;
};

struct AssembledScript {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;  // "line N: what" when not ok
};

AssembledScript AssembleScript(std::string_view text, const AssemblerOptions &options = {});

// The assembly text of a compiled file; false (and error) when the file cannot be decoded.
bool DisassembleScript(const std::vector<uint8_t> &bytes, std::string &text, std::string &error);

// The names of value types as the assembly text writes them ("int" ... "resource"; "#N" else).
std::string TypeName(int type);

}  // namespace tools
