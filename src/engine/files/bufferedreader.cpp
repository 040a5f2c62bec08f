/*
 * Serves small reads by copying from one block in memory, which is refilled through the manager
 * only when its bytes are used up.
 */
#include "engine/files/bufferedreader.h"

#include <algorithm>
#include <cstring>

#include "engine/files/filemanager.h"

namespace engine {

BufferedReader::BufferedReader(FileStream *stream, int size) : BufferedReader(EngineFileManager(), stream, size) {}

BufferedReader::BufferedReader(FileManager &manager, FileStream *stream, int size)
    : BufferedReader(&manager, stream, size) {}

// A size of 0 or less becomes 1, so Fill has room for at least one byte.
BufferedReader::BufferedReader(FileManager *manager, FileStream *stream, int size)
    : manager_(manager), stream_(stream), buffer_(static_cast<size_t>(size > 0 ? size : 1)) {
    // Starting at the end makes the first request fill the buffer.
    position_ = valid_ = static_cast<int>(buffer_.size());
}

int BufferedReader::Fill() {
    if (!manager_) return valid_ = position_ = 0;
    const int got = manager_->Read(stream_, buffer_.data(), static_cast<int>(buffer_.size()));
    // A negative result is stored as 0, which Read takes as the end.
    valid_ = got > 0 ? got : 0;
    position_ = 0;
    return valid_;
}

int BufferedReader::Read(void *out, int n) {
    auto *dst = static_cast<uint8_t *>(out);
    int copied = 0;
    while (copied < n) {
        if (position_ >= valid_ && Fill() == 0) break;
        // With a 4-byte buffer and n = 10, full blocks give copies of 4, 4 and 2.
        const int k = std::min(n - copied, valid_ - position_);
        std::memcpy(dst + copied, buffer_.data() + position_, static_cast<size_t>(k));
        position_ += k;
        copied += k;
    }
    return copied;
}

}  // namespace engine
