/*
 * Checks a run-length image file and keeps its data block unchanged in an Image. LoadRleImage
 * reads the sizes from the header, steps over the palette, reads the row length table, then passes
 * each row's codes to RowIsValid and notes where the row starts. The reason is set before each
 * test, so after a null result it names the test that failed.
 */
#include "engine/image/rleimage.h"

#include "engine/core/bytereader.h"
#include "engine/core/refusal.h"

namespace engine {

namespace {

// Walks one row's codes: they must stay inside the row's bytes, name palette entries that
// exist and describe exactly `width` pixels, as the run-length blitter relies on.
bool RowIsValid(const uint8_t *codes, size_t length, uint32_t width, uint32_t colours) {
    // Cannot wrap: one code adds at most 255, and the sum is compared with the 16-bit width after
    // each code.
    uint32_t pixels = 0;
    size_t i = 0;
    while (i < length) {
        const uint8_t code = codes[i];
        if (code == 0) {
            // Code 0 names no palette entry, so it passes even when colours is 0.
            pixels += 1;
            i += 1;
        } else if (code < 254) {
            if (code >= colours) return false;
            pixels += 1;
            i += 1;
        } else if (code == 254) {
            // A run is 254, palette entry, count: with width 10, the codes 254 3 7 0 0 0 make 7 +
            // 3 = 10 pixels.
            if (length - i < 3 || codes[i + 1] >= colours) return false;
            pixels += codes[i + 2];
            i += 3;
        } else {
            if (length - i < 2) return false;
            pixels += codes[i + 1];
            i += 2;
        }
        if (pixels > width) return false;
    }
    // A row of length 0 fails here, because the loader has refused width 0.
    return pixels == width;
}

}  // namespace

std::unique_ptr<Image> LoadRleImage(std::span<const uint8_t> file, uint32_t /*flags*/, const char **why) {
    SetReason(why, "RL header cut short");
    if (file.size() < RLE_HEADER_SIZE) return nullptr;
    const uint8_t *p = file.data();
    const uint32_t fileFlags = LoadLE16(p + 2);
    const uint32_t width = LoadLE16(p + 4);
    const uint32_t height = LoadLE16(p + 6);
    const uint32_t colours = LoadLE16(p + 8);
    SetReason(why, "RL width 0");
    if (width == 0) return nullptr;

    const std::span<const uint8_t> block = file.subspan(RLE_HEADER_SIZE);
    const bool paletteAlpha = (fileFlags & 1) != 0;
    const size_t paletteSize = static_cast<size_t>(colours) * (paletteAlpha ? 3 : 2);
    SetReason(why, "RL palette runs past the end of the file");
    if (paletteSize > block.size()) return nullptr;

    // The row length table: one byte below 255, or 255 and a big-endian 16-bit length.
    std::vector<uint32_t> lengths(height);
    size_t pos = paletteSize;
    SetReason(why, "RL row length table runs past the end of the file");
    for (uint32_t r = 0; r < height; ++r) {
        if (pos >= block.size()) return nullptr;
        if (block[pos] != 255) {
            lengths[r] = block[pos];
            pos += 1;
        } else {
            if (block.size() - pos < 3) return nullptr;
            // The bytes 255 1 44 give 256 + 44 = 300.
            lengths[r] = static_cast<uint32_t>(block[pos + 1]) << 8 | block[pos + 2];
            pos += 3;
        }
    }

    auto image = std::make_unique<Image>();
    image->rows.resize(height);
    for (uint32_t r = 0; r < height; ++r) {
        SetReason(why, "RL row runs past the end of the file");
        // pos never passes block.size(), so the subtraction cannot wrap.
        if (lengths[r] > block.size() - pos) return nullptr;
        SetReason(why, "RL row codes do not make exactly one row of pixels from the palette");
        if (!RowIsValid(block.data() + pos, lengths[r], width, colours)) return nullptr;
        // Offsets count from the start of the block, palette and length table included, so rle
        // must receive the whole block.
        image->rows[r] = static_cast<uint32_t>(pos);
        pos += lengths[r];
    }

    // The doubled load flag has no effect: no blitter draws a doubled run-length image.
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->format = IMAGE_RLE | (paletteAlpha ? IMAGE_RLE_ALPHA : 0);
    image->colours = static_cast<uint16_t>(colours);
    image->rle.assign(block.begin(), block.end());
    return image;
}

}  // namespace engine
