#pragma once
// Backdrop and 3D view tests: a fresh rasterizer, a throw-away program folder holding the
// tunnel and sprite images, and the engine's file manager and image caches over it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/image/colorconvert.h"
#include "support/filefixture.h"
#include "engine/files/filemanager.h"
#include "support/image_fixtures.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedefcache.h"
#include "render3d/math/mathtables.h"
#include "support/rasterizer_fixture.h"

namespace render3d_test {

// A 24-bit BMP of one colour (0xRRGGBB), or of colour c(x, y) when given.
template <typename ColourAt>
std::string PatternBmp(int w, int h, ColourAt c) {
    const int stride = (w * 3 + 3) / 4 * 4;
    image_fixtures::Bytes rows(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t rgb = c(x, h - 1 - y);  // rows are stored bottom-up
            uint8_t *p = &rows[static_cast<size_t>(y) * stride + 3 * x];
            p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
        }
    const image_fixtures::Bytes bmp = image_fixtures::MakeBmp(24, w, h, {}, rows);
    return std::string(bmp.begin(), bmp.end());
}
inline std::string PlainBmp(int w, int h, uint32_t rgb) {
    return PatternBmp(w, h, [rgb](int, int) { return rgb; });
}

class BackdropTest : public RasterizerTest {
protected:
    void SetUp() override {
        RasterizerTest::SetUp();
        render3d::InitMathTables();
        engine::SetColorBrightness(128);
        engine::SetColorContrast(128);
        // Texel (u, v) of the tunnel texture holds u + 64 v, so a pixel tells where it was read.
        folder.Write("gfx/background/tunneltex.bmp",
                     PatternBmp(64, 64, [](int x, int y) { return static_cast<uint32_t>(x * 4 << 16 | y * 4 << 8 | 8); }));
        folder.Write("gfx/background/tunnelflare.bmp", PlainBmp(8, 8, 0x000000));
        folder.Write("gfx/background/small.bmp", PlainBmp(16, 16, 0xFF0000));
        folder.Write("gfx/background/nebula.bmp", PlainBmp(32, 32, 0x4080C0));
        engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
        engine::SetEngineImageCache(std::make_unique<engine::ImageCache>(*engine::EngineFileManager()));
        engine::SetEngineSpriteDefCache(
            std::make_unique<engine::SpriteDefCache>(*engine::EngineFileManager(), *engine::EngineImageCache()));
    }
    void TearDown() override {
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(nullptr);
        RasterizerTest::TearDown();
    }

    testing_files::ProgramFolderScope folder;
};

}  // namespace render3d_test
