#pragma once
// Loose files in the program folder.

#include "engine/files/filesource.h"

namespace engine {

// Reads and writes files under the program folder. A data name finds its file whatever the
// letter case of the file and its folders on disk ('\' separates folders like '/'); a name
// that is not a regular file (a folder, a device) counts as missing.
class DirFileSource final : public FileSource {
public:
    // Nothing to mount: the folder is read as it is at each call.
    FileResult Mount(int mode) override;
    // An empty file gives FILE_CANNOT_OPEN, so the next source is asked.
    FileResult LoadFile(std::u16string_view name, FileData &out) override;
    // Creates or replaces the file; FILE_READ_ERROR when the write does not complete.
    FileResult SaveFile(std::u16string_view name, const void *data, size_t size) override;
    FileResult Unmount() override;
    FileResult OpenStream(std::u16string_view name, FileStream *&out) override;
    int Read(FileStream *stream, void *buffer, int n) override;
    FileResult Close(FileStream *stream) override;

    // The path on disk that a data name stands for, or "" when there is none. With forWriting,
    // a missing last component keeps the name as written (its folders must exist).
    static std::string ResolvePath(std::u16string_view name, bool forWriting = false);
};

}  // namespace engine
