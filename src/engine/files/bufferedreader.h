#pragma once
// Reads a stream in blocks, for readers that take a file a few bytes at a time.

#include <cstdint>
#include <vector>

namespace engine {

class FileManager;
struct FileStream;

class BufferedReader {
public:
    // A buffer of size bytes over stream (not owned), read through the engine's file manager.
    BufferedReader(FileStream *stream, int size);
    // The same, read through manager.
    BufferedReader(FileManager &manager, FileStream *stream, int size);

    // Reads the next block from the stream; returns the bytes read (0 at the end).
    int Fill();
    // Copies up to n bytes to out, filling as needed; returns the bytes copied (fewer at the end).
    int Read(void *out, int n);

private:
    BufferedReader(FileManager *manager, FileStream *stream, int size);

    FileManager *manager_;  // null when there was no engine manager: nothing can be read
    FileStream *stream_;
    std::vector<uint8_t> buffer_;
    int position_;  // next byte to hand out
    int valid_;     // bytes in the buffer; the capacity until the first fill
};

}  // namespace engine
