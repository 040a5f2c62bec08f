#pragma once
// Writes zip archives that the game's archive source reads (minizip's zip API over zlib).

#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Creates (or replaces) the archive at path.
    bool Open(const std::string &path);
    // Adds one entry. The name is stored in lower case with '/' between folders, as the data
    // set writes its archive; level 0 stores the bytes, 1 to 9 deflate them.
    bool AddData(std::string_view name, const void *data, size_t size, int level = 9);
    bool Add(std::string_view name, std::string_view bytes, int level = 9) {
        return AddData(name, bytes.data(), bytes.size(), level);
    }
    // Writes the central directory; false when anything since Open failed.
    bool Close();

    // The entry name the writer stores for a data name.
    static std::string EntryName(std::string_view name);

private:
    void *zip_ = nullptr;  // minizip handle
    bool ok_ = false;
};

// Packs every regular file under folder into a new archive at path, named by its path below
// folder. Returns false when a file cannot be read or the archive cannot be written.
bool PackFolder(const std::string &folder, const std::string &path, int level = 9);

}  // namespace tools
