#pragma once
// The menu pictures' common painting: colours, space backgrounds, captions in the glyph font,
// button strips, and writing a picture as a bitmap or as a sprite (bitmap and definition) into
// the staging folder. Every generator of menu-screen pages draws with these, so the pages look
// like one set.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/bmpwriter.h"
#include "lib/sprwriter.h"

namespace tools::menuart {

constexpr uint32_t KEY = 0xFF00FF;  // the colour key of every menu sprite
constexpr int W = 480, H = 640;     // the screen
constexpr int BAR_H = 40, BUTTON_H = 30, EXIT_W = 96, NEXT_W = 128, BUTTON_FRAMES = 8;

// 0xRRGGBB of channels clamped to 0..255.
uint32_t Rgb(int r, int g, int b);
// a to b by t (clamped to 0..1), per channel.
uint32_t Mix(uint32_t a, uint32_t b, double t);
// A small deterministic hash for stars and noise.
uint32_t Hash(uint32_t x, uint32_t y);
// A w x h picture painted pixel by pixel.
BmpPicture Picture(int w, int h, const std::function<uint32_t(int, int)> &paint);
// Text centred on cx at row y with a dark drop shadow, in the glyph font at scale.
void Caption(BmpPicture &p, int cx, int y, const std::string &text, uint32_t colour, int scale);
// Deep space: a violet-blue gradient, a faint nebula, stars (seed moves the nebula).
uint32_t Space(int x, int y, int seed);
// The menu pages' background: space behind a faint grid of panel lines.
uint32_t MenuBackground(int x, int y);
// A page's 480 x 110 title: the game's name over the heading.
BmpPicture TitleBanner(const std::string &heading);
// A button plate per frame (BUTTON_FRAMES of BUTTON_H rows) with its label; corners keyed out.
// A frame whose label is empty is wholly transparent: the pages that show it have no such button.
BmpPicture ButtonStrip(int w, const std::vector<std::string> &labels, uint32_t tint);
std::string Bytes(const std::vector<uint8_t> &b);
// folder/name.bmp and folder/name.spr beside it; false when either cannot be written.
bool WriteSprite(const std::filesystem::path &staging, const std::string &folder, const std::string &name,
                 const BmpPicture &picture, int stripes, const std::string &flags, int alpha = 32,
                 std::vector<SprAnimation> animations = {});
// A picture as a bitmap at path.
bool WriteBitmap(const std::filesystem::path &staging, const std::string &path, const BmpPicture &picture);

}  // namespace tools::menuart
