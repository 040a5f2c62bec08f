// The tunnel tables, their file, and the two per-pixel tunnel fills. The fills are the hot
// loops: two table lookups, one texel and (fading in) one blend per pixel.

#include "render3d/backdrop/tunnel.h"

#include <cmath>
#include <cstring>

#include "engine/files/atomicfile.h"
#include "engine/core/refusal.h"
#include "engine/files/filemanager.h"
#include "engine/core/textutil.h"

namespace render3d {

// Writes by index and does not resize, so both tables must already have their full length.
void BuildTunnelArrays(TunnelArrays &tables) {
    for (int y = 0; y < TUNNEL_ROWS; ++y) {
        for (int x = 0; x < TUNNEL_WIDTH; ++x) {
            const double dx = x - 240.0, dy = y - 250.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            // The result runs from -31 to 31, 64 steps making a full turn. Stored as a byte, -5
            // becomes 251, and the fills' & 63 turns that into 59, the same step counted upwards.
            const int angle = static_cast<int>(std::atan2(dy, dx) * (32 / 3.1416));
            // Depth falls with distance from the centre at (240, 250) and repeats every 64: r =
            // 100 gives 20, and r = 10 gives 204 % 64 = 12. The centre itself has no quotient and
            // takes 0.
            const int depth = r > 0.0 ? static_cast<int>(2048.0 / r) % 64 : 0;
            tables.angle[y * TUNNEL_WIDTH + x] = static_cast<uint8_t>(angle);
            tables.depth[y * TUNNEL_WIDTH + x] = static_cast<uint8_t>(depth);
        }
    }
}

std::vector<uint8_t> TunnelArraysFileBytes(const TunnelArrays &tables) {
    std::vector<uint8_t> bytes(tables.angle);
    // Angles first, then depths; TunnelArraysFromFile relies on this order.
    bytes.insert(bytes.end(), tables.depth.begin(), tables.depth.end());
    return bytes;
}

bool TunnelArraysFromFile(std::span<const uint8_t> file, TunnelArrays &tables) {
    // The size is tested before anything is copied, so a refused file leaves the tables as they
    // were. The values need no check because the fills mask them to 0..63.
    if (file.size() != 2 * static_cast<size_t>(TUNNEL_PIXELS)) return false;
    std::memcpy(tables.angle.data(), file.data(), TUNNEL_PIXELS);
    std::memcpy(tables.depth.data(), file.data() + TUNNEL_PIXELS, TUNNEL_PIXELS);
    return true;
}

bool LoadTunnelArrays(TunnelArrays &tables) {
    engine::FileManager *files = engine::EngineFileManager();
    if (!files) files = &engine::StaticFileManager();
    engine::FileData file;
    if (files->LoadFile(TUNNEL_ARRAYS_FILE, file) == engine::FILE_OK) {
        if (TunnelArraysFromFile({file.data(), file.size()}, tables)) return true;
        engine::ReportRefusal(TUNNEL_ARRAYS_FILE, "not the size of the two tunnel tables; they are built again");
    }
    // Reached when the file is missing or has the wrong size. The tables are usable either way;
    // false tells the caller they were built, not read.
    BuildTunnelArrays(tables);
    const std::vector<uint8_t> bytes = TunnelArraysFileBytes(tables);
    // The result is not tested: if the write fails, the tables in memory still serve.
    engine::WriteFileAtomically(engine::WideToNarrow(engine::MakeProgramPath(TUNNEL_ARRAYS_FILE)), bytes.data(),
                                bytes.size());
    return false;
}

void DrawTunnelToColour(uint16_t *target, const TunnelArrays &tables, const std::array<uint16_t, TUNNEL_TEXELS> &texture,
                        int32_t level, int32_t depthScroll, int32_t angleOffset) {
    std::array<uint16_t, TUNNEL_TEXELS> scaled;
    // Scaling the texture once up front leaves one scale per pixel, that of the target.
    for (int i = 0; i < TUNNEL_TEXELS; ++i) scaled[i] = ScaleColour565(texture[i], static_cast<uint32_t>(level));
    // The level must stay within 0..32, or this wraps to a huge weight.
    const uint32_t keep = static_cast<uint32_t>(32 - level);
    const uint8_t *angle = tables.angle.data();
    const uint8_t *depth = tables.depth.data();
    for (int p = 0; p < TUNNEL_PIXELS; ++p) {
        // The mask wraps the scroll in both directions, so a sum of -1 reads texel column 63.
        const uint32_t u = static_cast<uint32_t>(depthScroll + depth[p]) & 63;
        const uint32_t v = static_cast<uint32_t>(angle[p] + angleOffset) & 63;
        // One addition covers three channels, which works as long as no channel's sum carries into
        // its neighbour; the two weights add up to 32.
        target[p] = static_cast<uint16_t>(ScaleColour565(target[p], keep) + scaled[u + 64 * v]);
    }
}

void DrawTunnelToWhite(uint16_t *target, const TunnelArrays &tables, const std::array<uint16_t, TUNNEL_TEXELS> &texture,
                       int32_t level, int32_t depthScroll, int32_t angleOffset) {
    const uint32_t l = static_cast<uint32_t>(level);
    // White at level / 32 strength: level 8 gives 7, 15 and 7, or 0x39E7, and level 32 gives
    // 0xFFFF.
    const uint16_t white = static_cast<uint16_t>(((31 * l) >> 5) << 11 | ((63 * l) >> 5) << 5 | ((31 * l) >> 5));
    std::array<uint16_t, TUNNEL_TEXELS> faded;
    for (int i = 0; i < TUNNEL_TEXELS; ++i)
        faded[i] = static_cast<uint16_t>(ScaleColour565(texture[i], 32 - l) + white);
    const uint8_t *angle = tables.angle.data();
    const uint8_t *depth = tables.depth.data();
    for (int p = 0; p < TUNNEL_PIXELS; ++p) {
        const uint32_t u = static_cast<uint32_t>(depthScroll + depth[p]) & 63;
        const uint32_t v = static_cast<uint32_t>(angle[p] + angleOffset) & 63;
        // The old pixel is overwritten without being read, unlike in DrawTunnelToColour, so the
        // whole fade is already in the texture copy.
        target[p] = faded[u + 64 * v];
    }
}

}  // namespace render3d
