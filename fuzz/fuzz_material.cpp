// Feeds arbitrary bytes to the material reader; a texture it accepts must cover the square
// the span fillers address.
#include <cstddef>
#include <cstdint>

#include "render3d/assets/materialfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto texture = render3d::ParseMaterial({data, size}, "fuzz");
    if (!texture) return 0;
    const size_t width = static_cast<size_t>(texture->width);
    if (width != (size_t(1) << texture->log2Width) || width > 256 || texture->texels.size() < width * width)
        __builtin_trap();
    return 0;
}
