/*
 * Answers file requests by asking an ordered list of sources until one succeeds, loose files
 * before the archive. LoadFile hands over whole contents; Open marks the stream with the index of
 * the source that made it, and Read and Close use that index to return to the same source. Besides
 * managers built directly, one is created on first use and follows changes of the program folder,
 * and another is installed from outside into a slot.
 */
#include "engine/files/filemanager.h"

#include "engine/files/dirfilesource.h"
#include "engine/files/zipfilesource.h"
#include "platform/programfolder.h"

namespace engine {

namespace {

std::unique_ptr<FileManager> &EngineManagerSlot() {
    static std::unique_ptr<FileManager> manager;
    return manager;
}

}  // namespace

FileManager::FileManager() {
    sources_.push_back(std::make_unique<DirFileSource>());
    sources_.back()->Mount(0);
    sources_.push_back(std::make_unique<DataZipFileSource>());
    sources_.back()->Mount(0);
}

FileManager::~FileManager() {
    for (auto &source : sources_) source->Unmount();
}

void FileManager::Remount() {
    for (auto &source : sources_) source->Unmount();
    for (auto &source : sources_) source->Mount(0);
}

FileResult FileManager::LoadFile(std::u16string_view name, FileData &out) {
    FileBusyHook(1);
    for (auto &source : sources_) {
        if (source->LoadFile(name, out) == FILE_OK) return FILE_OK;
    }
    out.reset();
    return FILE_NOT_FOUND;
}

FileStream *FileManager::Open(std::u16string_view name) {
    for (size_t i = 0; i < sources_.size(); ++i) {
        FileStream *stream = nullptr;
        if (sources_[i]->OpenStream(name, stream) == FILE_OK && stream) {
            stream->sourceIndex = static_cast<int>(i);
            stream->name = std::u16string(name);
            return stream;
        }
    }
    return nullptr;
}

int FileManager::Read(FileStream *stream, void *buffer, int n) {
    if (!stream || stream->sourceIndex < 0 || stream->sourceIndex >= SourceCount()) return 0;
    return sources_[static_cast<size_t>(stream->sourceIndex)]->Read(stream, buffer, n);
}

void FileManager::Close(FileStream *stream) {
    if (!stream) return;
    // A stream without a valid index, such as the initial -1, has no source to return to; deleting
    // it still closes its handles.
    if (stream->sourceIndex < 0 || stream->sourceIndex >= SourceCount()) {
        delete stream;
        return;
    }
    sources_[static_cast<size_t>(stream->sourceIndex)]->Close(stream);
}

void FileBusyHook(int) {}

FileManager &StaticFileManager() {
    static FileManager manager;
    // Set just after the manager first mounts, so the first call does not remount. If the count
    // was 3 then and is 4 now, one Remount follows and later calls find 4 again.
    static int mountedAt = platform::ProgramFolderChanges();
    // A tool or test that points the program folder elsewhere reads that folder's archive.
    if (mountedAt != platform::ProgramFolderChanges()) {
        mountedAt = platform::ProgramFolderChanges();
        manager.Remount();
    }
    return manager;
}

FileManager *EngineFileManager() { return EngineManagerSlot().get(); }

// Pointers obtained earlier from EngineFileManager dangle after this, and streams of the old
// manager must be closed first.
void SetEngineFileManager(std::unique_ptr<FileManager> manager) { EngineManagerSlot() = std::move(manager); }

}  // namespace engine
