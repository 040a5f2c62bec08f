#include "engine/image/gifdecoder.h"

#include <cstring>

#include "engine/core/bytereader.h"

namespace render3d {

namespace {

using engine::ByteReader;

// Data sub-blocks: a size byte and that many bytes, until a size of 0.
void SkipSubBlocks(ByteReader &in) {
    while (const uint8_t size = in.U8()) in.Skip(size);
}

// LZW codes, least significant bit first, across the image's data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteReader &in) : in_(in) {}

    // The next code of `size` bits, or -1 once the data ends (block terminator or end of input).
    int Read(int size) {
        while (bitCount_ < size) {
            if (blockLeft_ == 0) {
                if (ended_) return -1;
                blockLeft_ = in_.U8();
                if (blockLeft_ == 0) {
                    ended_ = true;
                    return -1;
                }
            }
            const uint32_t byte = in_.U8();
            if (in_.Failed()) {
                ended_ = true;
                return -1;
            }
            --blockLeft_;
            bits_ |= byte << bitCount_;
            bitCount_ += 8;
        }
        const int code = static_cast<int>(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        return code;
    }

private:
    ByteReader &in_;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    int blockLeft_ = 0;
    bool ended_ = false;
};

// Places decoded indices row by row, in the four passes of an interlaced image, and wraps to the
// first row after the last.
class RowWriter {
public:
    RowWriter(std::vector<uint8_t> &pixels, int width, int height, bool interlaced)
        : pixels_(pixels), width_(width), height_(height), interlaced_(interlaced) {}

    void Put(uint8_t index) {
        if (pixels_.empty()) return;
        pixels_[static_cast<size_t>(y_) * width_ + x_] = index;
        if (++x_ < width_) return;
        x_ = 0;
        NextRow();
    }

private:
    void NextRow() {
        static constexpr int PASS_START[4] = {0, 4, 2, 1};
        static constexpr int PASS_STEP[4] = {8, 8, 4, 2};
        if (!interlaced_) {
            if (++y_ >= height_) y_ = 0;
            return;
        }
        y_ += PASS_STEP[pass_];
        while (y_ >= height_) {
            if (++pass_ == 4) {
                pass_ = 0;
                y_ = 0;
                return;
            }
            y_ = PASS_START[pass_];
        }
    }

    std::vector<uint8_t> &pixels_;
    const int width_;
    const int height_;
    const bool interlaced_;
    int x_ = 0;
    int y_ = 0;
    int pass_ = 0;
};

constexpr uint8_t EXTENSION_INTRODUCER = 0x21;
constexpr uint8_t IMAGE_SEPARATOR = 0x2C;

}  // namespace

GifDecoder &GifDecoder::Shared() {
    static GifDecoder decoder;
    return decoder;
}

GifDecoder::GifDecoder() : prefix_(MAX_CODES), suffix_(MAX_CODES), stack_(STACK_SIZE) {}

int GifDecoder::Decode(std::span<const uint8_t> file, GifImage *image) {
    if (image) *image = GifImage{};
    colorTable_.fill(0);
    colorCount_ = 0;
    lastColorIndex_ = 0;

    if (file.size() < 6 || (std::memcmp(file.data(), "GIF87a", 6) != 0 && std::memcmp(file.data(), "GIF89a", 6) != 0))
        return GIF_NOT_GIF;
    ByteReader in(file);
    in.Skip(6 + 4);  // signature, logical screen width and height

    const uint8_t screenFlags = in.U8();
    in.Skip(2);  // background colour index, aspect
    if (screenFlags & 0x80) {
        colorCount_ = 1 << ((screenFlags & 7) + 1);
        lastColorIndex_ = colorCount_ - 1;
        for (int i = 0; i < colorCount_; ++i) {
            const uint8_t red = in.U8(), green = in.U8(), blue = in.U8();
            colorTable_[i] = static_cast<uint16_t>((red & 0xF8) << 8 | (green & 0xFC) << 3 | blue >> 3);
        }
    }

    for (;;) {
        const uint8_t introducer = in.U8();
        if (introducer == IMAGE_SEPARATOR) break;
        if (introducer != EXTENSION_INTRODUCER) return GIF_NOT_GIF;
        const uint8_t label = in.U8();
        if (label == 0xF9) {
            in.Skip(5);  // graphic control: its size byte and four bytes of fields
            SkipSubBlocks(in);
        } else if (label == 0xFE || label == 0xFF || label == 0x01) {
            SkipSubBlocks(in);
        } else {
            return GIF_UNKNOWN_EXTENSION;
        }
    }

    in.Skip(4);  // left, top
    const int width = in.U16();
    const int height = in.U16();
    const uint8_t imageFlags = in.U8();
    if (imageFlags & 0x80) in.Skip(3u << ((imageFlags & 7) + 1));  // local colour table

    // Every code takes at least one bit and yields at most MAX_STRING_LENGTH indices, so a larger
    // image could never be filled by the bytes left: the file is damaged, and the buffer is not made.
    const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
    if (pixelCount > static_cast<uint64_t>(in.Rest().size()) * 8 * MAX_STRING_LENGTH) return GIF_DAMAGED_DATA;
    std::vector<uint8_t> pixels(pixelCount);
    const int result = DecodeLzw(in.Rest(), pixels, width, height, (imageFlags & 0x40) != 0);
    if (image) {
        image->width = width;
        image->height = height;
        image->indices = std::move(pixels);
    }
    return result;
}

int GifDecoder::DecodeLzw(std::span<const uint8_t> data, std::vector<uint8_t> &pixels, int width, int height,
                          bool interlaced) {
    RowWriter out(pixels, width, height, interlaced);
    ByteReader in(data);
    const int minCodeSize = in.U8();
    if (minCodeSize >= 12) return GIF_CODE_SIZE_TOO_LARGE;
    CodeReader codes(in);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = 0, limit = 0, nextFree = 0;
    int previous = -1;  // none right after a clear code (or at the start)
    int firstOfPrevious = 0;
    const auto reset = [&] {
        codeSize = minCodeSize + 1;
        limit = 1 << codeSize;
        nextFree = clearCode + 2;
        previous = -1;
    };
    reset();

    for (;;) {
        const int code = codes.Read(codeSize);
        if (code < 0 || code == endCode) return GIF_DONE;
        if (code == clearCode) {
            reset();
            continue;
        }
        if (previous < 0) {
            // The first code after a clear stands for itself; it adds no entry.
            if (code > endCode) return GIF_DAMAGED_DATA;
            out.Put(static_cast<uint8_t>(code));
            previous = firstOfPrevious = code;
            continue;
        }
        if (code > nextFree) return GIF_DAMAGED_DATA;

        // Expand the string onto the stack, last character first. A code not yet in the table
        // (code == nextFree) is the previous string plus that string's first character.
        int depth = 0;
        int walk = code;
        if (code == nextFree) {
            stack_[depth++] = firstOfPrevious;
            walk = previous;
        }
        while (walk >= clearCode) {
            if (depth == MAX_STRING_LENGTH) return GIF_STRING_TOO_LONG;
            stack_[depth++] = suffix_[walk];
            walk = prefix_[walk];
        }
        if (depth == MAX_STRING_LENGTH) return GIF_STRING_TOO_LONG;
        stack_[depth++] = walk;
        const int first = walk;
        while (depth > 0) out.Put(static_cast<uint8_t>(stack_[--depth]));

        // The table stops growing when full: later codes use the entries as they are.
        if (nextFree < MAX_CODES) {
            prefix_[nextFree] = previous;
            suffix_[nextFree] = first;
            if (++nextFree >= limit && codeSize < 12) {
                ++codeSize;
                limit <<= 1;
            }
        }
        previous = code;
        firstOfPrevious = first;
    }
}

int DecodeGif(std::span<const uint8_t> file, GifImage *image) { return GifDecoder::Shared().Decode(file, image); }

}  // namespace render3d
