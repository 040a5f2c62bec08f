#pragma once
// The shared sprite definitions: each (".spr" name, flags) pair is loaded once and counted
// by its users, like the images; definitions made in code are stored unnamed. Users never
// delete a definition: each Get, AddUnnamed or AddRef is given back with one Release.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/namedcache.h"
#include "engine/sprite/spritedef.h"

namespace engine {

class FileManager;
class ImageCache;

class SpriteDefCache {
public:
    // Loads through files; definitions hold their images in images (neither owned).
    SpriteDefCache(FileManager &files, ImageCache &images);
    // Frees every definition still held.
    ~SpriteDefCache();
    SpriteDefCache(const SpriteDefCache &) = delete;
    SpriteDefCache &operator=(const SpriteDefCache &) = delete;

    // The definition of name (any letter case) under the flags key, one more user counted.
    // A missing file, or one that names no image, is a fatal report when required is set
    // and null otherwise.
    SpriteDef *Get(std::u16string_view name, uint32_t flags, bool required);
    // Stores a definition made in code, unnamed, with one user; returns it.
    SpriteDef *AddUnnamed(std::unique_ptr<SpriteDef> definition);
    // One more user of a definition the cache holds; nothing for any other.
    void AddRef(SpriteDef *definition);
    // One user fewer; freed when none is left (unless keepUnused holds a named one for
    // Purge). A definition the cache does not hold is deleted at once.
    void Release(SpriteDef *definition);
    // The named entry of (name ignoring case, flags), or -1.
    int Find(std::u16string_view name, uint32_t flags) const;
    // Frees every definition that has no user.
    void Purge();

    int Count() const { return entries_.Count(); }
    int RefCount(const SpriteDef *definition) const;
    ImageCache &Images() const { return images_; }

    bool keepUnused = false;

private:
    FileManager &files_;
    ImageCache &images_;
    NamedCache<SpriteDef> entries_;
};

// The engine's cache, made by the engine start-up and removed by its shut-down; null
// outside that time.
SpriteDefCache *EngineSpriteDefCache();
// Installs the engine's cache (null removes it); the previous one is destroyed.
void SetEngineSpriteDefCache(std::unique_ptr<SpriteDefCache> cache);

}  // namespace engine
