#pragma once
// Procedural materials of the sample data set: hull plating, panels and rock, each in every
// width from 16 to 256 ("materials\hull_64.bmp", "materials\panel_16.bmp", "materials\rock_256.bmp").

#include <filesystem>
#include <string>
#include <vector>

#include "lib/materialwriter.h"

namespace tools {

enum class MaterialKind { Hull, Panel, Rock };

// The material's name under "materials\": kind, underscore, width, ".bmp".
std::string MaterialName(MaterialKind kind, int width);
// A square material of the kind; the same arguments give the same texels.
MaterialPicture GenerateMaterial(MaterialKind kind, int width);
// Every kind in every width, written below staging as "materials/<name>"; false on a write error.
bool GenerateMaterials(const std::filesystem::path &staging);

}  // namespace tools
