/*
 * Turns a sprite and a window into a clipped job and a source frame, then hands both to one of the
 * frame-level blits. BlitSprite supplies a missing window and picks an entry from the sprite's RZ_
 * bits; the entries for plain images go through BlitWith, which lets PrepareSprite reject
 * undrawable sprites and diverts run-length images to BlitRle. The sprite's flags are shared
 * state: drawing can change them, and the change outlasts the call.
 */
#include "engine/blit/blitter.h"

#include <algorithm>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitplain.h"
#include "engine/blit/blitrle.h"
#include "engine/blit/blitrotozoom.h"
#include "engine/blit/blitterpixel_local.h"
#include "engine/blit/blitzoom.h"
#include "engine/image/image.h"
#include "engine/layers/layer.h"
#include "engine/sprite/spriteanim.h"

namespace engine {

PixelFrame FrameOf(const Image &image, int frameOffset, int w, int h) {
    PixelFrame frame;
    frame.image = image.pixels.data();
    frame.alpha = image.HasAlphaPlane() ? image.alpha.data() : nullptr;
    frame.stride = image.width;
    // The averaging zoom clamps its samples to this count, since they can fall outside the frame.
    frame.imagePixels = static_cast<int>(image.pixels.size());
    frame.frameOffset = frameOffset;
    frame.width = w;
    frame.height = h;
    return frame;
}

void AnchorTopLeft(uint32_t flags, int x, int y, int w, int h, int &left, int &top) {
    left = x;
    top = y;
    // Each anchor counts only when its bits hold exactly one value.
    const uint32_t horizontal = flags & GRAB_HORIZONTAL_MASK;
    // Halves round down: a width of 5 centred on x = 10 gives left = 8.
    if (horizontal == GRAB_RIGHT) left -= w;
    else if (horizontal == GRAB_HCENTER) left -= w / 2;
    const uint32_t vertical = flags & GRAB_VERTICAL_MASK;
    if (vertical == GRAB_BOTTOM) top -= h;
    else if (vertical == GRAB_VCENTER) top -= h / 2;
}

uint32_t MeanBrightness(const SurfaceDesc &target, const Rect &area) {
    uint64_t sum = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint16_t *row = TargetPixel(target, area.left, y);
        const int n = area.Width();
        for (int i = 0; i < n; ++i) sum += PixelBrightness(row[i]);
    }
    // An empty area would divide by zero here. A white pixel adds 248 + 252 + 248 = 748, so the
    // mean tops out at 249, not 255.
    const uint64_t pixels = static_cast<uint64_t>(area.Width()) * static_cast<uint64_t>(area.Height());
    return static_cast<uint32_t>(sum / (3 * pixels));
}

uint32_t ResolveDynamic(uint32_t flags, const SurfaceDesc &target, const Rect &area) {
    // Leaving early spares reading the target, and means area must be non-empty only when
    // BLT_DYNAMIC is set.
    if (!(flags & BLT_DYNAMIC)) return flags;
    return (flags & ~BLT_DYNAMIC) | (MeanBrightness(target, area) < 128 ? BLT_LIGHTEN : BLT_DARKEN);
}

BlitWindow LayerWindow(const Layer &layer, const SurfaceDesc &target) {
    BlitWindow window;
    // With the layer at 100 and scrolled by 30 the offset is -70, so a sprite at 50 lands on
    // target column 120.
    window.offsetX = layer.ScrollX() - layer.X();
    window.offsetY = layer.ScrollY() - layer.Y();
    window.clipLeft = std::max(layer.X(), target.clip.left);
    window.clipTop = std::max(layer.Y(), target.clip.top);
    window.clipRight = std::min(layer.X() + layer.Width(), target.clip.right);
    window.clipBottom = std::min(layer.Y() + layer.Height(), target.clip.bottom);
    return window;
}

namespace {

// The call's job for sprite; false when nothing can be drawn (no image, or a frame that
// does not lie inside the image, or nothing of the window inside the target).
bool PrepareSprite(const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window, const Image *&image,
                   BlitJob &job) {
    image = sprite.GetImage();
    if (!image || sprite.w <= 0 || sprite.h <= 0 || sprite.w > image->width || sprite.frameOffset < 0) return false;
    // One past the frame's last pixel, in 64 bits so the product cannot overflow. For image width
    // 100, offset 205 and a 20 by 10 frame: 205 + 900 + 20 = 1125. Run-length images skip the test
    // because their rows are codes, not width pixels each.
    const int64_t frameEnd = int64_t{sprite.frameOffset} + int64_t{sprite.h - 1} * image->width + sprite.w;
    if (!image->IsRle() && frameEnd > static_cast<int64_t>(image->pixels.size())) return false;
    // Must precede the copy into job.flags. It happens even if the clip test below then rejects
    // the sprite.
    if (!image->IsRle() && !image->HasAlphaPlane()) sprite.flags &= ~ALPHA_PIXEL;
    if (!IntersectRect(job.clip, window.Clip(), target.clip)) return false;
    job.flags = sprite.flags;
    job.x = sprite.x - window.offsetX;
    job.y = sprite.y - window.offsetY;
    job.level = sprite.level;
    job.zoom = sprite.zoom;
    job.angle = sprite.angle;
    return true;
}

using FrameBlit = void (*)(const SurfaceDesc &, const PixelFrame &, const BlitJob &);

void BlitWith(FrameBlit blit, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window) {
    const Image *image;
    BlitJob job;
    if (!PrepareSprite(target, sprite, window, image, job)) return;
    if (image->IsRle()) {
        // BlitRle prepares its own job; the one built above is dropped.
        BlitRle(target, sprite, window);
        return;
    }
    blit(target, FrameOf(*image, sprite.frameOffset, sprite.w, sprite.h), job);
}

}  // namespace

void BlitRle(const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window) {
    const Image *image;
    BlitJob job;
    // PrepareSprite must come first: its success guarantees that image is not null.
    if (!PrepareSprite(target, sprite, window, image, job) || !image->IsRle()) return;
    const RleFrame frame = RleFrameOf(*image, sprite.frameOffset, sprite.w, sprite.h);
    // The job's flags were copied earlier and miss this change; BlitRleFrame takes the palette's
    // alpha from frame itself.
    sprite.flags = RleFlags(frame, sprite.flags);
    BlitRleFrame(target, frame, job);
}

void BlitPlain(const Layer *, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window) {
    BlitWith(BlitPlainFrame, target, sprite, window);
}

void BlitZoomed(const Layer *, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window) {
    BlitWith(BlitZoomedFrame, target, sprite, window);
}

void BlitZoomedHQ(const Layer *, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window) {
    BlitWith(BlitZoomedHQFrame, target, sprite, window);
}

// The frame's centre lands on the job's position, so the GRAB_ bits have no effect, unlike in the
// zoomed blits, which anchor the scaled size.
void BlitRotoZoom(const Layer *, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow &window) {
    BlitWith(BlitRotoZoomFrame, target, sprite, window);
}

void BlitSprite(const Layer *layer, const SurfaceDesc &target, SpriteAnimation &sprite, const BlitWindow *window) {
    BlitWindow built;
    if (!window) {
        if (layer) {
            built = LayerWindow(*layer, target);
        } else {
            built.clipLeft = target.clip.left;
            built.clipTop = target.clip.top;
            built.clipRight = target.clip.right;
            built.clipBottom = target.clip.bottom;
        }
        window = &built;
    }
    const Image *image = sprite.GetImage();
    // Cleared before the switch, so a run-length sprite takes the plain case.
    if (image && image->IsRle()) sprite.flags &= ~RZ_MASK;
    switch (sprite.flags & RZ_MASK) {
        case 0: BlitPlain(layer, target, sprite, *window); break;
        // BlitZoomedHQ is never chosen here; callers wanting averaged samples call it directly.
        case RZ_ZOOMED: BlitZoomed(layer, target, sprite, *window); break;
        case RZ_ROTOZOOMED: BlitRotoZoom(layer, target, sprite, *window); break;
        default: break;
    }
}

}  // namespace engine
