#pragma once
// The Y3D model file reader: the magic "Y3DM", then the chunks "HEAD", "COOR", "NORM",
// "TMAP" and "Y3PF", found by walking the file word by word.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "render3d/assets/materialcache.h"
#include "render3d/scene/y3dmesh.h"

namespace render3d {

// Builds the model from a whole file in memory, loading the materials its "TMAP" chunk names
// into 'materials'; null when the file is refused (wrong magic or version, counts above the
// limits or past the end of the file, a face whose material, vertex or normal index is out of
// range), with the reason in *why when why is given. A face whose material does not load is
// drawn untextured in its table colour.
std::unique_ptr<Y3DMesh> ParseModel(std::span<const uint8_t> file, std::string_view name,
                                    MaterialCache &materials, const char **why = nullptr);

// Loads "models\" + name (trailing blanks removed) through the static file manager and parses
// it into slot; 0 on success, -1 (slot untouched) on failure.
int ReadModelFile(std::string_view name, std::unique_ptr<Y3DMesh> &slot, MaterialCache &materials);

}  // namespace render3d
