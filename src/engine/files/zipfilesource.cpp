#include "engine/files/zipfilesource.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/refusal.h"
#include "engine/files/filestream.h"
#include "engine/core/textutil.h"

namespace engine {

namespace {

// The key of a data name in the index: its components in lower case joined by '/'.
bool NormalisedName(std::u16string_view name, std::string &key) {
    std::vector<std::string> parts;
    if (!SplitDataName(name, parts)) return false;
    key.clear();
    for (const std::string &part : parts) {
        if (!key.empty()) key += '/';
        for (char c : part) key += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    return true;
}

unzFile OpenZip(const std::u16string &path) { return unzOpen64(WideToNarrow(path).c_str()); }

// The uncompressed size of a central directory record. A record that keeps its size in the
// Zip64 extra field (id 1, the size first) writes 0xFFFFFFFF in the 32-bit field, and the
// minizip we build against leaves it at that: the size is taken from the extra field here.
// minizip then never reaches the end of the entry it expects, so it skips the CRC check.
uint64_t UncompressedSize(const unz_file_info64 &info, const std::string &extra) {
    if (info.uncompressed_size != 0xFFFFFFFFu) return info.uncompressed_size;
    const auto byte = [&](size_t at) { return static_cast<uint64_t>(static_cast<uint8_t>(extra[at])); };
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint64_t id = byte(at) | byte(at + 1) << 8;
        const size_t length = static_cast<size_t>(byte(at + 2) | byte(at + 3) << 8);
        at += 4;
        if (length > extra.size() - at) break;
        if (id == 1 && length >= 8) {
            uint64_t size = 0;
            for (size_t i = 8; i-- > 0;) size = size << 8 | byte(at + i);
            return size;
        }
        at += length;
    }
    return info.uncompressed_size;
}

}  // namespace

ZipFileSource::~ZipFileSource() { CloseArchive(); }

void ZipFileSource::CloseArchive() {
    if (archive_) unzClose(archive_);
    archive_ = nullptr;
    entries_.clear();
}

FileResult ZipFileSource::OpenArchive(std::u16string_view path) {
    CloseArchive();
    path_ = std::u16string(path);
    archive_ = OpenZip(path_);
    if (!archive_) {
        // A missing archive is the usual case of loose files; one that is there says why.
        std::error_code error;
        if (std::filesystem::exists(WideToNarrow(path_), error))
            ReportRefusal(path_, "not a zip archive, or its end of central directory is damaged");
        return FILE_CANNOT_OPEN;
    }
    IndexDirectory();
    return FILE_OK;
}

void ZipFileSource::IndexDirectory() {
    std::string name, extra;
    for (int rc = unzGoToFirstFile(archive_); rc == UNZ_OK; rc = unzGoToNextFile(archive_)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ReportRefusal(path_, "central directory damaged: the entries after it are not listed");
            break;
        }
        name.assign(info.size_filename, '\0');
        extra.assign(info.size_file_extra, '\0');
        if (unzGetCurrentFileInfo64(archive_, &info, name.data(), info.size_filename, extra.data(),
                                    info.size_file_extra, nullptr, 0) != UNZ_OK)
            break;
        if (name.empty() || name.back() == '/' || name.back() == '\\') continue;  // a folder
        unz64_file_pos pos;
        if (unzGetFilePos64(archive_, &pos) != UNZ_OK) break;
        std::string key;
        if (!NormalisedName(NarrowToWide(name), key)) continue;
        const uint64_t size = UncompressedSize(info, extra);
        // The first entry of a name wins, as a directory search from the start would find it.
        entries_.try_emplace(key, Entry{pos.pos_in_zip_directory, pos.num_of_file, size,
                                        static_cast<uint32_t>(info.crc), size != info.uncompressed_size});
    }
}

const ZipFileSource::Entry *ZipFileSource::Find(std::u16string_view name) const {
    std::string key;
    if (!archive_ || !NormalisedName(name, key)) return nullptr;
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

bool ZipFileSource::OpenEntry(void *archive, const Entry &entry) {
    unz64_file_pos pos;
    pos.pos_in_zip_directory = entry.directoryOffset;
    pos.num_of_file = entry.number;
    return unzGoToFilePos64(archive, &pos) == UNZ_OK && unzOpenCurrentFile(archive) == UNZ_OK;
}

FileResult ZipFileSource::Mount(int) { return OpenArchive(std::u16string(path_)); }

FileResult ZipFileSource::LoadFile(std::u16string_view name, FileData &out) {
    out.reset();
    const Entry *entry = Find(name);
    // An empty entry counts as missing, as an empty loose file does, so both sources agree.
    if (!entry || entry->size == 0) return FILE_NOT_FOUND;
    if (entry->size > MAX_FILE_SIZE) return RefuseEntry(name, "larger than 256 MiB");
    if (!OpenEntry(archive_, *entry)) return RefuseEntry(name, "its local header does not open");
    FileData data(static_cast<size_t>(entry->size));
    size_t got = 0;
    while (got < data.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(data.size() - got, 1u << 20));
        const int n = unzReadCurrentFile(archive_, data.data() + got, chunk);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // Closing checks the entry's CRC once it was read to its end.
    const bool closed = unzCloseCurrentFile(archive_) == UNZ_OK;
    if (got != data.size()) return RefuseEntry(name, "shorter than its directory record says, or damaged data");
    if (!closed || (entry->checkCrc && crc32_z(0, data.data(), data.size()) != entry->crc))
        return RefuseEntry(name, "CRC does not match");
    out = std::move(data);
    return FILE_OK;
}

FileResult ZipFileSource::RefuseEntry(std::u16string_view name, const char *why) const {
    const std::string reason = "entry " + WideToNarrow(name) + ": " + why;
    ReportRefusal(path_, reason.c_str());
    return FILE_READ_ERROR;
}

FileResult ZipFileSource::SaveFile(std::u16string_view, const void *, size_t) { return FILE_OK; }

FileResult ZipFileSource::Unmount() {
    CloseArchive();
    return FILE_OK;
}

FileResult ZipFileSource::OpenStream(std::u16string_view name, FileStream *&out) {
    out = nullptr;
    const Entry *entry = Find(name);
    if (!entry) return FILE_CANNOT_OPEN;
    if (entry->size > MAX_FILE_SIZE) return FILE_READ_ERROR;
    unzFile archive = OpenZip(path_);
    if (!archive) return FILE_READ_ERROR;
    if (!OpenEntry(archive, *entry)) {
        unzClose(archive);
        return FILE_READ_ERROR;
    }
    out = new FileStream;
    out->size = static_cast<uint32_t>(entry->size);
    out->archive = archive;
    return FILE_OK;
}

int ZipFileSource::Read(FileStream *stream, void *buffer, int n) {
    if (!stream || !stream->archive || n <= 0 || stream->position >= stream->size) return 0;
    const uint32_t wanted = std::min<uint32_t>(static_cast<uint32_t>(n), stream->size - stream->position);
    const int got = unzReadCurrentFile(stream->archive, buffer, wanted);
    if (got <= 0) return 0;
    stream->position += static_cast<uint32_t>(got);
    return got;
}

FileResult ZipFileSource::Close(FileStream *stream) {
    delete stream;
    return FILE_OK;
}

FileResult DataZipFileSource::Mount(int mode) {
    return OpenArchive(MakeProgramPath(mode == 1 ? u"data_local.zip" : u"data.zip"));
}

}  // namespace engine
