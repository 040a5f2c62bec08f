// Feeds arbitrary bytes to the BMP reader under each kind of load flags.
#include <cstddef>
#include <cstdint>

#include "engine/image/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    for (uint32_t flags : {0x800u, 0x10800u, 0x200400u}) {
        const std::unique_ptr<engine::Image> image = engine::LoadBmp(file, flags);
        if (image && image->pixels.size() != static_cast<size_t>(image->width) * image->height) __builtin_trap();
    }
    return 0;
}
