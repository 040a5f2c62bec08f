// Feeds arbitrary text to the ".spr" reader. Its images come from an empty program folder,
// so every definition that names one ends in the (caught) missing-file report.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/core/fatal.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedef.h"
#include "platform/programfolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct FatalExit {};
[[noreturn]] void ThrowFatal(int, const std::u16string &) { throw FatalExit{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static engine::FileManager *files = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvane_fuzz_spr";
        std::filesystem::create_directories(folder);
        platform::SetProgramFolder(folder.string());
        engine::SetFatalExitHook(ThrowFatal);
        return new engine::FileManager();
    }();
    // The missing-file report is written to the working folder: keep it in the temporary one
    // while the reader runs, and give libFuzzer its own folder back afterwards.
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY);
    static const std::string scratch = platform::ProgramFolder();
    if (::chdir(scratch.c_str()) != 0) return 0;
    engine::ImageCache images(*files);
    try {
        const auto def = engine::LoadSpriteDef(images, std::string_view(reinterpret_cast<const char *>(data), size),
                                               u"gfx\\fuzz.spr");
        if (def) __builtin_trap();  // no image can be found, so no definition can be made
    } catch (const FatalExit &) {
    }
    if (::fchdir(home) != 0) __builtin_trap();
    return 0;
}
