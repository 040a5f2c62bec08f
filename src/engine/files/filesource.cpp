/*
 * Provides the buffer for loaded files, the splitting of data names and the default answers of a
 * source, which refuse every operation that a derived source does not override.
 */
#include "engine/files/filesource.h"

#include "engine/files/filestream.h"
#include "engine/core/textutil.h"

namespace engine {

// The contents stay uninitialised because the caller fills them. Size 0 still allocates the two
// end bytes, so loaded() is true.
FileData::FileData(size_t size) : bytes_(std::make_unique_for_overwrite<uint8_t[]>(size + 2)), size_(size) {
    bytes_[size] = 0;
    bytes_[size + 1] = 0;
}

bool SplitDataName(std::u16string_view name, std::vector<std::string> &parts) {
    parts.clear();
    const std::string narrow = WideToNarrow(name);
    if (narrow.empty() || narrow[0] == '/' || narrow[0] == '\\') return false;
    // A zero inside the name would cut the path short once it is passed on as a C string.
    if (narrow.find('\0') != std::string::npos) return false;
    if (narrow.size() >= 2 && narrow[1] == ':') return false;
    size_t start = 0;
    // The last component ends at the name's end, which puts start one past it and stops the loop.
    // "Data\.\a.txt" gives "Data" and "a.txt".
    while (start <= narrow.size()) {
        size_t end = narrow.find_first_of("/\\", start);
        if (end == std::string::npos) end = narrow.size();
        const std::string_view part(narrow.data() + start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

FileResult FileSource::Mount(int) { return FILE_CANNOT_OPEN; }
FileResult FileSource::LoadFile(std::u16string_view, FileData &out) {
    out.reset();
    return FILE_CANNOT_OPEN;
}
FileResult FileSource::SaveFile(std::u16string_view, const void *, size_t) { return FILE_CANNOT_OPEN; }
FileResult FileSource::Unmount() { return FILE_CANNOT_OPEN; }
int FileSource::Read(FileStream *, void *, int) { return 0; }
FileResult FileSource::Close(FileStream *) { return FILE_CANNOT_OPEN; }

}  // namespace engine
