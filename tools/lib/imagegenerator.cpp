/*
 * Paints two pictures from plain formulas, encodes them as image bytes and stages each with a text
 * definition that names it. GenerateImages drives the work: both images are encoded in memory
 * first, so an encoder that returns nothing ends the run before a file is written. No random
 * numbers are used, so every run gives the same pixels.
 */
#include "lib/imagegenerator.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "lib/datasetgenerators.h"
#include "lib/rlewriter.h"
#include "lib/sprwriter.h"

namespace tools {

namespace {

constexpr int SHIP = 48;
constexpr int FRAMES = 4;
constexpr uint32_t KEY = 0xFFFF00FF;
constexpr int GLOW = 64;

std::string Bytes(const std::vector<uint8_t> &b) { return std::string(b.begin(), b.end()); }

// The channels are neither masked nor clamped: a value above 255 would spill into its neighbour,
// so callers must stay in 0..255.
uint32_t Argb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

}  // namespace

BmpPicture GenerateShipStrip() {
    BmpPicture p;
    p.width = SHIP;
    p.height = SHIP * FRAMES;
    p.bitsPerPixel = 24;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, KEY);
    for (int f = 0; f < FRAMES; ++f) {
        const int flame = 6 + 3 * f;
        for (int y = 0; y < SHIP; ++y) {
            for (int x = 0; x < SHIP; ++x) {
                const int dx = std::abs(x - SHIP / 2);
                // The tests below run from back to front, and a later match overwrites an earlier
                // one.
                uint32_t c = KEY;
                // an arrow-shaped hull pointing up, a cockpit, two wing tips and a flame below
                if (y >= 6 && y < 38 && dx <= (y - 6) / 2) c = Argb(120 + dx * 4, 130 + dx * 3, 150);
                if (y >= 14 && y < 22 && dx <= 2) c = Argb(40, 200, 255);
                if (y >= 30 && y < 38 && dx >= 14 && dx <= 16) c = Argb(255, 60, 40);
                // The half-width shrinks with the distance from the hull: in frame 0 (flame 6) it
                // is 3 at y 38 and 1 at y 43.
                if (y >= 38 && y < 38 + flame && dx <= 3 - (y - 38) * 3 / flame) c = Argb(255, 200 - (y - 38) * 8, 40);
                p.pixels[static_cast<size_t>(f * SHIP + y) * SHIP + x] = c;
            }
        }
    }
    return p;
}

void GenerateGlow(std::vector<uint16_t> &pixels, std::vector<uint8_t> &levels) {
    pixels.assign(GLOW * GLOW, 0xF81F);
    levels.assign(GLOW * GLOW, 0);
    // The centre is 31.5, between the four middle pixels, which keeps the disc symmetric.
    const double c = (GLOW - 1) / 2.0;
    for (int y = 0; y < GLOW; ++y) {
        for (int x = 0; x < GLOW; ++x) {
            const double d = std::hypot(x - c, y - c) / (GLOW / 2.0);
            // Pixels at or beyond the rim keep the outside colour and level 0 assigned above.
            if (d >= 1.0) continue;
            const int level = static_cast<int>((1.0 - d) * 32.0 + 0.5);
            const int green = 120 + static_cast<int>((1.0 - d) * 120.0);
            const size_t i = static_cast<size_t>(y) * GLOW + x;
            // Green is at most 240, and 240 >> 2 is 60, so it fits the six green bits and cannot
            // reach the red ones.
            pixels[i] = static_cast<uint16_t>(0xF800 | (green >> 2) << 5 | 4);
            levels[i] = static_cast<uint8_t>(level);
        }
    }
}

bool GenerateImages(const std::filesystem::path &staging) {
    const std::vector<uint8_t> ship = WriteBmp(GenerateShipStrip());
    std::vector<uint16_t> glowPixels;
    std::vector<uint8_t> glowLevels;
    GenerateGlow(glowPixels, glowLevels);
    const std::vector<uint8_t> glow = WriteRle(GLOW, GLOW, glowPixels, glowLevels);
    if (ship.empty() || glow.empty()) return false;

    SprDefinition shipDef;
    shipDef.bmp = "ship.bmp";  // found beside the definition
    shipDef.stripes = SHIP;
    shipDef.defFlagNames = "TRANS_COLOR|GRAB_CENTER";
    shipDef.animations = {{"fly", 2, "", "ABCDCB", ""}};
    SprDefinition glowDef;
    glowDef.bmp = "gfx\\demo\\glow.rl";
    glowDef.defFlagNames = "ALPHA_PIXEL|GRAB_CENTER";
    // The chain stops at the first failed write; files staged before it are not removed here.
    return WriteStagedFile(staging, "gfx/demo/ship.bmp", Bytes(ship)) &&
           WriteStagedFile(staging, "gfx/demo/ship.spr", WriteSpr(shipDef)) &&
           WriteStagedFile(staging, "gfx/demo/glow.rl", Bytes(glow)) &&
           WriteStagedFile(staging, "gfx/demo/glow.spr", WriteSpr(glowDef));
}

}  // namespace tools
