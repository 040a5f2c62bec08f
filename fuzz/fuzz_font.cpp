// Feeds arbitrary text to the font loader as "fonts\fuzz.fnt", in a program folder that holds
// the data set's fonts (strips, definitions and the character list), then renders the same
// bytes as text through whatever font came out, at a width and alignment taken from them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ui/font.h"
#include "engine/sprite/spriteanim.h"
#include "lib/fontgenerator.h"

#include "enginefolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::filesystem::path folder = fuzzing::MakeEngineFolder("morvane_fuzz_font", tools::GenerateFonts);
    const fuzzing::FolderRun run(folder);
    if (!run.Entered()) return 0;
    {
        std::ofstream(folder / "fonts" / "fuzz.fnt", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    try {
        engine::Font font;
        font.Load(u"fuzz", size > 0 && (data[0] & 1));
        std::u16string text;
        for (size_t i = 0; i < size && i < 600; ++i) text += static_cast<char16_t>(static_cast<int8_t>(data[i]));
        const int width = size > 1 ? static_cast<int8_t>(data[1]) * 4 : 100;
        const int align = size > 2 ? data[2] % 3 : 0;
        const int style = size > 3 ? data[3] % 4 : 0;
        const int step = size > 4 ? static_cast<int8_t>(data[4]) % 8 : -1;
        auto sprite = font.RenderText(text, width, size > 5 && (data[5] & 1), 0x00406080, style, align, step);
        if (sprite && sprite->GetImage() &&
            sprite->GetImage()->pixels.size() != static_cast<size_t>(sprite->w) * static_cast<size_t>(sprite->h))
            __builtin_trap();
    } catch (const fuzzing::FatalExit &) {
    }
    return 0;
}
