#pragma once
// Reader of Windows BMP files: 1, 2, 4 and 8 bits per pixel through a palette, 16 bits
// (x1r5g5b5, or bit fields such as RGB565), 24 bits, and 32 bits with an alpha plane.

#include <cstdint>
#include <memory>
#include <span>

#include "engine/image/image.h"

namespace engine {

// Decodes a whole BMP file (starting with "BM") into an RGB565 image converted under the
// load flags. Null for a compressed, damaged, truncated, top-down or empty file. A header
// size or pixel-data offset that the file cannot hold is read as a 40-byte header with the
// rows right after the palette. A refusal's reason goes to *why when why is given.
std::unique_ptr<Image> LoadBmp(std::span<const uint8_t> file, uint32_t flags, const char **why = nullptr);

}  // namespace engine
