#pragma once
// An open file read piece by piece: a loose file or an archive entry.

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

// Made by a source's OpenStream, freed by its Close (through FileManager::Close).
// A loose file keeps its C file; an archive entry keeps an archive handle of its own with the
// entry open, so any number of entries of one archive can be read at the same time.
struct FileStream {
    FileStream() = default;
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;
    // Closes whatever handle the stream still holds.
    ~FileStream();

    uint32_t position = 0;      // bytes read so far
    uint32_t size = 0;          // total bytes
    int sourceIndex = -1;       // the source's position in the manager's list
    std::FILE *file = nullptr;  // a loose file, or null
    void *archive = nullptr;    // an archive entry: its own open archive (minizip handle), or null
    std::u16string name;
};

}  // namespace engine
