#include "engine/image/imagecache.h"

#include "engine/core/fatal.h"
#include "engine/core/refusal.h"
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

int ImageCache::Find(std::u16string_view name, uint32_t flags) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry &e = entries_[i];
        if (!e.name.empty() && e.flags == flags && WStrEqualNoCase(e.name, name)) return static_cast<int>(i);
    }
    return -1;
}

int ImageCache::IndexOf(const Image *image) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].image.get() == image) return static_cast<int>(i);
    return -1;
}

int ImageCache::RefCount(const Image *image) const {
    const int i = IndexOf(image);
    return i < 0 ? -1 : static_cast<int>(entries_[static_cast<size_t>(i)].refs);
}

Image *ImageCache::Acquire(std::u16string_view name, uint32_t flags, bool required, bool *damaged) {
    if (damaged) *damaged = false;
    const int found = Find(name, flags);
    if (found >= 0) {
        Entry &e = entries_[static_cast<size_t>(found)];
        ++e.refs;
        return e.image.get();
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(files_, name, bytes)) {
        if (required) FatalFileOpen(std::u16string(name));
        return nullptr;
    }
    const char *why = nullptr;
    std::unique_ptr<Image> image = LoadImageFile(bytes, flags, &why);
    if (!image) {
        ReportRefusal(name, why);
        // Callers of a required image use it unchecked: a file that does not decode ends
        // the program like a missing one.
        if (required) FatalFileDamaged(std::u16string(name));
        if (damaged) *damaged = true;
        return nullptr;
    }
    Image *result = image.get();
    entries_.push_back({std::move(image), std::u16string(name), flags, 1});
    return result;
}

void ImageCache::Release(Image *image) {
    if (!image) return;
    const int i = IndexOf(image);
    if (i < 0) {
        delete image;
        return;
    }
    Entry &e = entries_[static_cast<size_t>(i)];
    if (e.refs > 0) --e.refs;
    if (e.refs > 0) return;
    if (keepUnused && !e.name.empty() && e.name[0] != u'@') return;
    entries_.erase(entries_.begin() + i);
}

void ImageCache::AddRef(Image *image) {
    const int i = IndexOf(image);
    if (i >= 0) ++entries_[static_cast<size_t>(i)].refs;
}

void ImageCache::Purge() {
    std::erase_if(entries_, [](const Entry &e) { return e.refs == 0; });
}

ImageCache *EngineImageCache() { return g_engineCache.get(); }

void SetEngineImageCache(std::unique_ptr<ImageCache> cache) { g_engineCache = std::move(cache); }

}  // namespace engine
