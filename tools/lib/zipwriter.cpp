/*
 * Writes archive entries one after another through a minizip handle, and PackFolder feeds a whole
 * folder tree to it. A failure is remembered in ok_: later AddData calls then refuse, and Close
 * reports it, until Open starts anew.
 */
#include "lib/zipwriter.h"

#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tools {

ZipWriter::~ZipWriter() { Close(); }

bool ZipWriter::Open(const std::string &path) {
    // Finishes an archive still open from before; its result is dropped.
    Close();
    zip_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ok_ = zip_ != nullptr;
    return ok_;
}

std::string ZipWriter::EntryName(std::string_view name) {
    std::string entry;
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        // Drops leading and doubled slashes: "\Models\\Ship.Y3D" becomes "models/ship.y3d".
        if (c == '/' && (entry.empty() || entry.back() == '/')) continue;
        entry += c;
    }
    return entry;
}

bool ZipWriter::AddData(std::string_view name, const void *data, size_t size, int level) {
    if (!zip_ || !ok_) return false;
    zip_fileinfo info = {};
    // A fixed date keeps the archive the same from build to build.
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mday = 1;
    const std::string entry = EntryName(name);
    const int method = level == 0 ? 0 : Z_DEFLATED;
    // The last argument asks for zip64 fields, needed once an entry's size no longer fits 32 bits.
    if (zipOpenNewFileInZip64(zip_, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                              std::clamp(level, 0, 9), size >= 0xFFFFFFFFu) != ZIP_OK) {
        ok_ = false;
        return false;
    }
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size > 0 && ok_) {
        // Minizip takes an unsigned length, so large data goes in pieces of 1 MiB.
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(size, 1u << 20));
        ok_ = zipWriteInFileInZip(zip_, bytes, chunk) == ZIP_OK;
        bytes += chunk;
        size -= chunk;
    }
    // The call stands before ok_ so the entry is closed even after a failed write.
    ok_ = zipCloseFileInZip(zip_) == ZIP_OK && ok_;
    return ok_;
}

bool ZipWriter::Close() {
    // A repeated call, as from the destructor, returns the remembered result.
    if (!zip_) return ok_;
    ok_ = zipClose(zip_, nullptr) == ZIP_OK && ok_;
    zip_ = nullptr;
    return ok_;
}

bool PackFolder(const std::string &folder, const std::string &path, int level) {
    namespace fs = std::filesystem;
    // The list is complete before Open creates the archive, so a new archive inside the folder
    // does not pack itself.
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) return false;
    std::sort(files.begin(), files.end());  // the same archive on every run
    ZipWriter zip;
    // On a later early return the destructor closes the archive, and the partial file stays at
    // path for the caller to remove.
    if (!zip.Open(path)) return false;
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!zip.Add(fs::relative(file, folder).generic_string(), bytes, level)) return false;
    }
    return zip.Close();
}

}  // namespace tools
