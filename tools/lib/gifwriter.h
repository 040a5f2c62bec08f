#pragma once
// Writer of single-image GIF files (GIF87a or GIF89a) with our own LZW encoder: a global or a
// local colour table, interlaced rows, the usual extension blocks, and a choice of what the
// encoder does when its 4096-entry code table is full.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette;  // 0xRRGGBB entries, 1 to 256; written padded to a power of two
    std::vector<uint8_t> indices;   // width x height, top row first, each below the palette size
};

struct GifLzwStats;

struct GifWriteOptions {
    bool version89a = true;
    bool interlaced = false;
    bool localColorTable = false;  // the palette goes with the image instead of the screen
    bool graphicControl = false;   // a graphic control block (89a)
    std::string comment = {};      // a comment block when not empty (89a)
    bool loopBlock = false;        // a "NETSCAPE2.0" application block (89a)
    int minCodeSize = 0;           // LZW minimum code size 2 to 8; 0 takes the palette's bit count
    bool clearWhenFull = true;     // false: no clear code once the table is full, the codes go on 12 bits wide
    int subBlockSize = 255;        // bytes per data sub-block, 1 to 255
};

// The file's bytes; empty when the picture does not fit (size 0 or above 65535, palette, indices).
std::vector<uint8_t> WriteGif(const GifPicture &picture, const GifWriteOptions &options = {},
                              GifLzwStats *stats = nullptr);

// What the encoder did.
struct GifLzwStats {
    int codes = 0;       // codes written, clear and end codes included
    int tableFulls = 0;  // times the table reached 4096 entries
};

// The image data alone (minimum code size byte, LZW sub-blocks, terminator), for building
// damaged files. Indices must be below 2^minCodeSize, minCodeSize 2 to 8.
std::vector<uint8_t> EncodeGifLzw(const std::vector<uint8_t> &indices, int minCodeSize, bool clearWhenFull = true,
                                  int subBlockSize = 255, GifLzwStats *stats = nullptr);

}  // namespace tools
