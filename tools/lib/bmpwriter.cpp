/*
 * Serialises a picture into a complete BMP file in memory. WriteBmp first has Valid check the
 * picture, then works out the sizes that the header must state, and appends header, palette and
 * rows in file order through Put16 and Put32, which store the low byte first.
 */
#include "lib/bmpwriter.h"

namespace tools {

namespace {

void Put16(std::vector<uint8_t> &b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t> &b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

bool Valid(const BmpPicture &p) {
    if (p.width <= 0 || p.height <= 0) return false;
    // The row loop reads width * height pixels without further checks, so it relies on this.
    if (p.pixels.size() != static_cast<size_t>(p.width) * p.height) return false;
    switch (p.bitsPerPixel) {
        case 4: case 8: {
            const size_t limit = size_t(1) << p.bitsPerPixel;
            if (p.palette.empty() || p.palette.size() > limit) return false;
            // An index outside the palette would also spill into its neighbour's half of the byte
            // at 4 bits.
            for (uint32_t index : p.pixels)
                if (index >= p.palette.size()) return false;
            return true;
        }
        case 16: case 24: case 32: return true;
        default: return false;
    }
}

}  // namespace

uint32_t Rgb565ToArgb(uint16_t pixel) {
    // The low bits stay 0, so 0xFFFF becomes 0xFFF8FCF8, not full white.
    const uint32_t r = (pixel >> 8) & 0xF8, g = (pixel >> 3) & 0xFC, b = (pixel << 3) & 0xF8;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

std::vector<uint8_t> WriteBmp(const BmpPicture &p) {
    if (!Valid(p)) return {};
    const bool indexed = p.bitsPerPixel <= 8;
    const uint32_t paletteBytes = indexed ? static_cast<uint32_t>(4 * p.palette.size()) : 0;
    // Rounds a row up to whole 32-bit words: 5 pixels at 24 bits need 15 bytes and take 16.
    const uint32_t stride = (static_cast<uint32_t>(p.width) * p.bitsPerPixel + 31) / 32 * 4;
    // 14 bytes of file header plus 40 of info header.
    const uint32_t dataOffset = 54 + paletteBytes;
    const uint32_t fileSize = dataOffset + stride * static_cast<uint32_t>(p.height);

    std::vector<uint8_t> b;
    b.reserve(fileSize);
    b.push_back('B');
    b.push_back('M');
    Put32(b, fileSize);
    Put32(b, 0);
    Put32(b, dataOffset);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(p.width));
    Put32(b, static_cast<uint32_t>(p.height));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(p.bitsPerPixel));
    Put32(b, 0);  // no compression
    Put32(b, stride * static_cast<uint32_t>(p.height));
    Put32(b, 2835);  // 72 dpi
    Put32(b, 2835);
    Put32(b, indexed ? static_cast<uint32_t>(p.palette.size()) : 0);
    Put32(b, 0);
    if (indexed) {
        for (uint32_t c : p.palette) Put32(b, c & 0xFFFFFF);
    }

    for (int y = p.height - 1; y >= 0; --y) {
        const uint32_t *row = p.pixels.data() + static_cast<size_t>(y) * p.width;
        const size_t rowStart = b.size();
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = row[x];
            switch (p.bitsPerPixel) {
                case 4:
                    // Even columns open a byte with the high half, odd ones fill the low half.
                    if (x % 2 == 0) b.push_back(static_cast<uint8_t>(v << 4));
                    else b.back() |= static_cast<uint8_t>(v);
                    break;
                case 8: b.push_back(static_cast<uint8_t>(v)); break;
                case 16: Put16(b, ((v >> 19) & 0x1F) << 10 | ((v >> 11) & 0x1F) << 5 | ((v >> 3) & 0x1F)); break;
                case 24:
                    b.push_back(v & 0xFF);
                    b.push_back((v >> 8) & 0xFF);
                    b.push_back((v >> 16) & 0xFF);
                    break;
                default: Put32(b, v); break;
            }
        }
        // Pads the row with zeros to the stride counted in the header.
        b.resize(rowStart + stride, 0);
    }
    return b;
}

}  // namespace tools
