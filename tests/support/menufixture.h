#pragma once
// Helpers of the font and menu tests: a throw-away program folder with the engine's file
// manager and caches installed over it, pictures drawn as text, and fatal reports caught.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/fatal.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/shell/engine.h"
#include "engine/sprite/spritedefcache.h"
#include "support/filefixture.h"
#include "support/image_fixtures.h"

namespace menu_fixture {

struct FatalExit {
    int code;
    std::u16string text;
};
[[noreturn]] inline void ThrowFatal(int code, const std::u16string &text) { throw FatalExit{code, text}; }

// 0xRRGGBB of a picture letter: '.' the key magenta, '#' white, 'r' red, 'g' green, 'b' blue,
// 'k' black, 'y' yellow; anything else grey.
inline uint32_t LetterColour(char c) {
    switch (c) {
        case '.': return 0xFF00FF;
        case '#': return 0xFFFFFF;
        case 'r': return 0xFF0000;
        case 'g': return 0x00FF00;
        case 'b': return 0x0000FF;
        case 'k': return 0x000000;
        case 'y': return 0xFFFF00;
        default: return 0x808080;
    }
}

// A 24-bit BMP of rows of picture letters (top row first, all of one length).
inline std::string PictureBmp(const std::vector<std::string> &rows) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    const int stride = (w * 3 + 3) / 4 * 4;
    image_fixtures::Bytes data(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
        const std::string &row = rows[static_cast<size_t>(h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            const uint32_t c = LetterColour(row[static_cast<size_t>(x)]);
            uint8_t *p = &data[static_cast<size_t>(y) * stride + 3 * x];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    }
    const auto bytes = image_fixtures::MakeBmp(24, w, h, {}, data);
    return std::string(bytes.begin(), bytes.end());
}

// A 32-bit BMP of one colour per letter and one alpha byte per pixel (same layout).
inline std::string PictureBmpWithAlpha(const std::vector<std::string> &rows, const std::vector<std::vector<uint8_t>> &alpha) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    image_fixtures::Bytes data(static_cast<size_t>(w) * 4 * h, 0);
    for (int y = 0; y < h; ++y) {
        const size_t src = static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = LetterColour(rows[src][static_cast<size_t>(x)]);
            uint8_t *p = &data[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = alpha[src][static_cast<size_t>(x)];
        }
    }
    const auto bytes = image_fixtures::MakeBmp(32, w, h, {}, data);
    return std::string(bytes.begin(), bytes.end());
}

// The engine's file manager and caches over a fresh program folder, fatal reports thrown.
class EngineFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetFatalExitHook(ThrowFatal);
        engine::InstallEngineFiles();
    }
    void TearDown() override {
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(nullptr);
        engine::SetFatalExitHook(nullptr);
    }

    testing_files::ProgramFolderScope folder;
};

// A picture of w by h pixels, frames stacked, each frame filled with its own letter
// (cycling through letters), its top-left pixel the key colour.
inline std::string FramesBmp(int w, int h, int frames, const std::string &letters = "rgby#") {
    std::vector<std::string> rows;
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y) rows.push_back(std::string(static_cast<size_t>(w), letters[static_cast<size_t>(f) % letters.size()]));
    rows[0][0] = '.';
    return PictureBmp(rows);
}

// The characters of the test font "font1": every glyph 3 columns wide, 6 rows, two frames
// (frame 0 yellow, frame 1 white).
inline const char *const TEST_FONT_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int TEST_GLYPH_WIDTH = 3;
constexpr int TEST_FONT_HEIGHT = 6;

// The engine's services over a folder holding what menu definitions load: the font "font1"
// (and "font2", the same glyphs), the check and radio pictures ("ui\ui_check.spr",
// "ui\ui_radio.spr": 8 x 8, two frames), "ui\states.spr" (three frames), "ui\slider.spr"
// (100 x 10, five frames), "ui\flat.spr" (one frame), "ui\focus.spr", "gfx\pic.bmp" (20 x 10),
// "gfx\pic3.spr" (20 x 10, three frames), "gfx\other.bmp" (30 x 12), "gfx\back.bmp" (480 x 640)
// and "ruler.zbm" (200 x 2).
class MenuFolderTest : public EngineFolderTest {
protected:
    void SetUp() override {
        EngineFolderTest::SetUp();
        const std::string chars = TEST_FONT_CHARS;
        std::vector<std::string> rows;
        for (int f = 0; f < 2; ++f) {
            for (int y = 0; y < TEST_FONT_HEIGHT; ++y) {
                std::string row;
                for (size_t c = 0; c < chars.size(); ++c) row += std::string(TEST_GLYPH_WIDTH, f == 0 ? 'y' : '#') + ".";
                rows.push_back(row);
            }
        }
        rows[0][0] = '.';
        folder.Write("fonts/font1.bmp", PictureBmp(rows));
        folder.Write("fonts/font1.spr", "bmp = \"font1.bmp\"\nStripes = 6\nDefFlags = TRANS_COLOR\n");
        folder.Write("fonts/chars.txt", chars);
        const std::string fnt = "Chars = \"fonts\\chars.txt\"\nSprite = \"fonts\\font1.spr\"\nMode = NORMAL\n";
        folder.Write("fonts/font1.fnt", fnt);
        folder.Write("fonts/font2.fnt", fnt);
        folder.Write("ui/check.bmp", FramesBmp(8, 8, 2));
        folder.Write("ui/ui_check.spr", "bmp = \"check.bmp\"\nStripes = 8\n");
        folder.Write("ui/ui_radio.spr", "bmp = \"check.bmp\"\nStripes = 8\n");
        folder.Write("ui/states.bmp", FramesBmp(8, 8, 3));
        folder.Write("ui/states.spr", "bmp = \"states.bmp\"\nStripes = 8\n");
        folder.Write("ui/slider.bmp", FramesBmp(100, 10, 5));
        folder.Write("ui/slider.spr", "bmp = \"slider.bmp\"\nStripes = 10\n");
        folder.Write("ui/flat.spr", "bmp = \"slider.bmp\"\n");
        folder.Write("ui/focus.bmp", FramesBmp(4, 4, 1, "b"));
        folder.Write("ui/focus.spr", "bmp = \"focus.bmp\"\n");
        folder.Write("gfx/pic.bmp", FramesBmp(20, 10, 1));
        folder.Write("gfx/pic3.bmp", FramesBmp(20, 10, 3));
        folder.Write("gfx/pic3.spr", "bmp = \"pic3.bmp\"\nStripes = 10\n");
        folder.Write("gfx/other.bmp", FramesBmp(30, 12, 1));
        folder.Write("gfx/back.bmp", FramesBmp(480, 640, 1, "k"));
        folder.Write("ruler.zbm", FramesBmp(200, 2, 1, "#"));
    }
};

}  // namespace menu_fixture
