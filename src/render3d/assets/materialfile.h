#pragma once
// The material file reader: an uncompressed 8-bit Windows bitmap under "materials\", of which
// only the data offset, the width, the height, the 256-entry palette and the texels are read.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "render3d/raster/palettedtexture.h"

namespace render3d {

// Builds the texture from a whole file in memory; null when the file is refused (a size other
// than 16..256 for the width or 16..1024 for the height, both powers of two, or a file too
// short for its palette or texels), with the reason in *why when why is given. The name is
// kept to MATERIAL_NAME_LENGTH characters.
std::unique_ptr<PalettedTexture> ParseMaterial(std::span<const uint8_t> file, std::string_view name,
                                               const char **why = nullptr);

// Loads "materials\" + name (trailing blanks removed) through the static file manager and
// parses it into slot; 0 on success, -1 (slot untouched) on failure.
int ReadMaterialFile(std::string_view name, std::unique_ptr<PalettedTexture> &slot);

}  // namespace render3d
