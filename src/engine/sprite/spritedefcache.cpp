#include "engine/sprite/spritedefcache.h"

#include "engine/core/fatal.h"
#include "engine/core/refusal.h"
#include "engine/files/filemanager.h"
#include "engine/image/imagecache.h"
#include "engine/core/textutil.h"

namespace engine {

namespace {
std::unique_ptr<SpriteDefCache> g_engineCache;
}  // namespace

SpriteDefCache::SpriteDefCache(FileManager &files, ImageCache &images) : files_(files), images_(images) {}

SpriteDefCache::~SpriteDefCache() = default;

int SpriteDefCache::Find(std::u16string_view name, uint32_t flags) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry &e = entries_[i];
        if (!e.name.empty() && e.flags == flags && WStrEqualNoCase(e.name, name)) return static_cast<int>(i);
    }
    return -1;
}

int SpriteDefCache::IndexOf(const SpriteDef *definition) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].definition.get() == definition) return static_cast<int>(i);
    return -1;
}

int SpriteDefCache::RefCount(const SpriteDef *definition) const {
    const int i = IndexOf(definition);
    return i < 0 ? -1 : static_cast<int>(entries_[static_cast<size_t>(i)].refs);
}

SpriteDef *SpriteDefCache::Get(std::u16string_view name, uint32_t flags, bool required) {
    const int found = Find(name, flags);
    if (found >= 0) {
        Entry &e = entries_[static_cast<size_t>(found)];
        ++e.refs;
        return e.definition.get();
    }
    std::vector<uint8_t> bytes;
    std::u16string streamName;
    if (!ReadWholeFile(files_, name, bytes, &streamName)) {
        if (required) FatalFileOpen(std::u16string(name));
        return nullptr;
    }
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    std::unique_ptr<SpriteDef> definition = LoadSpriteDef(images_, text, streamName);
    if (!definition) {
        ReportRefusal(name, "sprite definition names no image (no \"bmp\" key)");
        // Callers of a required definition use it unchecked: a file that names no image
        // ends the program like a missing one.
        if (required) FatalFileOpen(std::u16string(name));
        return nullptr;
    }
    SpriteDef *result = definition.get();
    entries_.push_back({std::move(definition), std::u16string(name), flags, 1});
    return result;
}

SpriteDef *SpriteDefCache::AddUnnamed(std::unique_ptr<SpriteDef> definition) {
    SpriteDef *result = definition.get();
    if (result) entries_.push_back({std::move(definition), std::u16string(), 0, 1});
    return result;
}

void SpriteDefCache::AddRef(SpriteDef *definition) {
    const int i = IndexOf(definition);
    if (i >= 0) ++entries_[static_cast<size_t>(i)].refs;
}

void SpriteDefCache::Release(SpriteDef *definition) {
    if (!definition) return;
    const int i = IndexOf(definition);
    if (i < 0) {
        delete definition;
        return;
    }
    Entry &e = entries_[static_cast<size_t>(i)];
    if (e.refs > 0) --e.refs;
    if (e.refs > 0) return;
    if (keepUnused && !e.name.empty() && e.name[0] != u'@') return;
    // Erase before the definition dies: its destructor releases its image, which may be
    // another cache's business, never this list's.
    std::unique_ptr<SpriteDef> dying = std::move(e.definition);
    entries_.erase(entries_.begin() + i);
}

void SpriteDefCache::Purge() {
    std::vector<std::unique_ptr<SpriteDef>> dying;
    std::erase_if(entries_, [&dying](Entry &e) {
        if (e.refs != 0) return false;
        dying.push_back(std::move(e.definition));
        return true;
    });
}

SpriteDefCache *EngineSpriteDefCache() { return g_engineCache.get(); }

void SetEngineSpriteDefCache(std::unique_ptr<SpriteDefCache> cache) { g_engineCache = std::move(cache); }

}  // namespace engine
