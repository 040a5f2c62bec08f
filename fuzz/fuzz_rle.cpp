// Feeds arbitrary bytes to the "RL" reader and walks every accepted row's codes, as the
// run-length blitter does, to show that the checks at load keep it inside the block.
#include <cstddef>
#include <cstdint>

#include "engine/image/rleimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::unique_ptr<engine::Image> image = engine::LoadRleImage(std::span<const uint8_t>(data, size), 0x800);
    if (!image) return 0;
    uint32_t sum = 0;
    for (uint32_t start : image->rows) {
        size_t at = start;
        for (int x = 0; x < image->width;) {
            const uint8_t code = image->rle.at(at);
            if (code == 0) {
                x += 1, at += 1;
            } else if (code < 254) {
                sum += image->PaletteColour(code);
                x += 1, at += 1;
            } else if (code == 254) {
                sum += image->PaletteColour(image->rle.at(at + 1));
                if (image->HasPaletteAlpha()) sum += image->PaletteAlpha(image->rle.at(at + 1));
                x += image->rle.at(at + 2), at += 3;
            } else {
                x += image->rle.at(at + 1), at += 2;
            }
            if (x > image->width) __builtin_trap();
        }
    }
    return static_cast<int>(sum & 0);
}
