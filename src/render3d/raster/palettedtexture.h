#pragma once
// A loaded material: 8-bit texels with the two palettes the span fillers read.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace render3d {

// Longest material name kept; lookups compare this many characters.
constexpr size_t MATERIAL_NAME_LENGTH = 20;

struct PalettedTexture {
    std::string name;  // at most MATERIAL_NAME_LENGTH characters
    // Lit texturing: entry i = R5 << 21 | G6 << 10 | B5 of palette entry i, built with the
    // colour builder's brightness raised by 15.
    std::array<uint32_t, 256> spreadPalette{};
    // Unlit texturing: palette entry i through the colour builder, RGB565.
    std::array<uint16_t, 256> rgb565Palette{};
    int log2Width = 0;  // 4 to 8
    int width = 0;      // 1 << log2Width
    int height = 0;     // as the file gives it
    // Palette indices, rows in the file's stored order, row r at r x width. Always at least
    // width x width bytes: the fillers address a width x width square, so a texture with fewer
    // rows repeats them.
    std::vector<uint8_t> texels;
};

}  // namespace render3d
