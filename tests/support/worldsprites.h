#pragma once
// Sprites for world tests: a throw-away program folder with the engine's file manager, image
// cache and sprite-definition cache over it (so the game objects' sprite properties load), and
// writers of plain BMP strips and ".spr" definitions with animations made by tools/lib.

#include <memory>
#include <string>
#include <vector>

#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spritedefcache.h"
#include "lib/bmpwriter.h"
#include "lib/sprwriter.h"
#include "support/filefixture.h"

namespace testsupport {

class WorldSprites {
public:
    WorldSprites() = default;
    ~WorldSprites() { Uninstall(); }

    // A width x (frames x height) strip of one colour as "gfx/<name>.bmp" and its definition
    // "gfx/<name>.spr" with the animations given. Call before Install.
    void AddSprite(const std::string &name, int width, int height, int frames,
                   const std::vector<tools::SprAnimation> &animations, uint16_t colour = 0xFFFF) {
        tools::BmpPicture image;
        image.width = width;
        image.height = height * frames;
        image.pixels.assign(static_cast<size_t>(width * height * frames), tools::Rgb565ToArgb(colour));
        const std::vector<uint8_t> bmp = tools::WriteBmp(image);
        folder.Write("gfx/" + name + ".bmp", std::string(bmp.begin(), bmp.end()));
        tools::SprDefinition def;
        def.bmp = "gfx/" + name + ".bmp";
        def.stripes = frames > 1 ? height : 0;
        def.animations = animations;
        folder.Write("gfx/" + name + ".spr", tools::WriteSpr(def));
    }

    // Makes the engine's caches over the folder (after the files are written).
    void Install() {
        files = std::make_unique<engine::FileManager>();
        engine::SetEngineImageCache(std::make_unique<engine::ImageCache>(*files));
        engine::SetEngineSpriteDefCache(std::make_unique<engine::SpriteDefCache>(*files, *engine::EngineImageCache()));
    }
    // Every sprite made from the caches must be gone before this.
    void Uninstall() {
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        files.reset();
    }

    testing_files::ProgramFolderScope folder;
    std::unique_ptr<engine::FileManager> files;
};

}  // namespace testsupport
