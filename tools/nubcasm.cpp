// nubcasm: assembles script assembly text into a compiled script, or prints a compiled script
// back as assembly text.
//
//   nubcasm [--no-api-check] input.nasm -o output.nbc
//   nubcasm -d input.nbc [-o output.nasm]

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "lib/scriptassembler.h"

namespace {

// Returns 2 for main to pass on, while a file or script that fails gives 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: nubcasm [--no-api-check] input.nasm -o output.nbc\n"
                 "       nubcasm -d input.nbc [-o output.nasm]\n");
    return 2;
}

// Returns false only when the file can't be opened, and then leaves bytes unchanged; an empty file
// gives true and an empty vector.
bool ReadFile(const std::string &path, std::vector<uint8_t> &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces what the file held. If the open fails, the write does nothing and the stream's failed
// state makes the result false.
bool WriteFile(const std::string &path, const void *data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
    bool disassemble = false, apiCheck = true;
    std::string input, output;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        // Options and the input name may come in any order. "-o" as the last argument has no value
        // to take, so it ends in Usage.
        if (arg == "-d") disassemble = true;
        else if (arg == "--no-api-check") apiCheck = false;
        else if (arg == "-o" && k + 1 < argc) output = argv[++k];
        else if (!arg.empty() && arg[0] != '-' && input.empty()) input = arg;
        else return Usage();
    }
    // Only assembling needs "-o"; a disassembly without it goes to standard output.
    if (input.empty() || (!disassemble && output.empty())) return Usage();

    std::vector<uint8_t> bytes;
    if (!ReadFile(input, bytes)) {
        std::fprintf(stderr, "nubcasm: cannot read %s\n", input.c_str());
        return 1;
    }
    if (disassemble) {
        std::string text, error;
        if (!tools::DisassembleScript(bytes, text, error)) {
            std::fprintf(stderr, "nubcasm: %s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        if (output.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return 0;
        }
        return WriteFile(output, text.data(), text.size()) ? 0 : 1;
    }
    tools::AssemblerOptions options;
    // A null natives table is how "--no-api-check" reaches the assembler; otherwise the default
    // from AssemblerOptions stays.
    if (!apiCheck) options.natives = nullptr;
    // The view reads the text in place from bytes, so bytes must stay alive and unchanged during
    // the call.
    const tools::AssembledScript result =
        tools::AssembleScript(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), options);
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), result.error.c_str());
        return 1;
    }
    // Reached only with a good result, so a failed assembly doesn't touch an existing output file.
    if (!WriteFile(output, result.bytes.data(), result.bytes.size())) {
        std::fprintf(stderr, "nubcasm: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
