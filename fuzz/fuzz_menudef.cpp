// Feeds arbitrary text to the menu-definition parser, in a program folder that holds the
// data set's fonts and menu pictures, then enters the first page, draws it and plays the
// rest of the input as keys, taps and focus requests against it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/ui/menudef.h"
#include "engine/sprite/spritelayer.h"
#include "lib/fontgenerator.h"
#include "lib/menugenerator.h"

#include "enginefolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::filesystem::path folder =
        fuzzing::MakeEngineFolder("morvane_fuzz_menudef", tools::GenerateFonts, tools::GenerateMenuPictures);
    const fuzzing::FolderRun run(folder);
    if (!run.Entered()) return 0;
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
        } catch (const fuzzing::FatalExit &) {
        }
        layer.DeleteAll();
    }
    return 0;
}
