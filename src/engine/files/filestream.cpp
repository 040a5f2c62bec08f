/*
 * Closes the handles a stream owns, the archive's entry before the archive.
 */
#include "engine/files/filestream.h"

#include <minizip/unzip.h>

namespace engine {

FileStream::~FileStream() {
    if (file) std::fclose(file);
    if (archive) {
        unzCloseCurrentFile(archive);
        unzClose(archive);
    }
}

}  // namespace engine
