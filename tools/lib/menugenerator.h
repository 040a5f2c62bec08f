#pragma once
// The pictures of the menu definition pages in the sample data set: the check box and radio
// pictures every definition loads ("ui\ui_check.spr", "ui\ui_radio.spr"), the ruler
// ("ruler.zbm") and what the demo page "ui\menudemo.def" shows: a background, a three-state
// box, a slider, focus marks, a picture button and three ship pictures; and the five-step
// volume bar of the battle's pause page ("ui\menu_volume.spr").

#include <filesystem>

#include "lib/bmpwriter.h"

namespace tools {

// A picture of frames stacked top to bottom, each w by h: frame f, pixel (x, y) is
// paint (f, x, y) as 0xRRGGBB, or the key magenta where paint returns 0xFF00FF.
BmpPicture PaintFrames(int w, int h, int frames, uint32_t (*paint)(int f, int x, int y));

// Writes the pictures (BMP) and their ".spr" definitions.
bool GenerateMenuPictures(const std::filesystem::path &staging);

}  // namespace tools
