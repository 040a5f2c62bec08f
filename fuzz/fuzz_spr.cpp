// Feeds arbitrary text to the ".spr" reader as "gfx\fuzz.spr", in a program folder that holds
// one image, "gfx\ship.bmp" (32 x 64, found as written or beside the definition as
// "ship.bmp"), so definitions that name it go on to their frames and animations: a sprite
// shows each frame and plays each animation for a few ticks. Other names end in the (caught)
// missing-file report.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/fatal.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritedef.h"
#include "engine/sprite/spritedefcache.h"
#include "lib/bmpwriter.h"
#include "platform/programfolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct FatalExit {};
[[noreturn]] void ThrowFatal(int, const std::u16string &) { throw FatalExit{}; }

void WriteFile(const std::filesystem::path &path, const void *data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
}

std::filesystem::path MakeFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("morvane_fuzz_spr_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "gfx");
    tools::BmpPicture ship;
    ship.width = 32;
    ship.height = 64;
    ship.bitsPerPixel = 8;
    ship.palette = {0x000000, 0xFF00FF, 0x20A0E0, 0xFFFFFF};
    for (int i = 0; i < ship.width * ship.height; ++i) ship.pixels.push_back(static_cast<uint32_t>(i % 4));
    const std::vector<uint8_t> bmp = tools::WriteBmp(ship);
    WriteFile(folder / "gfx" / "ship.bmp", bmp.data(), bmp.size());
    platform::SetProgramFolder(folder.string());
    engine::SetFatalExitHook(ThrowFatal);
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::filesystem::path folder = MakeFolder();
    // The missing-file report is written to the working folder: keep it in the temporary one
    // while the reader runs, and give libFuzzer its own folder back afterwards.
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY);
    if (::chdir(folder.c_str()) != 0) return 0;
    WriteFile(folder / "gfx" / "fuzz.spr", data, size);
    {
        engine::FileManager files;
        engine::ImageCache images(files);
        engine::SpriteDefCache defs(files, images);
        try {
            engine::SpriteAnimation sprite(&defs);
            if (sprite.Load(u"gfx\\fuzz.spr", false, false) && sprite.Definition()) {
                const engine::SpriteDef &def = *sprite.Definition();
                const int frames = def.FrameCount();
                for (int f = -1; f <= frames && f < 64; ++f) sprite.SetFrame(f);
                for (size_t a = 0; a < def.animations.size() && a < 8; ++a) {
                    sprite.PlayAnimation(def.animations[a].name);
                    for (int tick = 0; tick < 16; ++tick) sprite.Animate();
                }
                sprite.PlayAnimation("no such animation");
                sprite.Animate();
                sprite.Reset();
            }
        } catch (const FatalExit &) {
        }
    }
    if (::fchdir(home) != 0) __builtin_trap();
    return 0;
}
