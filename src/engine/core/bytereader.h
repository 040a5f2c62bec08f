#pragma once
// Little-endian values out of the bytes of a file: the raw loads, for a caller that has
// checked the length itself, and a reader that checks every read against the end.

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// The value at p; the caller guarantees 2 (or 4) readable bytes.
inline uint16_t LoadLE16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadLE32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Reads front to back through bytes it does not own (they must outlive it). Nothing is ever
// read outside them: a read that runs past the end takes the bytes that are left, counts the
// missing ones as 0, moves to the end and marks the reader failed, so a chain of reads can be
// checked once at its end.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data, size_t position = 0)
        : data_(data), pos_(position < data.size() ? position : data.size()) {}

    // Whether n more bytes can be read and no read has failed yet.
    bool Has(size_t n) const { return !failed_ && data_.size() - pos_ >= n; }
    size_t Remaining() const { return data_.size() - pos_; }
    size_t Position() const { return pos_; }
    bool Failed() const { return failed_; }
    // The bytes not read yet.
    std::span<const uint8_t> Rest() const { return data_.subspan(pos_); }

    uint8_t U8() {
        if (pos_ >= data_.size()) {
            failed_ = true;
            return 0;
        }
        return data_[pos_++];
    }
    uint16_t U16() {
        if (data_.size() - pos_ < 2) return static_cast<uint16_t>(Partial(2));
        pos_ += 2;
        return LoadLE16(&data_[pos_ - 2]);
    }
    uint32_t U32() {
        if (data_.size() - pos_ < 4) return Partial(4);
        pos_ += 4;
        return LoadLE32(&data_[pos_ - 4]);
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // The next n bytes in place, or null (and failed, at the end) when fewer are left.
    const uint8_t *Bytes(size_t n) {
        if (data_.size() - pos_ < n) {
            Skip(n);
            return nullptr;
        }
        pos_ += n;
        return data_.data() + (pos_ - n);
    }
    // Moves n bytes on; past the end it stops there and marks the reader failed.
    void Skip(size_t n) {
        if (data_.size() - pos_ < n) {
            pos_ = data_.size();
            failed_ = true;
            return;
        }
        pos_ += n;
    }

private:
    // A value of n bytes of which fewer are left: those that are, then zeros.
    uint32_t Partial(size_t n) {
        uint32_t value = 0;
        for (size_t i = 0; i < n && pos_ < data_.size(); ++i) value |= static_cast<uint32_t>(data_[pos_++]) << (8 * i);
        failed_ = true;
        return value;
    }

    std::span<const uint8_t> data_;
    size_t pos_;
    bool failed_ = false;
};

}  // namespace engine
