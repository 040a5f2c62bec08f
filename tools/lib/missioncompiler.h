#pragma once
// The mission-script compiler: a small C-like language (described in tools/missionc.md) to the
// assembly text of tools/lib/scriptassembler.h, and through the assembler to the compiled-script
// format that the game's loader reads. The natives of the mission-script API are declared
// automatically from its signature table.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct MissionCompileOptions {
    // The module name written into the file (at most 23 characters); empty: the file name's
    // stem.
    std::string moduleName;
};

struct CompiledMissionScript {
    bool ok = false;
    std::string assembly;        // the generated assembly text (also when the assembler refused it)
    std::vector<uint8_t> bytes;  // the compiled file when ok
    std::string error;           // "<file>:<line>: what" when not ok
};

// Compiles source; fileName names the source in error messages and gives the default module
// name.
CompiledMissionScript CompileMissionScript(std::string_view source, const std::string &fileName,
                                           const MissionCompileOptions &options = {});

// The extension of mission-script sources.
inline constexpr const char *MISSION_SOURCE_EXTENSION = ".msc";

// The data-set step: every source below staging (copied there from data/) is compiled into
// the compiled script of the same name with ".nbc" beside it, and the source removed so that
// it is not packed. False (with the compiler's message on stderr) when one fails.
bool CompileStagedMissionScripts(const std::filesystem::path &staging);

}  // namespace tools
