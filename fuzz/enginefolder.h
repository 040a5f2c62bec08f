#pragma once
// The program folder of the fuzz targets that load data through the engine: a temporary
// folder filled once by data generators, made the program folder, with the engine's file
// manager and image and sprite-definition caches over it. A fatal report throws FatalExit
// instead of ending the process, so one input that reaches it ends only its own run.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/fatal.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/shell/engine.h"
#include "engine/sprite/spritedefcache.h"
#include "platform/programfolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace fuzzing {

struct FatalExit {};
[[noreturn]] inline void ThrowFatal(int, const std::u16string &) { throw FatalExit{}; }

// "<temp>/<name>" filled by every generator (each given the folder, true on success; a
// failing one traps), made the program folder with the engine's caches over it. Call once.
template <typename... Generate>
std::filesystem::path MakeEngineFolder(const char *name, Generate... generate) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    platform::SetProgramFolder(folder.string());
    engine::SetFatalExitHook(ThrowFatal);
    if (!(generate(folder) && ...)) __builtin_trap();
    engine::InstallEngineFiles();
    return folder;
}

// One run inside the folder: the working folder is the program folder (the missing-file
// report is written there, not where libFuzzer keeps its files) while the object lives; at
// its end the engine's caches drop what the run loaded and the working folder goes back.
// Objects of the run must be made after it and gone before it.
class FolderRun {
public:
    explicit FolderRun(const std::filesystem::path &folder) {
        Home();  // before the first change of folder
        entered_ = ::chdir(folder.c_str()) == 0;
    }
    ~FolderRun() {
        if (!entered_) return;
        engine::EngineSpriteDefCache()->Purge();
        engine::EngineImageCache()->Purge();
        if (::fchdir(Home()) != 0) __builtin_trap();
    }
    FolderRun(const FolderRun &) = delete;
    FolderRun &operator=(const FolderRun &) = delete;

    // False when the folder could not be entered: the run is skipped.
    bool Entered() const { return entered_; }

private:
    // The working folder libFuzzer started in, opened at the first run.
    static int Home() {
        static const int home = ::open(".", O_RDONLY | O_DIRECTORY);
        return home;
    }

    bool entered_ = false;
};

}  // namespace fuzzing
