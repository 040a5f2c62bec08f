/*
 * Builds a GIF file in memory. WriteGif checks the picture and the options, then appends the
 * blocks in the order the format wants: header, screen descriptor, global colours, extensions,
 * image descriptor, local colours, image data and trailer. EncodeGifLzw makes the image data: it
 * turns runs of indices into codes, CodePacker packs them into bytes, and PutSubBlocks cuts those
 * up. Encoder and packer stay in step through the next free code, which goes along with each code
 * written and decides when codes get wider.
 */
#include "lib/gifwriter.h"

#include <algorithm>
#include <unordered_map>

namespace tools {

namespace {

// GIF codes are at most 12 bits wide, which gives 2^12 codes.
constexpr int MAX_CODES = 4096;

// Low byte first, as GIF stores its words: 300 becomes 0x2C, 0x01.
void PutWord(std::vector<uint8_t> &out, int value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Bytes cut into data sub-blocks of at most blockSize bytes, then the terminator.
void PutSubBlocks(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes, int blockSize) {
    // The length goes in one byte, so blockSize must be 1 to 255. 600 bytes at 255 give blocks of
    // 255, 255 and 90; no bytes give the terminator alone.
    for (size_t at = 0; at < bytes.size(); at += blockSize) {
        const size_t n = std::min(bytes.size() - at, static_cast<size_t>(blockSize));
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), bytes.begin() + at, bytes.begin() + at + n);
    }
    out.push_back(0);
}

// Entries past the palette are written black, because the format knows only table sizes that are
// powers of two: 5 colours with bits 3 take 8 entries, 24 bytes.
void PutColorTable(std::vector<uint8_t> &out, const std::vector<uint32_t> &palette, int bits) {
    for (int i = 0; i < 1 << bits; ++i) {
        const uint32_t rgb = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        out.push_back(static_cast<uint8_t>(rgb >> 16));
        out.push_back(static_cast<uint8_t>(rgb >> 8));
        out.push_back(static_cast<uint8_t>(rgb));
    }
}

// Codes packed least significant bit first. The width grows once the entries handed out reach
// 2^width, the moment the decoder, one entry behind, makes the same step.
class CodePacker {
public:
    explicit CodePacker(int width) : width_(width) {}

    void Put(int code, int nextCode) {
        // Fewer than 8 bits are left over from the last call, so with a code of up to 12 bits the
        // total stays far below 32.
        bits_ |= static_cast<uint32_t>(code) << bitCount_;
        bitCount_ += width_;
        while (bitCount_ >= 8) {
            bytes_.push_back(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
        // The code just written kept the old width; the growth applies from the next one. With
        // 3-bit codes, nextCode 8 moves on to 4 bits.
        if (nextCode >= 1 << width_ && width_ < 12) ++width_;
        ++count_;
    }
    void SetWidth(int width) { width_ = width; }
    // Pads the last byte with zero bits and gives the bytes away, so nothing may be put
    // afterwards.
    std::vector<uint8_t> Finish() {
        if (bitCount_ > 0) bytes_.push_back(static_cast<uint8_t>(bits_));
        bitCount_ = 0;
        return std::move(bytes_);
    }
    int Count() const { return count_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    int width_;
    int count_ = 0;
};

// The rows in the order an interlaced file stores them.
std::vector<uint8_t> InterlacedRows(const GifPicture &picture) {
    std::vector<uint8_t> out;
    out.reserve(picture.indices.size());
    // A picture of 10 rows is stored as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static constexpr int START[4] = {0, 4, 2, 1}, STEP[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = START[pass]; y < picture.height; y += STEP[pass]) {
            const auto row = picture.indices.begin() + static_cast<size_t>(y) * picture.width;
            out.insert(out.end(), row, row + picture.width);
        }
    return out;
}

}  // namespace

// Extends the current string while the table knows it, else writes its code and starts again at
// the new index. Indices 1, 1, 1, 1 with minCodeSize 2 give the codes 4 (clear), 1, 6, 1, 5 (end),
// where 6 stands for the pair 1, 1.
std::vector<uint8_t> EncodeGifLzw(const std::vector<uint8_t> &indices, int minCodeSize, bool clearWhenFull,
                                  int subBlockSize, GifLzwStats *stats) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    std::unordered_map<uint32_t, int> table;  // (prefix code << 8 | character) -> code
    int nextCode = endCode + 1;
    CodePacker packer(minCodeSize + 1);
    int tableFulls = 0;
    const auto reset = [&] {
        table.clear();
        nextCode = endCode + 1;
        packer.SetWidth(minCodeSize + 1);
    };

    packer.Put(clearCode, nextCode);
    if (!indices.empty()) {
        int current = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const uint32_t key = static_cast<uint32_t>(current) << 8 | indices[i];
            if (const auto found = table.find(key); found != table.end()) {
                current = found->second;
                continue;
            }
            // Written before the new entry is added, so the packer sees the count that the width
            // rule expects.
            packer.Put(current, nextCode);
            if (nextCode < MAX_CODES) {
                table.emplace(key, nextCode++);
                if (nextCode == MAX_CODES) ++tableFulls;
            } else if (clearWhenFull) {
                // The clear code still goes out at the full 12 bits; only then may reset bring
                // back the short width. Without clearing, the table stays as it is and strings are
                // still matched against it.
                packer.Put(clearCode, nextCode);
                reset();
            }
            current = indices[i];
        }
        packer.Put(current, nextCode);
    }
    packer.Put(endCode, nextCode);
    if (stats) {
        stats->codes = packer.Count();
        stats->tableFulls = tableFulls;
    }

    std::vector<uint8_t> out{static_cast<uint8_t>(minCodeSize)};
    PutSubBlocks(out, packer.Finish(), subBlockSize);
    return out;
}

std::vector<uint8_t> WriteGif(const GifPicture &picture, const GifWriteOptions &options, GifLzwStats *stats) {
    const size_t pixelCount = static_cast<size_t>(std::max(picture.width, 0)) * std::max(picture.height, 0);
    if (picture.width < 1 || picture.width > 65535 || picture.height < 1 || picture.height > 65535 ||
        picture.palette.empty() || picture.palette.size() > 256 || picture.indices.size() != pixelCount ||
        options.subBlockSize < 1 || options.subBlockSize > 255)
        return {};
    // An index beyond the palette could also collide with the clear and end codes, which start at
    // 2^minCodeSize.
    if (std::any_of(picture.indices.begin(), picture.indices.end(),
                    [&](uint8_t i) { return i >= picture.palette.size(); }))
        return {};
    int bits = 1;
    while ((1u << bits) < picture.palette.size()) ++bits;
    // LZW in GIF starts at 2 bits even for two colours, while the colour table then keeps its 1
    // bit.
    const int minCodeSize = options.minCodeSize ? options.minCodeSize : std::max(bits, 2);
    if (minCodeSize < 2 || minCodeSize > 8 || minCodeSize < bits) return {};

    std::vector<uint8_t> out;
    const char *signature = options.version89a ? "GIF89a" : "GIF87a";
    out.insert(out.end(), signature, signature + 6);
    PutWord(out, picture.width);
    PutWord(out, picture.height);
    const uint8_t depth = static_cast<uint8_t>((bits - 1) << 4);
    // The low three bits hold the table size as bits - 1, and 0x80 says that a global table
    // follows. 16 colours give 0x80 | 0x30 | 3 = 0xB3.
    out.push_back(options.localColorTable ? depth : static_cast<uint8_t>(0x80 | depth | (bits - 1)));
    out.push_back(0);  // background colour index
    out.push_back(0);  // aspect
    if (!options.localColorTable) PutColorTable(out, picture.palette, bits);

    if (options.loopBlock) {
        static const uint8_t LOOP[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                                        3,    1,    0,  0,   0};
        out.insert(out.end(), std::begin(LOOP), std::end(LOOP));
    }
    if (!options.comment.empty()) {
        out.push_back(0x21);
        out.push_back(0xFE);
        PutSubBlocks(out, std::vector<uint8_t>(options.comment.begin(), options.comment.end()), 255);
    }
    if (options.graphicControl) {
        // The block's 4 data bytes are no flags, a delay of 10 hundredths of a second and
        // transparent index 0, unused without its flag.
        static const uint8_t CONTROL[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0};
        out.insert(out.end(), std::begin(CONTROL), std::end(CONTROL));
    }

    out.push_back(0x2C);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, picture.width);
    PutWord(out, picture.height);
    uint8_t imageFlags = options.interlaced ? 0x40 : 0;
    if (options.localColorTable) imageFlags |= static_cast<uint8_t>(0x80 | (bits - 1));
    out.push_back(imageFlags);
    if (options.localColorTable) PutColorTable(out, picture.palette, bits);

    // Rows are reordered before compression, since the codes run on across row ends.
    const std::vector<uint8_t> data =
        EncodeGifLzw(options.interlaced ? InterlacedRows(picture) : picture.indices, minCodeSize,
                     options.clearWhenFull, options.subBlockSize, stats);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0x3B);
    return out;
}

}  // namespace tools
