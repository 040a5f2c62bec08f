// Feeds arbitrary text to the menu-definition parser, in a program folder that holds the
// data set's fonts and menu pictures, then enters the first page, draws it and plays the
// rest of the input as keys, taps and focus requests against it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/fatal.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/ui/menudef.h"
#include "engine/sprite/spritedefcache.h"
#include "engine/sprite/spritelayer.h"
#include "lib/fontgenerator.h"
#include "lib/menugenerator.h"
#include "platform/programfolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct FatalExit {};
[[noreturn]] void ThrowFatal(int, const std::u16string &) { throw FatalExit{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = std::filesystem::temp_directory_path() / "morvane_fuzz_menudef";
        std::filesystem::create_directories(f);
        platform::SetProgramFolder(f.string());
        engine::SetFatalExitHook(ThrowFatal);
        if (!tools::GenerateFonts(f) || !tools::GenerateMenuPictures(f)) __builtin_trap();
        auto files = std::make_unique<engine::FileManager>();
        auto images = std::make_unique<engine::ImageCache>(*files);
        auto defs = std::make_unique<engine::SpriteDefCache>(*files, *images);
        engine::SetEngineFileManager(std::move(files));
        engine::SetEngineImageCache(std::move(images));
        engine::SetEngineSpriteDefCache(std::move(defs));
        return f;
    }();
    // The missing-file report is written to the working folder: keep it in the temporary one.
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY);
    if (::chdir(folder.c_str()) != 0) return 0;
    {
        engine::SpriteLayer layer;
        layer.SetSize(480, 640);
        try {
            engine::MenuDef def(&layer);
            const std::string_view text(reinterpret_cast<const char *>(data), size);
            def.ParseText(text);
            def.LoadSprites();
            def.Draw();
            def.FocusFirst();
            // the last bytes drive the page: two bytes an event
            const size_t events = std::min<size_t>(size / 2, 64);
            for (size_t i = 0; i < events; ++i) {
                const uint8_t a = data[size - 1 - 2 * i], b = data[size - 2 - 2 * i];
                std::u16string out;
                int result;
                switch (a & 3) {
                    case 0: result = def.HandleInput(engine::MENU_KEY, b % 16, &out); break;
                    case 1: result = def.HandleInput(engine::MENU_TAP, static_cast<int>(engine::MenuPoint(b * 2, a * 3)), &out); break;
                    case 2: result = def.HandleInput(engine::MENU_FOCUS_AT, static_cast<int>(engine::MenuPoint(b * 2, a * 3)), nullptr); break;
                    default: result = def.HandleInput(engine::MENU_DROP_FOCUS, 0, nullptr); break;
                }
                if (result == engine::MENU_NOT_HANDLED) def.FocusFirst();
                def.Draw();
            }
        } catch (const FatalExit &) {
        }
        layer.DeleteAll();
    }
    engine::EngineSpriteDefCache()->Purge();
    engine::EngineImageCache()->Purge();
    if (::fchdir(home) != 0) __builtin_trap();
    return 0;
}
