/*
 * Shares sprite definitions by leaving lookup, counting and freeing to a NamedCache and supplying
 * the step that turns a file's bytes into a SpriteDef. It also holds the one engine-wide instance.
 * Loaded definitions give their images back when freed, so the image cache must outlive this one.
 */
#include "engine/sprite/spritedefcache.h"

#include "engine/core/fatal.h"
#include "engine/core/refusal.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/core/textutil.h"

namespace engine {

namespace {
// A cache still installed at exit is destroyed with the other statics, so null has to be installed
// while its image cache still exists.
std::unique_ptr<SpriteDefCache> g_engineCache;
}  // namespace

SpriteDefCache::SpriteDefCache(FileManager &files, ImageCache &images) : files_(files), images_(images) {}

SpriteDefCache::~SpriteDefCache() = default;

int SpriteDefCache::Find(std::u16string_view name, uint32_t flags) const { return entries_.Find(name, flags); }

int SpriteDefCache::RefCount(const SpriteDef *definition) const { return entries_.RefCount(definition); }

SpriteDef *SpriteDefCache::Get(std::u16string_view name, uint32_t flags, bool required) {
    // Callers of a required definition use it unchecked: a file that names no image ends the
    // program like a missing one.
    return entries_.Acquire(
        files_, name, flags, required,
        [this](const std::vector<uint8_t> &bytes, const std::u16string &streamName, const char **why) {
            // The view borrows the bytes and takes its length from them, so no terminating zero is
            // needed.
            const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
            std::unique_ptr<SpriteDef> definition = LoadSpriteDef(images_, text, streamName);
            if (!definition) SetReason(why, "sprite definition names no image (no \"bmp\" key)");
            return definition;
        },
        FatalFileOpen);
}

SpriteDef *SpriteDefCache::AddUnnamed(std::unique_ptr<SpriteDef> definition) {
    return entries_.AddUnnamed(std::move(definition));
}

void SpriteDefCache::AddRef(SpriteDef *definition) { entries_.AddRef(definition); }

// keepUnused is read at each release; clearing it later frees nothing by itself.
void SpriteDefCache::Release(SpriteDef *definition) { entries_.Release(definition, keepUnused); }

void SpriteDefCache::Purge() { entries_.Purge(); }

SpriteDefCache *EngineSpriteDefCache() { return g_engineCache.get(); }

// The new pointer is in place before the old cache is destroyed.
void SetEngineSpriteDefCache(std::unique_ptr<SpriteDefCache> cache) { g_engineCache = std::move(cache); }

}  // namespace engine
