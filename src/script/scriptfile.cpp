#include "script/scriptfile.h"

#include <cstdio>

#include "platform/programfolder.h"

namespace script {

// Until the static file manager serves scripts, they are read as loose files of the program
// folder.
bool LoadScriptFile(const std::string &name, std::vector<uint8_t> &bytes) {
    std::string path = name;
    for (char &c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path[0] != '/') path = platform::ProgramFolder() + path;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace script
