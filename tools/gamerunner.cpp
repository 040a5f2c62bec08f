// The game runner: the whole program on a virtual clock, driven by a timed input file, with
// PNG screenshots of what it shows; headless, or with --window in a real window at real speed.
//   gamerunner [--window] <program folder> <input file> [<output folder>]
// The program folder holds data.zip and the loose files (the build's bin/ folder); screenshot
// names in the input file are relative to the output folder (default: the current folder).
// The input file's commands are described in lib/inputscript.h. Exit code 0 when the whole
// input ran and every screenshot was written, 1 when not, 2 for a bad command line or input.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/gamerun.h"
#include "lib/inputscript.h"
#include "programhooks.h"

int main(int argc, char **argv) {
    const bool window = argc > 1 && std::string(argv[1]) == "--window";
    if (window) {
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: gamerunner [--window] <program folder> <input file> [<output folder>]\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gamerunner: cannot read %s\n", argv[2]);
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    tools::InputScript script;
    std::string error;
    if (!tools::ParseInputScript(text, script, error)) {
        std::fprintf(stderr, "gamerunner: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    tools::GameRunOptions options;
    options.programFolder = argv[1];
    options.window = window;
    if (argc == 4) options.outFolder = argv[3];
    const tools::GameRunResult result = tools::RunGame(ProgramGameHooks(), script, options);
    for (const std::string &shot : result.shots) std::printf("%s\n", shot.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "gamerunner: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
