#pragma once
// Entries of a zip archive, read through minizip.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/files/filesource.h"

namespace engine {

// An archive of data files. Its directory is indexed when the archive opens, so a lookup
// ignores letter case and takes '\' as '/' whatever the archive's own spelling of the name.
class ZipFileSource : public FileSource {
public:
    ~ZipFileSource() override;

    // Keeps a copy of path and opens the archive there: FILE_OK, or FILE_CANNOT_OPEN (the source
    // then finds nothing). An archive already open is closed first.
    FileResult OpenArchive(std::u16string_view path);
    // Opens the archive of the stored path again.
    FileResult Mount(int mode) override;
    // FILE_NOT_FOUND without the entry (or without an archive); FILE_READ_ERROR when the entry
    // cannot be read in full or fails its check.
    FileResult LoadFile(std::u16string_view name, FileData &out) override;
    // Writes nothing; reports FILE_OK.
    FileResult SaveFile(std::u16string_view name, const void *data, size_t size) override;
    FileResult Unmount() override;
    // The stream holds its own archive handle, so it stays valid whatever else reads the archive.
    FileResult OpenStream(std::u16string_view name, FileStream *&out) override;
    int Read(FileStream *stream, void *buffer, int n) override;
    FileResult Close(FileStream *stream) override;

    bool IsOpen() const { return archive_ != nullptr; }
    const std::u16string &Path() const { return path_; }

private:
    struct Entry {
        uint64_t directoryOffset;  // where minizip finds the entry again
        uint64_t number;
        uint64_t size;             // uncompressed
        uint32_t crc;
        bool checkCrc;             // minizip cannot check it (the size came from the Zip64 field)
    };

    void CloseArchive();
    void IndexDirectory();
    // Says why the entry is not read; FILE_READ_ERROR.
    FileResult RefuseEntry(std::u16string_view name, const char *why) const;
    const Entry *Find(std::u16string_view name) const;
    // Positions archive on entry and opens it for reading.
    static bool OpenEntry(void *archive, const Entry &entry);

    void *archive_ = nullptr;  // minizip handle
    std::u16string path_;
    std::unordered_map<std::string, Entry> entries_;  // by normalised name
};

// "data.zip" in the program folder ("data_local.zip" for mode 1).
class DataZipFileSource final : public ZipFileSource {
public:
    FileResult Mount(int mode) override;
};

}  // namespace engine
