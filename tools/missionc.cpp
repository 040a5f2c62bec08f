// missionc: compiles a mission script (tools/missionc.md) into a compiled script, or into the
// assembly text that the assembler takes.
//
//   missionc [-S] [--module NAME] input.msc -o output

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/missioncompiler.h"

namespace {

// Gives main its exit status for a bad command line, 2, apart from the 1 used when reading,
// compiling or writing fails.
int Usage() {
    std::fprintf(stderr, "usage: missionc [-S] [--module NAME] input.msc -o output\n"
                         "  -S  write the generated assembly text instead of the compiled script\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    bool assembly = false;
    std::string input, output;
    tools::MissionCompileOptions options;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        // An option that takes a value matches only if another argument follows, so a trailing
        // "-o" falls through to Usage, as does a second input name.
        if (arg == "-S") assembly = true;
        else if (arg == "--module" && k + 1 < argc) options.moduleName = argv[++k];
        else if (arg == "-o" && k + 1 < argc) output = argv[++k];
        else if (!arg.empty() && arg[0] != '-' && input.empty()) input = arg;
        else return Usage();
    }
    if (input.empty() || output.empty()) return Usage();

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missionc: cannot read %s\n", input.c_str());
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const tools::CompiledMissionScript result = tools::CompileMissionScript(source, input, options);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    // Opening truncates the file, so it waits until the compile has succeeded; a script with
    // errors leaves an earlier output as it was.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (assembly) out.write(result.assembly.data(), static_cast<std::streamsize>(result.assembly.size()));
    else out.write(reinterpret_cast<const char *>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
    // A failed open is caught here too, because the stream stays in its failed state through the
    // write.
    if (!out) {
        std::fprintf(stderr, "missionc: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
