/*
 * Finds the executable's folder on first use and keeps it until SetProgramFolder puts another in
 * its place.
 */
#include "platform/programfolder.h"

#include <unistd.h>

#include <climits>

namespace platform {

namespace {

std::string &Folder() {
    static std::string folder = [] {
        char path[PATH_MAX];
        // readlink adds no terminator, so the string is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (n <= 0) return std::string("./");
        std::string exe(path, static_cast<size_t>(n));
        const size_t slash = exe.rfind('/');
        // The slash is kept: "/opt/game/run" gives "/opt/game/".
        return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
    }();
    return folder;
}

int g_changes = 0;

}  // namespace

const std::string &ProgramFolder() { return Folder(); }

void SetProgramFolder(const std::string &folder) {
    std::string f = folder.empty() ? std::string("./") : folder;
    // f cannot be empty here, so back() is valid.
    if (f.back() != '/') f.push_back('/');
    Folder() = f;
    ++g_changes;
}

int ProgramFolderChanges() { return g_changes; }

}  // namespace platform
