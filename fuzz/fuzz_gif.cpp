// Feeds arbitrary bytes to the GIF decoder.
#include <cstddef>
#include <cstdint>

#include "engine/image/gifdecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    render3d::GifImage image;
    const int result = render3d::DecodeGif(std::span<const uint8_t>(data, size), &image);
    if (result < render3d::GIF_DONE || result > render3d::GIF_DAMAGED_DATA) __builtin_trap();
    // Checked whatever the result was: a decode that fails partway must still leave exactly one
    // index per pixel, and an image without area must hold none.
    if (image.indices.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
    if (render3d::GifDecoder::Shared().ColorCount() > 256) __builtin_trap();
    return 0;
}
