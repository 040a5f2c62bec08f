#pragma once
// Decoder of GIF files (GIF87a and GIF89a, LZW-compressed): the first image of a file held in
// memory becomes 8-bit palette indices, the file's global colour table an RGB565 table.
// The work tables are made once and kept for the run; one decode at a time, main thread only.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace render3d {


// Result codes of a decode.
enum GifResult : int {
    GIF_DONE = 0,              // the end code was read, or the input ran out
    GIF_UNKNOWN_EXTENSION = 1,  // an extension block with a label other than 0x01, 0xF9, 0xFE, 0xFF
    GIF_STRING_TOO_LONG = 2,     // a string longer than the output stack holds
    GIF_CODE_SIZE_TOO_LARGE = 3,  // an LZW minimum code size of 12 or more
    GIF_NOT_GIF = 4,            // no "GIF87a"/"GIF89a" signature, or a block starting with neither 0x21 nor 0x2C
    GIF_DAMAGED_DATA = 5,       // a code beyond the next free entry, or an image larger than its data could fill
};

// The decoded first image: palette indices, top row first.
struct GifImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;  // width x height
};

class GifDecoder {
public:
    static constexpr int MAX_CODES = 4096;        // the LZW code table's entries (12-bit codes)
    static constexpr int STACK_SIZE = 1025;       // entries of the output stack
    static constexpr int MAX_STRING_LENGTH = 1024; // longest string a code may expand to

    // The program's decoder; its work tables are made on first use and kept to the end.
    static GifDecoder &Shared();

    GifDecoder();

    // Decodes the first image of a GIF file in memory and returns a GifResult. When image is not
    // null it is emptied, then receives the indices decoded so far (the rest 0) whenever the
    // decode got as far as making the index buffer, whatever the result. The colour table is
    // rebuilt from the file's global table; a local colour table is passed over.
    int Decode(std::span<const uint8_t> file, GifImage *image);

    // The colour table of the last decode: ColorCount() RGB565 entries, the rest 0.
    const std::array<uint16_t, 256> &ColorTable() const { return colorTable_; }
    int ColorCount() const { return colorCount_; }
    // ColorCount() - 1 after a file with a global table, 0 before any (as at start).
    int LastColorIndex() const { return lastColorIndex_; }

private:
    // The image data after the descriptor (minimum code size, LZW sub-blocks) into pixels.
    int DecodeLzw(std::span<const uint8_t> data, std::vector<uint8_t> &pixels, int width, int height, bool interlaced);

    std::vector<int32_t> prefix_;  // prefix code of each string code
    std::vector<int32_t> suffix_;  // last character of each string code
    std::vector<int32_t> stack_;   // characters of one string, last first
    std::array<uint16_t, 256> colorTable_{};
    int colorCount_ = 0;
    int lastColorIndex_ = 0;
};

// Decode through the shared decoder (see GifDecoder::Decode).
int DecodeGif(std::span<const uint8_t> file, GifImage *image);

}  // namespace render3d
