#pragma once
// The shape the image cache and the sprite-definition cache share: objects made from named
// files, one per (name ignoring case, flags) pair, counted by their users. The caches keep
// their own contracts on top of it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fatal.h"
#include "engine/core/refusal.h"
#include "engine/core/textutil.h"

namespace engine {

class FileManager;

// Reads a whole file through files: true with its bytes (and, when asked, the name the file
// was found under), false when no source can open it.
bool ReadWholeFile(FileManager &files, std::u16string_view name, std::vector<uint8_t> &out,
                   std::u16string *streamName = nullptr);

template <typename T>
class NamedCache {
public:
    // The entry of (name ignoring case, flags) among the named ones, or -1.
    int Find(std::u16string_view name, uint32_t flags) const {
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry &e = entries_[i];
            if (!e.name.empty() && e.flags == flags && WStrEqualNoCase(e.name, name)) return static_cast<int>(i);
        }
        return -1;
    }

    // The object of (name, flags) with one more user; else the file is read and made into one
    // by make(bytes, the name the file was found under, &why), which gives null and a reason to
    // refuse it. A missing file is a fatal report (FatalFileOpen) when required, a refused one
    // the report refusedFatal names (its callers use the object unchecked); otherwise null, with
    // *refused (when given) telling the two apart. A refusal is told in the debug output.
    template <typename Make>
    T *Acquire(FileManager &files, std::u16string_view name, uint32_t flags, bool required, Make make,
               void (*refusedFatal)(const std::u16string &), bool *refused = nullptr) {
        if (refused) *refused = false;
        const int found = Find(name, flags);
        if (found >= 0) {
            Entry &e = entries_[static_cast<size_t>(found)];
            ++e.refs;
            return e.object.get();
        }
        std::vector<uint8_t> bytes;
        std::u16string streamName;
        if (!ReadWholeFile(files, name, bytes, &streamName)) {
            if (required) FatalFileOpen(std::u16string(name));
            return nullptr;
        }
        const char *why = nullptr;
        std::unique_ptr<T> object = make(bytes, streamName, &why);
        if (!object) {
            ReportRefusal(name, why);
            if (required) refusedFatal(std::u16string(name));
            if (refused) *refused = true;
            return nullptr;
        }
        T *result = object.get();
        entries_.push_back({std::move(object), std::u16string(name), flags, 1});
        return result;
    }

    // Keeps an object made in code, unnamed, with one user.
    T *AddUnnamed(std::unique_ptr<T> object) {
        T *result = object.get();
        if (result) entries_.push_back({std::move(object), std::u16string(), 0, 1});
        return result;
    }

    void AddRef(T *object) {
        const int i = IndexOf(object);
        if (i >= 0) ++entries_[static_cast<size_t>(i)].refs;
    }

    // One user fewer; the object is freed when none is left, unless keepUnused holds a named
    // one (except names starting with '@') for Purge. One the cache does not hold is deleted.
    void Release(T *object, bool keepUnused) {
        if (!object) return;
        const int i = IndexOf(object);
        if (i < 0) {
            delete object;
            return;
        }
        Entry &e = entries_[static_cast<size_t>(i)];
        if (e.refs > 0) --e.refs;
        if (e.refs > 0) return;
        if (keepUnused && !e.name.empty() && e.name[0] != u'@') return;
        // Out of the list before it dies: its destructor may release what another cache holds.
        std::unique_ptr<T> dying = std::move(e.object);
        entries_.erase(entries_.begin() + i);
    }

    // Frees every object without a user.
    void Purge() {
        std::vector<std::unique_ptr<T>> dying;
        std::erase_if(entries_, [&dying](Entry &e) {
            if (e.refs != 0) return false;
            dying.push_back(std::move(e.object));
            return true;
        });
    }

    int Count() const { return static_cast<int>(entries_.size()); }
    // Users of an object the cache holds, or -1.
    int RefCount(const T *object) const {
        const int i = IndexOf(object);
        return i < 0 ? -1 : static_cast<int>(entries_[static_cast<size_t>(i)].refs);
    }

private:
    struct Entry {
        std::unique_ptr<T> object;
        std::u16string name;  // empty: unnamed
        uint32_t flags;
        uint32_t refs;
    };
    int IndexOf(const T *object) const {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].object.get() == object) return static_cast<int>(i);
        return -1;
    }

    std::vector<Entry> entries_;
};

}  // namespace engine
