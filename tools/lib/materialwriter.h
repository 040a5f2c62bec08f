#pragma once
// Writer of material files: uncompressed 8-bit bitmaps with a full 256-entry palette, so the
// texels start at offset 1078 as the material reader expects.

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct MaterialPicture {
    int width = 0;   // 16 to 256, a power of two
    int height = 0;  // 16 to 1024, a power of two (the game's materials are square)
    std::array<uint32_t, 256> palette{};  // 0xRRGGBB
    // width x height palette indices in the order the game addresses them: row 0 is the
    // file's first stored row (the bitmap's bottom row).
    std::vector<uint8_t> texels;
};

// The file's bytes; empty when a size is not allowed or the texel count does not match.
std::vector<uint8_t> WriteMaterial(const MaterialPicture &picture);

}  // namespace tools
