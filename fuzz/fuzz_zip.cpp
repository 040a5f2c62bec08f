// Feeds arbitrary bytes to the archive source as "data.zip": indexing, whole loads and
// streams of every entry must end cleanly whatever the archive holds.

#include <minizip/unzip.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/filestream.h"
#include "engine/core/textutil.h"
#include "engine/files/zipfilesource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string path = "/tmp/fuzz_zip_" + std::to_string(getpid()) + ".zip";
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    // The names the archive claims to hold, read with minizip itself.
    std::vector<std::string> names;
    if (unzFile zip = unzOpen64(path.c_str())) {
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK && names.size() < 16; rc = unzGoToNextFile(zip)) {
            char name[257] = {};  // minizip leaves a name that fills the buffer unterminated
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
            names.emplace_back(name);
        }
        unzClose(zip);
    }
    engine::ZipFileSource source;
    if (source.OpenArchive(engine::NarrowToWide(path)) != engine::FILE_OK) return 0;
    names.push_back("missing.txt");
    for (const std::string &name : names) {
        const std::u16string wide = engine::NarrowToWide(name);
        engine::FileData loaded;
        if (source.LoadFile(wide, loaded) == engine::FILE_OK && (loaded.data()[loaded.size()] != 0 ||
                                                                  loaded.data()[loaded.size() + 1] != 0))
            __builtin_trap();
        engine::FileStream *stream = nullptr;
        if (source.OpenStream(wide, stream) == engine::FILE_OK) {
            uint8_t buffer[4096];
            while (source.Read(stream, buffer, sizeof(buffer)) > 0) {
            }
            if (stream->position > stream->size) __builtin_trap();
            source.Close(stream);
        }
    }
    return 0;
}
