#pragma once
// What the blitters share: the window a sprite is drawn through, the frame of pixels it
// shows, one call's sprite state, and the placement and brightness rules common to the
// plain and run-length blits.

#include <cstdint>

#include "engine/layers/rect.h"
#include "engine/layers/surfacedesc.h"

namespace engine {

struct Image;
class Layer;
class SpriteAnimation;

// The part of a target one sprite may touch. The offsets are subtracted from the sprite's
// position (a layer's scroll minus its position); the clip is in target coordinates, right
// and bottom exclusive.
struct BlitWindow {
    int offsetX = 0, offsetY = 0;
    int clipTop = 0, clipLeft = 0, clipRight = 0, clipBottom = 0;

    Rect Clip() const { return {clipLeft, clipTop, clipRight, clipBottom}; }
};

// One frame of a plain RGB565 image. The caller keeps the pixels alive for the call.
struct PixelFrame {
    const uint16_t *image = nullptr;  // the whole image, rows of stride pixels
    const uint8_t *alpha = nullptr;   // the image's alpha plane (levels 0 to 32), or null
    int stride = 0;                   // image width
    int imagePixels = 0;              // pixels in the whole image
    int frameOffset = 0;              // index of the frame's first pixel
    int width = 0, height = 0;        // frame size
};

// The w by h frame of a plain image starting at pixel frameOffset.
PixelFrame FrameOf(const Image &image, int frameOffset, int w, int h);

// One sprite as a blitter sees it for one call.
struct BlitJob {
    uint32_t flags = 0;   // blit flags
    int x = 0, y = 0;     // anchor point in target coordinates (position minus window offset)
    int level = 32;       // 0 to 32 for ALPHA_LAYER
    int zoom = 1024;      // 1024 = 1.0
    int angle = 0;        // 16.16 degrees
    Rect clip;            // where the sprite may draw, in target coordinates
};

// The top-left corner of a w by h picture anchored at (x, y) by the GRAB_ bits of flags.
void AnchorTopLeft(uint32_t flags, int x, int y, int w, int h, int &left, int &top);

// Mean brightness (channels widened to 8 bits) of the target's pixels in area (not empty,
// inside the target).
uint32_t MeanBrightness(const SurfaceDesc &target, const Rect &area);

// flags with BLT_DYNAMIC replaced by BLT_LIGHTEN over a dark area (mean below 128) or
// BLT_DARKEN over a bright one; flags unchanged without BLT_DYNAMIC.
uint32_t ResolveDynamic(uint32_t flags, const SurfaceDesc &target, const Rect &area);

// The window a sprite layer hands the blitters: offsets the layer's scroll minus its
// position, clip the layer's rectangle cut to target's clip.
BlitWindow LayerWindow(const Layer &layer, const SurfaceDesc &target);

// Sprite entries. Each draws the sprite's current frame through window, never outside the
// window's clip or target's clip; a sprite without an image, or whose frame does not lie
// inside its image, draws nothing. layer is not used for drawing. Run-length images always
// go to BlitRle (they have no zoomed or rotated form). ALPHA_PIXEL is removed from the
// sprite for good when its image has no alpha plane.
void BlitPlain(const Layer *layer, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window);
void BlitZoomed(const Layer *layer, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window);
void BlitZoomedHQ(const Layer *layer, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window);
void BlitRotoZoom(const Layer *layer, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window);
// The entry for sprites drawn outside a sprite layer: a null window is built from layer
// (with layer null too, the target's clip at offset 0). A run-length image loses its RZ_
// bits for good. Then by the zoom mode: plain, zoomed or rotated; any other draws nothing.
void BlitSprite(const Layer *layer, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow *window);

// The first target pixel of row y at column x (x pitch 2, rows y pitch bytes apart).
inline uint16_t *TargetPixel(const SurfaceDesc &target, int x, int y) { return target.PixelAt(x, y); }

}  // namespace engine
