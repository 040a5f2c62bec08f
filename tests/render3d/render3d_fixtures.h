#pragma once
// Helpers of the renderer's file tests: fixture bytes and little-endian patches.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace render3d_fixtures {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFixture(const std::string &name) {
    std::ifstream in(std::string(MORVANE_FIXTURES_DIR) + "/render3d/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Put16(Bytes &b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

inline void Put32(Bytes &b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The colour of pixel (x, y), top row 0, of the ImageMagick grid fixtures (make_fixtures.sh).
inline uint16_t GridColor(int x, int y) {
    const int r = (x / 4) * 16 % 256, g = (y / 4) * 32 % 256, b = (x + y) % 2 * 248;
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

}  // namespace render3d_fixtures
