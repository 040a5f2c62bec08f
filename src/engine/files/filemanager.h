#pragma once
// Loads data files by name from the first source that has them: loose files in the program
// folder, then "data.zip".

#include <memory>
#include <string_view>
#include <vector>

#include "engine/files/filesource.h"
#include "engine/files/filestream.h"

namespace engine {

class FileManager {
public:
    // Mounts a DirFileSource, then a DataZipFileSource ("data.zip"); lookups go in that order.
    FileManager();
    // Unmounts every source in order, then deletes them. Streams must be closed before.
    ~FileManager();
    FileManager(const FileManager &) = delete;
    FileManager &operator=(const FileManager &) = delete;

    // Unmounts every source and mounts it again, so that the archive read from then on is
    // the one of the program folder as it is now. Streams must be closed before.
    void Remount();

    // FILE_OK with the file in out (size bytes and two zero bytes), or FILE_NOT_FOUND when no
    // source has it; why a source failed is not passed on.
    FileResult LoadFile(std::u16string_view name, FileData &out);
    // A stream from the first source that opens the name, or null; free it with Close.
    FileStream *Open(std::u16string_view name);
    // Reads up to n bytes through the stream's source; returns the bytes read (0 at the end).
    int Read(FileStream *stream, void *buffer, int n);
    // Frees the stream (null is ignored).
    void Close(FileStream *stream);

    int SourceCount() const { return static_cast<int>(sources_.size()); }
    FileSource *Source(int index) const { return sources_[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<FileSource>> sources_;
};

// Told when file work starts (1) and after each timer pass (0); nothing needs it here.
void FileBusyHook(int busy);

// The manager of the model, material and script readers: made on first use, lives until exit.
// After SetProgramFolder it remounts on its next use, so it reads the archive of the folder
// set last; an archive replaced in the same folder is read after an explicit Remount.
FileManager &StaticFileManager();

// The engine's manager, made by the engine start-up and removed by its shut-down; null
// outside that time.
FileManager *EngineFileManager();
// Installs the engine's manager (null removes it); the previous one is destroyed.
void SetEngineFileManager(std::unique_ptr<FileManager> manager);

}  // namespace engine
