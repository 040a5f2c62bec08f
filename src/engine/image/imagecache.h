#pragma once
// The shared images: each (name, load flags) pair is loaded once through the file manager
// and counted by its users. Users never delete an image: each Acquire or AddRef is given
// back with one Release.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/namedcache.h"

namespace engine {

class FileManager;

class ImageCache {
public:
    // Loads through files (not owned, must outlive the cache).
    explicit ImageCache(FileManager &files);
    // Frees every image still held.
    ~ImageCache();
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // The image of name (any letter case) loaded with flags, one more user counted. A name
    // that no source has (FatalFileOpen), or a file that does not decode (FatalFileDamaged),
    // is a fatal report when required is set and null otherwise; `damaged`, when given, tells
    // the two apart. The key is the flags as passed (0 and 0x800 load twice).
    Image *Acquire(std::u16string_view name, uint32_t flags, bool required, bool *damaged = nullptr);
    // One user fewer; the image is freed when none is left (unless keepUnused holds it
    // for Purge). An image the cache does not hold is deleted at once: the caller hands it over.
    void Release(Image *image);
    // One more user of an image the cache holds; nothing for any other image.
    void AddRef(Image *image);
    // The entry of (name ignoring case, flags), or -1.
    int Find(std::u16string_view name, uint32_t flags) const;
    // Frees every image that has no user.
    void Purge();

    int Count() const { return entries_.Count(); }
    // Users of an image the cache holds, or -1.
    int RefCount(const Image *image) const { return entries_.RefCount(image); }

    // Keep named images (except names starting with '@') after their last user, until Purge.
    bool keepUnused = false;

private:
    FileManager &files_;
    NamedCache<Image> entries_;
};

// The engine's cache, made by the engine start-up and removed by its shut-down; null
// outside that time.
ImageCache *EngineImageCache();
// Installs the engine's cache (null removes it); the previous one is destroyed.
void SetEngineImageCache(std::unique_ptr<ImageCache> cache);

}  // namespace engine
