#pragma once
// Helpers of the renderer's file tests: fixture bytes and little-endian patches.

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace render3d_fixtures {

using testsupport::Bytes;
using testsupport::Put16;
using testsupport::Put32;

inline Bytes ReadFixture(const std::string &name) {
    return testsupport::ReadBytes(std::string(MORVANE_FIXTURES_DIR) + "/render3d/" + name);
}

// The colour of pixel (x, y), top row 0, of the ImageMagick grid fixtures (make_fixtures.sh).
inline uint16_t GridColor(int x, int y) {
    const int r = (x / 4) * 16 % 256, g = (y / 4) * 32 % 256, b = (x + y) % 2 * 248;
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

// Model file bytes built chunk by chunk, in any order, for the reader's tests.
class Y3DBytes {
public:
    struct Face {
        uint8_t flags = 0;
        uint16_t material = 0;
        uint16_t vertex[3] = {0, 1, 2};
        uint16_t normal[3] = {0, 0, 0};
        uint16_t uv[6] = {};
    };

    Y3DBytes() { Raw("Y3DM"); }

    Y3DBytes &Raw(const std::string &text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Y3DBytes &Byte(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Y3DBytes &Half(uint32_t v) { return Byte(v & 0xFF).Byte(v >> 8); }
    Y3DBytes &Word(uint32_t v) { return Half(v & 0xFFFF).Half(v >> 16); }
    // A tag and the value after it that the reader skips.
    Y3DBytes &Chunk(const char *tag) { return Raw(tag).Word(0xDEADBEEF); }

    Y3DBytes &Head(uint32_t version = 7) { return Chunk("HEAD").Word(version); }
    // Coordinates as stored: ten times the model's units.
    Y3DBytes &Coor(const std::vector<std::array<int32_t, 3>> &stored) {
        Chunk("COOR").Word(static_cast<uint32_t>(stored.size())).Word(12345);
        for (const auto &v : stored)
            for (int32_t c : v) Word(static_cast<uint32_t>(c));
        return *this;
    }
    Y3DBytes &Norm(const std::vector<std::array<int32_t, 3>> &normals) {
        Chunk("NORM").Word(static_cast<uint32_t>(normals.size()));
        for (const auto &n : normals)
            for (int32_t c : n) Word(static_cast<uint32_t>(c));
        return *this;
    }
    // Names are written into their 20-byte field, zero padded (a 20-character name fills it).
    Y3DBytes &Tmap(const std::vector<std::pair<uint32_t, std::string>> &entries) {
        Chunk("TMAP").Word(static_cast<uint32_t>(entries.size()));
        for (const auto &[color, name] : entries) {
            Word(color);
            for (size_t i = 0; i < 20; ++i) Byte(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
        }
        return *this;
    }
    Y3DBytes &Y3pf(const std::vector<Face> &faces) {
        Chunk("Y3PF").Word(static_cast<uint32_t>(faces.size()));
        for (const Face &f : faces) {
            Byte(f.flags).Half(f.material);
            for (uint16_t v : f.vertex) Half(v);
            Half(f.normal[0]);
            if (f.flags & 1) Half(f.normal[1]).Half(f.normal[2]);
            if (f.flags & 2)
                for (uint16_t c : f.uv) Half(c);
        }
        return *this;
    }

    Bytes bytes;
};

}  // namespace render3d_fixtures
