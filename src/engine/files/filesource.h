#pragma once
// The file sources a FileManager asks in turn: loose files, archives. Also the loaded-file
// buffer and the rule that turns a data name into path components.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FileStream;

// Results of the source operations.
enum FileResult : int {
    FILE_OK = 0,
    FILE_NOT_FOUND = 1,    // no such archive entry
    FILE_CANNOT_OPEN = 2,  // loose file missing or unreadable, no archive, or not offered here
    FILE_READ_ERROR = 3,   // an entry (or a write) that cannot be completed
};

// Files larger than this are refused: nothing the game reads comes near it, and a damaged
// archive header must not make us reserve gigabytes.
constexpr uint64_t MAX_FILE_SIZE = 256u << 20;

// A loaded file: size() bytes followed by two zero bytes, so text can be read in place
// as terminated 8-bit or UTF-16 text.
class FileData {
public:
    FileData() = default;
    // Room for size bytes (contents undefined) and the two zero bytes after them.
    explicit FileData(size_t size);

    uint8_t *data() { return bytes_.get(); }
    const uint8_t *data() const { return bytes_.get(); }
    // The contents as terminated 8-bit text ("" when nothing is loaded).
    const char *text() const { return bytes_ ? reinterpret_cast<const char *>(bytes_.get()) : ""; }
    size_t size() const { return size_; }
    bool loaded() const { return bytes_ != nullptr; }
    void reset() { bytes_.reset(); size_ = 0; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// Splits a data name into its path components. Names use '\' or '/' and any letter case;
// empty and "." components are dropped. Returns false for names that would leave the program
// folder: absolute names ('/', '\' or a drive letter first), any ".." component, or nothing left.
// Each UTF-16 unit is narrowed to its low byte.
bool SplitDataName(std::u16string_view name, std::vector<std::string> &parts);

// Base of the file sources. The base answers FILE_CANNOT_OPEN (or 0 bytes) for everything.
class FileSource {
public:
    virtual ~FileSource() = default;
    virtual FileResult Mount(int mode);
    // On FILE_OK, out holds the file; on any other result it holds nothing.
    virtual FileResult LoadFile(std::u16string_view name, FileData &out);
    virtual FileResult SaveFile(std::u16string_view name, const void *data, size_t size);
    virtual FileResult Unmount();
    // On FILE_OK, out is a new stream that only this source's Close may free; else null.
    virtual FileResult OpenStream(std::u16string_view name, FileStream *&out) = 0;
    // Reads up to n bytes at the stream's position; returns the bytes actually read.
    virtual int Read(FileStream *stream, void *buffer, int n);
    // Frees the stream.
    virtual FileResult Close(FileStream *stream);
};

}  // namespace engine
