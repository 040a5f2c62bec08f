/*
 * Serves data files straight from the program folder on disk. Loading and streaming both go
 * through OpenRegular, which resolves the name, refuses what is not a regular file of at most
 * MAX_FILE_SIZE and hands back an open C file with its size; saving resolves the name itself, with
 * forWriting set. LoadFile reads and closes within one call, while OpenStream passes the C file to
 * a FileStream that Read advances and Close deletes. The source keeps no state of its own between
 * calls.
 */
#include "engine/files/dirfilesource.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "engine/files/filestream.h"
#include "engine/core/textutil.h"
#include "platform/programfolder.h"

namespace engine {

namespace {

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals part ignoring case, or "" when there is none.
std::string FindNoCase(const std::string &folder, const std::string &part) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return std::string();
    std::string found;
    // When several entries differ only in case, the first one the directory listing yields is
    // taken, and that order is up to the file system.
    while (const dirent *entry = readdir(dir)) {
        if (StrEqualNoCase(entry->d_name, part)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Opens a regular file for reading and reports its size; null for anything else.
std::FILE *OpenRegular(std::u16string_view name, uint64_t &size) {
    const std::string path = DirFileSource::ResolvePath(name);
    if (path.empty()) return nullptr;
    struct stat st;
    // Only a regular file is opened at all: opening a pipe would wait for a writer.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    // The checks are repeated on the open file because the path may have come to name something
    // else since the stat above; the size reported is that of the file really opened.
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > MAX_FILE_SIZE) {
        std::fclose(file);
        return nullptr;
    }
    size = static_cast<uint64_t>(st.st_size);
    return file;
}

}  // namespace

std::string DirFileSource::ResolvePath(std::u16string_view name, bool forWriting) {
    std::vector<std::string> parts;
    if (!SplitDataName(name, parts)) return std::string();
    std::string path = platform::ProgramFolder();
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // The spelling as given is tried first, so a folder is scanned only when that fails: for
        // "data\a.txt" with "Data/A.TXT" on disk, both components are found by scanning. The
        // component is appended directly, so the program folder has to end in a separator.
        if (!Exists(path + parts[i])) {
            const std::string match = FindNoCase(path, parts[i]);
            if (!match.empty()) {
                path += match;
            } else if (forWriting && last) {
                path += parts[i];
            } else {
                return std::string();
            }
        } else {
            path += parts[i];
        }
        if (!last) path += '/';
    }
    return path;
}

FileResult DirFileSource::Mount(int) { return FILE_OK; }

FileResult DirFileSource::LoadFile(std::u16string_view name, FileData &out) {
    out.reset();
    uint64_t size = 0;
    std::FILE *file = OpenRegular(name, size);
    if (!file) return FILE_CANNOT_OPEN;
    FileData data(static_cast<size_t>(size));
    // One item of the whole size: an empty file reads no item and counts as missing.
    const bool ok = std::fread(data.data(), static_cast<size_t>(size), 1, file) == 1;
    std::fclose(file);
    if (!ok) return FILE_CANNOT_OPEN;
    out = std::move(data);
    return FILE_OK;
}

FileResult DirFileSource::SaveFile(std::u16string_view name, const void *data, size_t size) {
    const std::string path = ResolvePath(name, true);
    if (path.empty()) return FILE_CANNOT_OPEN;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return FILE_CANNOT_OPEN;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // Closing flushes what is still buffered, so a full disk may show up only here; the file is
    // closed even after a failed write.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? FILE_OK : FILE_READ_ERROR;
}

FileResult DirFileSource::Unmount() { return FILE_OK; }

FileResult DirFileSource::OpenStream(std::u16string_view name, FileStream *&out) {
    out = nullptr;
    uint64_t size = 0;
    std::FILE *file = OpenRegular(name, size);
    if (!file) return FILE_CANNOT_OPEN;
    out = new FileStream;
    out->size = static_cast<uint32_t>(size);
    out->file = file;
    return FILE_OK;
}

int DirFileSource::Read(FileStream *stream, void *buffer, int n) {
    if (!stream || !stream->file || n <= 0 || stream->position >= stream->size) return 0;
    // Stops at the size taken on opening: with size 10, position 8 and n 4, 2 bytes are wanted.
    const uint32_t wanted = std::min<uint32_t>(static_cast<uint32_t>(n), stream->size - stream->position);
    const size_t got = std::fread(buffer, 1, wanted, stream->file);
    stream->position += static_cast<uint32_t>(got);
    return static_cast<int>(got);
}

FileResult DirFileSource::Close(FileStream *stream) {
    // The stream's destructor closes the C file.
    delete stream;
    return FILE_OK;
}

}  // namespace engine
