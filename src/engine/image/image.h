#pragma once
// Images in the back buffer's pixel format: RGB565 pixels with the key colour 0xF81F for
// transparent pixels and an optional alpha plane, or a run-length "RL" code block drawn
// straight from its codes. Images are shared through the ImageCache.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/bytereader.h"
#include "engine/image/colorconvert.h"

namespace engine {

// Image::format bits.
constexpr uint32_t IMAGE_RLE = 0x1000000;        // the image is a run-length code block
constexpr uint32_t IMAGE_RLE_ALPHA = 0x1;        // that block's palette has alpha bytes
constexpr uint32_t IMAGE_LOADED_DOUBLED = 0x2000000;

// Alpha levels run from 0 (transparent) to 32 (opaque).
constexpr int ALPHA_OPAQUE = 32;

struct Image {
    int width = 0;
    int height = 0;
    uint32_t format = 0;            // 0 for a plain pixel image
    std::vector<uint16_t> pixels;   // plain image: width x height, rows top to bottom
    std::vector<uint8_t> alpha;     // plain image: width x height levels, or empty for none

    // Run-length image. `rle` is the file's data block: the palette (colours little-endian
    // u16), then colours alpha bytes when IMAGE_RLE_ALPHA is set, the row length table and
    // the rows' codes. rows[r] is the offset in `rle` of stored row r's first code; every
    // row's codes are checked at load to describe exactly `width` pixels with valid entries.
    std::vector<uint8_t> rle;
    uint16_t colours = 0;
    std::vector<uint32_t> rows;

    bool IsRle() const { return (format & IMAGE_RLE) != 0; }
    bool HasAlphaPlane() const { return !alpha.empty(); }
    bool HasPaletteAlpha() const { return IsRle() && (format & IMAGE_RLE_ALPHA) != 0; }
    // Palette entry i of a run-length image (i < colours).
    uint16_t PaletteColour(int i) const { return LoadLE16(&rle[2 * i]); }
    // Alpha level of palette entry i (i < colours); only when HasPaletteAlpha().
    uint8_t PaletteAlpha(int i) const { return rle[2 * colours + i]; }
};

// Decodes a whole BMP or "RL" file (starting with its magic) under the load flags; a flags
// value without a pixel-format bit means RGB565. Null for an unknown magic or a bad file,
// with the reason in *why when why is given.
std::unique_ptr<Image> LoadImageFile(std::span<const uint8_t> file, uint32_t flags, const char **why = nullptr);

// Gives every key pixel that touches (in its eight neighbours) a non-key pixel the colour;
// the image loses its alpha plane. Run-length images are left unchanged.
void OutlineTransparent(Image &image, uint16_t colour);

}  // namespace engine
