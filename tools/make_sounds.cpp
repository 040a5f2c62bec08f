// Writes the synthesised effect samples and the song into a program folder:
//   make_sounds OUTPUT_FOLDER
// The effects go to their data names under "sounds/", the song to "music/".

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/soundsynth.h"
#include "lib/wavwriter.h"
#include "lib/xmwriter.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    auto write = [&root](const std::string &name, auto &&writer) {
        const std::filesystem::path path = root / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (writer(path.string())) return true;
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    };
    bool ok = true;
    for (const tools::SynthEffect &effect : tools::SynthesizeEffects())
        ok &= write(effect.path, [&](const std::string &p) { return tools::WriteWavFile(p, effect.samples, tools::kEffectRate); });
    const tools::XmModule song = tools::ComposeSong();
    for (const char *name : {"music/m2title.xm", "music/title.xm"})
        ok &= write(name, [&](const std::string &p) { return tools::WriteXmFile(p, song); });
    return ok ? 0 : 1;
}
