#pragma once
// Procedural 2D pictures of the sample data set: a ship of four animation frames (a BMP with
// the key colour around it and its ".spr" definition) and a glow (an "RL" image with palette
// alpha and its ".spr"), all under "gfx\demo\".

#include <filesystem>
#include <vector>

#include "lib/bmpwriter.h"

namespace tools {

// The ship strip: 4 frames of 48 x 48 stacked vertically; the engine flame grows frame by
// frame; 0xFFFF00FF (the key magenta) around the hull.
BmpPicture GenerateShipStrip();
// The glow: a 64 x 64 orange disc whose level falls from 32 at the centre to 0 at the rim,
// as RGB565 pixels (0xF81F outside) and levels.
void GenerateGlow(std::vector<uint16_t> &pixels, std::vector<uint8_t> &levels);
// Writes "gfx/demo/ship.bmp", "gfx/demo/ship.spr", "gfx/demo/glow.rl" and "gfx/demo/glow.spr".
bool GenerateImages(const std::filesystem::path &staging);

}  // namespace tools
