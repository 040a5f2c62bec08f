#pragma once
// Helpers of the image tests: fixture files and hand-built BMP bytes.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace image_fixtures {

using testsupport::Bytes;
using testsupport::Put16;
using testsupport::Put32;

inline Bytes ReadFixture(const std::string &name) {
    return testsupport::ReadBytes(std::string(MORVANE_FIXTURES_DIR) + "/images/" + name);
}

// A BMP with a 40-byte info header, the given palette (0xRRGGBB) and the stored rows' bytes
// exactly as given (bottom row first, padding included). The data offset is left 0, as in
// files that expect the rows to follow the palette.
inline Bytes MakeBmp(int bpp, int32_t width, int32_t height, const std::vector<uint32_t> &palette,
                     const Bytes &rows, uint32_t coloursUsed = 0) {
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint32_t>(bpp));
    Put32(b, 46, coloursUsed);
    for (uint32_t c : palette) {
        b.push_back(c & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back((c >> 16) & 0xFF);
        b.push_back(0);
    }
    b.insert(b.end(), rows.begin(), rows.end());
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

}  // namespace image_fixtures
