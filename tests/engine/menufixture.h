#pragma once
// Helpers of the font and menu tests: a throw-away program folder with the engine's file
// manager and caches installed over it, pictures drawn as text, and fatal reports caught.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/fatal.h"
#include "engine/filemanager.h"
#include "engine/imagecache.h"
#include "engine/spritedefcache.h"
#include "filefixture.h"
#include "image_fixtures.h"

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
        auto files = std::make_unique<engine::FileManager>();
        auto images = std::make_unique<engine::ImageCache>(*files);
        auto defs = std::make_unique<engine::SpriteDefCache>(*files, *images);
        engine::SetEngineFileManager(std::move(files));
        engine::SetEngineImageCache(std::move(images));
        engine::SetEngineSpriteDefCache(std::move(defs));
    }
    void TearDown() override {
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(nullptr);
        engine::SetFatalExitHook(nullptr);
    }

    testing_files::ProgramFolderScope folder;
};

}  // namespace menu_fixture
