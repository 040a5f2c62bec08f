#pragma once
// The 1:1 blit of a run-length "RL" image frame, drawn straight from its codes.
//
// Codes of a row: 0 one transparent pixel; 1 to 253 one pixel of that palette entry;
// 254 i n: n pixels of entry i; 255 n: n transparent pixels.

#include <cstddef>
#include <cstdint>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitter.h"

namespace engine {

struct Image;
class SpriteAnimation;

// One frame of a run-length image. The caller keeps the block alive for the call.
struct RleFrame {
    const uint8_t *block = nullptr;   // palette (colours little-endian u16), palette alpha, row codes
    size_t blockSize = 0;
    const uint32_t *rows = nullptr;   // offset in block of each stored row's first code
    int rowCount = 0;
    int colours = 0;
    bool paletteAlpha = false;        // colours alpha bytes (0 to 32) follow the palette
    int firstRow = 0;                 // the frame's first stored row
    int width = 0, height = 0;        // frame size
};

// The w by h frame of a run-length image starting at pixel frameOffset (its first stored
// row is frameOffset / image width).
RleFrame RleFrameOf(const Image &image, int frameOffset, int w, int h);

// Draws frame anchored at (job.x, job.y) into target inside job.clip. A palette with alpha
// bytes turns ALPHA_PIXEL on (callers keep that in the sprite, see RleFlags); without them
// ALPHA_PIXEL is ignored. BLT_DYNAMIC is resolved by the brightness under the sprite.
// Modes the run-length blit does not list draw nothing. Decoding never leaves a row's codes.
void BlitRleFrame(const SurfaceDesc &target, const RleFrame &frame, const BlitJob &job);

// Draws a sprite whose image is run-length through window (see BlitPlain); a palette with
// alpha bytes sets ALPHA_PIXEL in the sprite for good.
void BlitRle(const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window);

// The sprite flags after a run-length blit of frame: ALPHA_PIXEL set when the palette has alpha.
inline uint32_t RleFlags(const RleFrame &frame, uint32_t flags) {
    return frame.paletteAlpha ? flags | ALPHA_PIXEL : flags;
}

}  // namespace engine
