/*
 * Reads image files through the file manager and shares the decoded images by name and load flags.
 * The cache class forwards to entries_, handing it the decoder and the handler for damaged files;
 * one instance can be installed for the whole program.
 */
#include "engine/image/imagecache.h"

#include "engine/core/fatal.h"
#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"

namespace engine {

namespace {
std::unique_ptr<ImageCache> g_engineCache;
}  // namespace

bool ReadWholeFile(FileManager &files, std::u16string_view name, std::vector<uint8_t> &out,
                   std::u16string *streamName) {
    FileStream *stream = files.Open(name);
    if (!stream) return false;
    out.resize(stream->size);
    size_t got = 0;
    // Read may deliver less than asked, so it is repeated until the buffer is full. A result of 0
    // or less ends the loop; the buffer is then cut to the bytes received and the function still
    // returns true.
    while (got < out.size()) {
        const int n = files.Read(stream, out.data() + got, static_cast<int>(out.size() - got));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    if (streamName) *streamName = stream->name;
    files.Close(stream);
    return true;
}

ImageCache::ImageCache(FileManager &files) : files_(files) {}

ImageCache::~ImageCache() = default;

int ImageCache::Find(std::u16string_view name, uint32_t flags) const { return entries_.Find(name, flags); }

Image *ImageCache::Acquire(std::u16string_view name, uint32_t flags, bool required, bool *damaged) {
    // Callers of a required image use it unchecked: a file that does not decode ends the
    // program like a missing one.
    return entries_.Acquire(
        files_, name, flags, required,
        [flags](const std::vector<uint8_t> &bytes, const std::u16string &, const char **why) {
            return LoadImageFile(bytes, flags, why);
        },
        FatalFileDamaged, damaged);
}

void ImageCache::Release(Image *image) { entries_.Release(image, keepUnused); }

void ImageCache::AddRef(Image *image) { entries_.AddRef(image); }

void ImageCache::Purge() { entries_.Purge(); }

ImageCache *EngineImageCache() { return g_engineCache.get(); }

// Takes ownership and destroys the cache held before, so pointers obtained earlier from
// EngineImageCache() become invalid; passing null leaves none installed.
void SetEngineImageCache(std::unique_ptr<ImageCache> cache) { g_engineCache = std::move(cache); }

}  // namespace engine
