#pragma once
// The cockpit overlay's run-length stream: an image's pixels in order, row after row with
// no row breaks, as runs of opaque pixels copied word for word and gaps of key pixels
// skipped. Words of the stream:
//   0xFFFF               the end
//   n (1..0x7FFF)        n opaque RGB565 pixels follow
//   0x8000 | n (1..32766) skip n key pixels

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/layers/surfacedesc.h"

namespace frontend {

constexpr uint16_t RLE_END = 0xFFFF;
constexpr uint16_t RLE_SKIP = 0x8000;
constexpr uint32_t RLE_MAX_OPAQUE = 0x7FFF;  // pixels one count word can carry
constexpr uint32_t RLE_MAX_SKIP = 32766;     // pixels one skip word can carry

// Where the walk for one image row starts: the token covering the row's first pixel, as
// its word index in the stream and the image pixel it starts at.
struct RleRowStart {
    uint32_t word = 0;
    uint32_t pixel = 0;
};

// The stream of count pixels (key COLOR_KEY): long key runs become several skip words and
// long opaque runs several count words; ends with RLE_END. The result holds no spare
// capacity.
std::vector<uint16_t> EncodeColourKeyRleStream(const uint16_t *pixels, size_t count);

// One entry per row of a width by height image for a stream made by the encoder; rows the
// stream does not reach start at its end word.
std::vector<RleRowStart> IndexColourKeyRle(const std::vector<uint16_t> &stream, int width, int height);

// Draws the stream of a width by height image with its top-left pixel at (x, y) of target,
// writing only inside target.clip (which lies inside the target); rows are width pixels
// apart in the image and target.yPitch bytes apart in the target. rows is the stream's
// index. The stream must be well formed (as the encoder makes it).
void DrawColourKeyRle(const engine::SurfaceDesc &target, const std::vector<uint16_t> &stream,
                      const std::vector<RleRowStart> &rows, int width, int height, int x, int y);

}  // namespace frontend
