#include "engine/image/bmp.h"

#include <bit>
#include <vector>

#include "engine/core/bytereader.h"
#include "engine/core/refusal.h"

namespace engine {

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t MIN_INFO_HEADER_SIZE = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

uint8_t AlphaLevel(uint32_t alphaByte) { return alphaByte > 250 ? ALPHA_OPAQUE : static_cast<uint8_t>(alphaByte >> 3); }

// One colour channel of a bit-field pixel, widened (or narrowed) to 8 bits by shifting.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        bits = std::bit_width(mask >> shift);
    }
    uint32_t Extract(uint32_t v) const {
        const uint32_t c = (v & mask) >> shift;
        return bits >= 8 ? c >> (bits - 8) : c << (8 - bits);
    }
};

struct Header {
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    uint32_t dataOffset = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha for the bit-field compressions
    uint64_t stride = 0;      // bytes of one stored row, padding included
};

// Where the palette and the rows lie in the file.
struct Layout {
    size_t paletteStart = 0;  // first byte after the info header and any mask words
    size_t paletteEntries = 0;
    size_t dataStart = 0;
};

bool IsBitFields(const Header &h) { return h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS; }

bool ReadHeader(std::span<const uint8_t> file, Header &h, const char **why) {
    SetReason(why, "BMP headers cut short");
    if (file.size() < FILE_HEADER_SIZE + MIN_INFO_HEADER_SIZE) return false;
    const uint8_t *p = file.data();
    h.dataOffset = LoadLE32(p + 10);
    h.infoSize = LoadLE32(p + 14);
    h.width = static_cast<int32_t>(LoadLE32(p + 18));
    h.height = static_cast<int32_t>(LoadLE32(p + 22));
    h.bitsPerPixel = static_cast<int>(LoadLE16(p + 28));
    h.compression = LoadLE32(p + 30);
    h.coloursUsed = LoadLE32(p + 46);
    // Smaller (OS/2) headers have another layout; larger ones (V4, V5) extend this one.
    SetReason(why, "BMP info header of an unknown size");
    if (h.infoSize < MIN_INFO_HEADER_SIZE) return false;
    if (IsBitFields(h)) {
        SetReason(why, "BMP bit fields need 16 or 32 bits per pixel");
        if (h.bitsPerPixel != 16 && h.bitsPerPixel != 32) return false;
    } else if (h.compression != BI_RGB) {
        SetReason(why, "compressed BMP (only uncompressed and bit-field files are read)");
        return false;
    }
    switch (h.bitsPerPixel) {
        case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
        default: SetReason(why, "BMP bits per pixel not 1, 2, 4, 8, 16, 24 or 32"); return false;
    }
    SetReason(why, "BMP width or height not above 0 (top-down files are not read)");
    if (h.width <= 0 || h.height <= 0) return false;
    // A header size running past the end of the file is wrong: the fields are those of the
    // bare 40-byte header that every later header begins with. A bit-field file's masks
    // cannot be placed then, so it is refused.
    if (h.infoSize > file.size() - FILE_HEADER_SIZE) {
        SetReason(why, "BMP bit-field header runs past the end of the file");
        if (IsBitFields(h)) return false;
        h.infoSize = MIN_INFO_HEADER_SIZE;
    }
    h.stride = (static_cast<uint64_t>(h.width) * h.bitsPerPixel + 31) / 32 * 4;
    return true;
}

// Places the palette and the rows after the info header and reads the bit-field masks;
// false when they do not fit in the file. The rows start at the data offset when that
// leaves them past the palette and inside the file, else right after the palette (some
// writers leave the offset 0 or wrong).
bool PlaceData(std::span<const uint8_t> file, Header &h, Layout &out, const char **why) {
    const uint64_t size = file.size();
    const uint32_t infoSize = h.infoSize;
    uint64_t paletteStart = FILE_HEADER_SIZE + static_cast<uint64_t>(infoSize);
    if (IsBitFields(h)) {
        // A bare 40-byte header is followed by the mask words; larger headers hold them.
        const uint64_t maskCount = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
        const uint64_t maskPos = FILE_HEADER_SIZE + MIN_INFO_HEADER_SIZE;
        uint64_t available = (infoSize - MIN_INFO_HEADER_SIZE) / 4;
        if (infoSize == MIN_INFO_HEADER_SIZE) {
            SetReason(why, "BMP bit masks cut short");
            if (size < maskPos + 4 * maskCount) return false;
            available = maskCount;
            paletteStart = maskPos + 4 * maskCount;
        }
        for (uint64_t i = 0; i < 4; ++i) h.masks[i] = i < available ? LoadLE32(file.data() + maskPos + 4 * i) : 0;
    }
    const uint64_t entries = h.bitsPerPixel > 8 ? 0 : h.coloursUsed ? h.coloursUsed : 1u << h.bitsPerPixel;
    SetReason(why, "BMP palette runs past the end of the file");
    if (4 * entries > size - paletteStart) return false;
    const uint64_t paletteEnd = paletteStart + 4 * entries;
    const uint64_t rowBytes = h.stride * static_cast<uint64_t>(h.height);
    const auto rowsFitAt = [&](uint64_t at) { return at <= size && rowBytes <= size - at; };
    const uint64_t dataStart = h.dataOffset >= paletteEnd && rowsFitAt(h.dataOffset) ? h.dataOffset : paletteEnd;
    SetReason(why, "BMP pixel rows run past the end of the file");
    if (!rowsFitAt(dataStart)) return false;
    out.paletteStart = static_cast<size_t>(paletteStart);
    out.paletteEntries = static_cast<size_t>(entries);
    out.dataStart = static_cast<size_t>(dataStart);
    return true;
}

// Converts one 8-bit colour under the load flags; the plain RGB565 request packs directly.
uint16_t Convert(uint32_t flags, uint32_t r, uint32_t g, uint32_t b) {
    return flags == IMG_RGB565 ? PackRgb565(r, g, b)
                               : ConvertColor(flags, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

bool DecodeIndexedRow(const uint8_t *row, int width, int bits, const std::vector<uint16_t> &palette, uint16_t *out) {
    const int perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);  // the leftmost pixel is in the high bits
        const uint32_t index = (row[x / perByte] >> shift) & mask;
        if (index >= palette.size()) return false;
        out[x] = palette[index];
    }
    return true;
}

void Decode16Row(const uint8_t *row, int width, uint32_t flags, uint16_t *out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t v = LoadLE16(row + 2 * x);
        out[x] = flags == IMG_RGB565 ? static_cast<uint16_t>((v & 0x1F) | (v & 0x7FE0) << 1)
                                     : ConvertColor(flags, (v >> 7) & 0xF8, (v >> 2) & 0xF8, (v << 3) & 0xF8);
    }
}

void DecodeBitFieldRow(const uint8_t *row, int width, int bytes, const Header &h, uint32_t flags, uint16_t *out,
                       uint8_t *alpha) {
    const Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
    const bool exact565 = bytes == 2 && h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F;
    for (int x = 0; x < width; ++x) {
        const uint32_t v = bytes == 2 ? LoadLE16(row + 2 * x) : LoadLE32(row + 4 * x);
        if (exact565 && flags == IMG_RGB565)
            out[x] = static_cast<uint16_t>(v);
        else
            out[x] = Convert(flags, r.Extract(v), g.Extract(v), b.Extract(v));
        if (alpha) alpha[x] = AlphaLevel(h.masks[3] ? a.Extract(v) : 255);
    }
}

void Decode24Row(const uint8_t *row, int width, uint32_t flags, uint16_t *out) {
    for (int x = 0; x < width; ++x, row += 3) out[x] = Convert(flags, row[2], row[1], row[0]);
}

void Decode32Row(const uint8_t *row, int width, uint32_t flags, uint16_t *out, uint8_t *alpha) {
    for (int x = 0; x < width; ++x, row += 4) {
        out[x] = Convert(flags, row[2], row[1], row[0]);
        alpha[x] = AlphaLevel(row[3]);
    }
}

}  // namespace

std::unique_ptr<Image> LoadBmp(std::span<const uint8_t> file, uint32_t flags, const char **why) {
    if ((flags & COLORCORRECT) && ColorBrightness() == 128 && ColorContrast() == 128) flags &= ~COLORCORRECT;

    Header h;
    if (!ReadHeader(file, h, why)) return nullptr;
    const int bits = h.bitsPerPixel;
    Layout layout;
    if (!PlaceData(file, h, layout, why)) return nullptr;

    std::vector<uint16_t> palette(layout.paletteEntries);
    const uint8_t *p = file.data() + layout.paletteStart;
    for (size_t i = 0; i < palette.size(); ++i, p += 4) palette[i] = Convert(flags, p[2], p[1], p[0]);
    const size_t dataStart = layout.dataStart;
    const uint64_t stride = h.stride;

    auto image = std::make_unique<Image>();
    image->width = h.width;
    image->height = h.height;
    image->pixels.resize(static_cast<size_t>(h.width) * h.height);
    const bool bitFields = h.compression != BI_RGB;
    if (bits == 32) image->alpha.resize(image->pixels.size());

    // Rows are stored bottom-up: the first stored row is the image's last.
    for (int32_t stored = 0; stored < h.height; ++stored) {
        const uint8_t *row = file.data() + dataStart + stride * stored;
        const size_t y = static_cast<size_t>(h.height - 1 - stored);
        uint16_t *out = image->pixels.data() + y * h.width;
        uint8_t *alpha = bits == 32 ? image->alpha.data() + y * h.width : nullptr;
        if (bits <= 8) {
            if (!DecodeIndexedRow(row, h.width, bits, palette, out)) {
                SetReason(why, "BMP pixel names a colour beyond the palette");
                return nullptr;
            }
        } else if (bitFields) {
            DecodeBitFieldRow(row, h.width, bits / 8, h, flags, out, alpha);
        } else if (bits == 16) {
            Decode16Row(row, h.width, flags, out);
        } else if (bits == 24) {
            Decode24Row(row, h.width, flags, out);
        } else {
            Decode32Row(row, h.width, flags, out, alpha);
        }
    }
    return image;
}

}  // namespace engine
