#pragma once
// The hyperjump tunnel's tables and its per-pixel fills. Each pixel of the 480 x 500 tunnel
// area has an angle byte (about 64 units per turn around (240, 250)) and a depth byte
// (2048 / distance, modulo 64); the tunnel texture is looked up at (depth + scroll,
// angle + offset), so scrolling the depth moves the rings toward the viewer. The tables
// are cached in "gfx\efx\tunnelarrays.dat": the angle table, then the depth table.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace render3d {

constexpr int TUNNEL_WIDTH = 480;
constexpr int TUNNEL_ROWS = 500;
constexpr int TUNNEL_PIXELS = TUNNEL_WIDTH * TUNNEL_ROWS;
constexpr int TUNNEL_CENTRE_X = 240;
constexpr int TUNNEL_CENTRE_Y = 250;
constexpr int TUNNEL_TEXTURE_SIZE = 64;
constexpr int TUNNEL_TEXELS = TUNNEL_TEXTURE_SIZE * TUNNEL_TEXTURE_SIZE;
constexpr const char16_t *TUNNEL_ARRAYS_FILE = u"gfx\\efx\\tunnelarrays.dat";

struct TunnelArrays {
    std::vector<uint8_t> angle = std::vector<uint8_t>(TUNNEL_PIXELS);  // pixel (x, y) at y x 480 + x
    std::vector<uint8_t> depth = std::vector<uint8_t>(TUNNEL_PIXELS);
};

// Computes both tables in double precision. The centre pixel, where the distance is 0, gets
// depth 0 like its neighbours at distance 1 (2048 mod 64).
void BuildTunnelArrays(TunnelArrays &tables);
// The file's bytes: the angle table, then the depth table (480000 bytes).
std::vector<uint8_t> TunnelArraysFileBytes(const TunnelArrays &tables);
// Takes the tables from a file of exactly 480000 bytes; false (tables untouched) otherwise.
bool TunnelArraysFromFile(std::span<const uint8_t> file, TunnelArrays &tables);
// Reads "gfx\efx\tunnelarrays.dat" through the engine's file manager (the static one when the
// engine is not running); when it is missing or of another size, computes the tables and
// writes the file into the program folder through WriteFileAtomically (silently nothing when
// it cannot be created, or when something other than a regular file is at its name).
// True when the tables came from the file.
bool LoadTunnelArrays(TunnelArrays &tables);

// (((c & 0xF800) k >> 5) & 0xF800) | (((c & 0x07E0) k >> 5) & 0x07E0) | ((c & 0x1F) k >> 5):
// each channel times k / 32.
inline uint16_t ScaleColour565(uint32_t c, uint32_t k) {
    return static_cast<uint16_t>((((c & 0xF800) * k >> 5) & 0xF800) | (((c & 0x07E0) * k >> 5) & 0x07E0) |
                                 (((c & 0x1F) * k) >> 5));
}

// Rows 0 to 499 of the 480-wide target: each pixel becomes scale(pixel, 32 - level) plus the
// texture scaled by level, looked up at (depthScroll + depth, angle + angleOffset) & 63.
void DrawTunnelToColour(uint16_t *target, const TunnelArrays &tables, const std::array<uint16_t, TUNNEL_TEXELS> &texture,
                        int32_t level, int32_t depthScroll, int32_t angleOffset);
// Rows 0 to 499: each pixel becomes the texture scaled by 32 - level plus white scaled by
// level; the old picture is not blended in.
void DrawTunnelToWhite(uint16_t *target, const TunnelArrays &tables, const std::array<uint16_t, TUNNEL_TEXELS> &texture,
                       int32_t level, int32_t depthScroll, int32_t angleOffset);

}  // namespace render3d
