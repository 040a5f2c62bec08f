/*
 * Holds one sprite's state: its shared definition, position, look and running animation. The load
 * methods swap the definition, a counted reference in the cache, and take over its size and
 * defaults. Setters return early when nothing changes and otherwise call MarkDirty, which tells
 * the layer once; those that move or reshape the sprite do so before writing the new value, while
 * GetRect still gives the old box. Animate, called once per tick, walks the letters of an
 * animation's intro, loop and outro and shows each through SetFrame.
 */
#include "engine/sprite/spriteanim.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitrotozoom.h"
#include "engine/blit/blitter.h"
#include "engine/image/image.h"
#include "engine/image/imagecache.h"
#include "engine/core/random.h"
#include "engine/sprite/spritedefcache.h"
#include "engine/core/textutil.h"

namespace engine {

namespace {

constexpr size_t MAX_NARROW_NAME = 263;

// Names over the limit are cut to it, not refused.
std::u16string WidenName(std::string_view name) { return NarrowToWide(name.substr(0, std::min(name.size(), MAX_NARROW_NAME))); }

// An unnamed definition over image with the plain defaults.
std::unique_ptr<SpriteDef> PlainDefinition(ImageCache &images, Image *image) {
    auto definition = std::make_unique<SpriteDef>(&images, image);
    definition->defaultFlags = 0;
    // A frame height of 0 means the whole image is one frame: SetFrame then does nothing, and the
    // sprite's height is the image's.
    definition->frameHeight = 0;
    definition->defaultLevel = 32;
    definition->defaultFrame = 0;
    definition->defaultAngle = 0;
    // Zoom has 10 fraction bits, so 1024 is a scale of 1.0.
    definition->defaultZoom = 1024;
    return definition;
}

}  // namespace

SpriteAnimation::SpriteAnimation(SpriteDefCache *cache) : cache_(cache ? cache : EngineSpriteDefCache()) { Reset(); }

SpriteAnimation::~SpriteAnimation() { ReleaseDefinition(); }

void SpriteAnimation::ReleaseDefinition() {
    // The reference goes back to the cache it came from, so this must run before cache_ is
    // changed. Clearing the pointer makes a second call harmless.
    if (definition_ && cache_) cache_->Release(definition_);
    definition_ = nullptr;
}

Image *SpriteAnimation::GetImage() const { return definition_ ? definition_->image : nullptr; }

// Needs a definition. The position and the animation state are not touched.
void SpriteAnimation::TakeDefinitionDefaults() {
    frameOffset = 0;
    level = definition_->defaultLevel;
    angle = definition_->defaultAngle;
    flags = definition_->defaultFlags;
    zoom = definition_->defaultZoom;
    const Image *image = definition_->image;
    w = image ? image->width : 0;
    if (definition_->frameHeight == 0) {
        frame = 0;
        h = image ? image->height : 0;
    } else {
        h = definition_->frameHeight;
        // With frame at -1, SetFrame cannot take the default frame for the one already shown and
        // return early, which would leave frameOffset at 0 for a frame further down the image.
        frame = -1;
        SetFrame(definition_->defaultFrame);
    }
}

void SpriteAnimation::Reset() {
    frameOffset = 0;
    if (!definition_) {
        flags = 0;
        level = 32;
        zoom = 1024;
        angle = 0;
        frame = 0;
    } else {
        TakeDefinitionDefaults();
    }
    x = y = 0;
    z = 0;
    current = queued = -1;
    countdown = 0;
}

bool SpriteAnimation::Load(std::u16string_view name, bool required, bool doubled) {
    // The old definition goes first, so after a failed load the sprite has none.
    ReleaseDefinition();
    if (!cache_) return false;
    definition_ = cache_->Get(name, doubled ? IMG_DOUBLED : 0, required);
    if (!definition_) return false;
    TakeDefinitionDefaults();
    return true;
}

bool SpriteAnimation::LoadNarrow(std::string_view name, bool required, bool doubled) {
    return Load(WidenName(name), required, doubled);
}

bool SpriteAnimation::LoadBitmap(std::u16string_view name, bool required, bool doubled) {
    ReleaseDefinition();
    if (!cache_) return false;
    Image *image = cache_->Images().Acquire(name, doubled ? IMG_DOUBLED : 0, required);
    if (!image) return false;
    // The image comes from Acquire here, whereas WrapImage is handed one and adds its own
    // reference.
    definition_ = cache_->AddUnnamed(PlainDefinition(cache_->Images(), image));
    flags = 0;
    w = image->width;
    h = image->height;
    level = 32;
    angle = 0;
    zoom = 1024;
    frameOffset = 0;
    return true;
}

bool SpriteAnimation::LoadBitmapNarrow(std::string_view name, bool required, bool doubled) {
    return LoadBitmap(WidenName(name), required, doubled);
}

bool SpriteAnimation::LoadBitmapAt(std::u16string_view name, int newX, int newY, uint32_t newZ, uint32_t newFlags,
                                   bool required, bool doubled) {
    if (!LoadBitmap(name, required, doubled)) return false;
    if (newFlags != 0) {
        flags = newFlags;
        // The definition was just made by LoadBitmap; giving it the flags too means a later Reset
        // restores them. With newFlags 0 both stay 0.
        definition_->defaultFlags = newFlags;
    }
    x = newX;
    y = newY;
    z = newZ;
    return true;
}

void SpriteAnimation::WrapImage(Image *image) {
    // Without an image or a cache the sprite keeps the definition it has.
    if (!image || !cache_) return;
    ReleaseDefinition();
    ImageCache &images = cache_->Images();
    std::unique_ptr<SpriteDef> definition = PlainDefinition(images, image);
    // One frame as tall as the image, so 0 is the only frame SetFrame accepts.
    definition->frameHeight = image->height;
    definition_ = cache_->AddUnnamed(std::move(definition));
    images.AddRef(image);
    level = 32;
    angle = 0;
    zoom = 1024;
    frameOffset = 0;
    flags = 0;
    x = y = 0;
    z = 0;
    w = image->width;
    h = image->height;
}

void SpriteAnimation::CopyFrom(const SpriteAnimation &other) {
    ReleaseDefinition();
    cache_ = other.cache_;
    definition_ = other.definition_;
    if (definition_ && cache_) cache_->AddRef(definition_);
    // The copy belongs to no layer. This is cleared before Reset, whose SetFrame may call
    // MarkDirty and would otherwise reach the old layer.
    layer = nullptr;
    dirty = 0;
    Reset();
    current = queued = -1;
    // Reset has taken the size and defaults from the shared definition; the other sprite's current
    // look now replaces those defaults. Its position and running animation are not copied.
    flags = other.flags;
    level = other.level;
    zoom = other.zoom;
    angle = other.angle;
    frame = other.frame;
    frameOffset = other.frameOffset;
}

void SpriteAnimation::SetFrame(int f) {
    if (!definition_ || definition_->frameHeight == 0 || !definition_->image) return;
    const Image &image = *definition_->image;
    // Rows that do not fill a whole frame are ignored: an image 100 high with frames of 32 has
    // frames 0 to 2.
    const uint32_t count = static_cast<uint32_t>(image.height) / static_cast<uint32_t>(definition_->frameHeight);
    if (count == 0) return;
    // -1 asks for a random frame; other values out of range leave the current frame as it is.
    if (f == -1) f = static_cast<int>(static_cast<uint32_t>(Rand()) % count);
    if (f == frame || f < 0 || static_cast<uint32_t>(f) >= count) return;
    frame = f;
    // Counted in pixels from the image's start: width 40, frame height 32 and frame 2 give 40 * 32
    // * 2 = 2560.
    frameOffset = image.width * definition_->frameHeight * f;
    MarkDirty();
}

void SpriteAnimation::SetPosition(int newX, int newY, int newZ) {
    if (newX == SPRITE_KEEP) newX = x;
    if (newY == SPRITE_KEEP) newY = y;
    const uint32_t zKey = newZ == SPRITE_KEEP ? z : static_cast<uint32_t>(newZ);
    if (newX == x && newY == y && zKey == z) return;
    MarkDirty();
    x = newX;
    y = newY;
    // The layer gets the new key as an argument while the sprite still carries the old one; z is
    // written only afterwards.
    if (zKey != z && layer) layer->ReinsertSprite(this, zKey);
    z = zKey;
}

void SpriteAnimation::SetRotation(int newAngle) {
    if (newAngle == angle) return;
    MarkDirty();
    angle = newAngle;
}

void SpriteAnimation::SetVisible(bool isVisible) {
    const uint32_t newFlags = isVisible ? flags & ~INVISIBLE : flags | INVISIBLE;
    if (newFlags == flags) return;
    MarkDirty();
    flags = newFlags;
}

void SpriteAnimation::AddFlags(uint32_t bits) {
    if ((flags & bits) == bits) return;
    MarkDirty();
    flags |= bits;
}

void SpriteAnimation::SetLevel(int newLevel) {
    // Only the low byte counts, so 300 becomes 44; AddLevel is the one that clamps to 0..32.
    const uint8_t low = static_cast<uint8_t>(newLevel & 0xFF);
    if (low == level) return;
    MarkDirty();
    level = low;
}

bool SpriteAnimation::AddLevel(int delta) {
    // From level 30 a delta of 5 gives 32 and true; the next such call returns false, so a fade
    // can run until this returns false.
    const int wanted = std::clamp(static_cast<int>(level) + delta, 0, 32);
    if (wanted == level) return false;
    SetLevel(wanted);
    return true;
}

void SpriteAnimation::MarkDirty() {
    // While dirty stays set, further changes do not call the layer again. The flag is set even
    // without a layer.
    if (layer && !dirty) layer->InvalidateSprite(this);
    dirty = 1;
}

Rect SpriteAnimation::GetRect(int ox, int oy) const {
    // Run-length images are only ever drawn 1:1.
    const Image *image = GetImage();
    const uint32_t mode = image && image->IsRle() ? 0 : flags & RZ_MASK;
    // Rounded to the nearest pixel: zoom 1536 and width 33 give (50688 + 512) >> 10 = 50, for an
    // exact 49.5.
    const int zw = static_cast<int>((static_cast<uint32_t>(zoom) * static_cast<uint32_t>(w) + 512) >> 10);
    const int zh = static_cast<int>((static_cast<uint32_t>(zoom) * static_cast<uint32_t>(h) + 512) >> 10);
    int left = x - ox, top = y - oy, width, height;
    if (mode == 0 || mode == RZ_ZOOMED || mode == RZ_HQZOOMED) {
        if (mode == 0) {
            width = w;
            height = h;
        } else {
            width = zw + 2;
            height = zh + 2;
        }
        // With no right, bottom or centre flag, the position is the box's left and top edge.
        // Centring adds a pixel: a width of 20 becomes 21 and starts 10 to the left of the
        // position.
        const uint32_t horizontal = flags & GRAB_HORIZONTAL_MASK, vertical = flags & GRAB_VERTICAL_MASK;
        if (horizontal == GRAB_RIGHT) {
            left -= width;
        } else if (horizontal == GRAB_HCENTER) {
            width += 1;
            left -= width / 2;
        }
        if (vertical == GRAB_BOTTOM) {
            top -= height;
        } else if (vertical == GRAB_VCENTER) {
            height += 1;
            top -= height / 2;
        }
    } else {
        // A rotated box is always centred on the position; its size follows how far the
        // angle lies from a quarter turn.
        const int d = std::abs(angle % 0xB40000 - 0x5A0000);
        // Angles are degrees times 65536, so for angles from 0 up d is the distance from 90
        // degrees within a half turn. Angle 0 gives 90, above 80, and the nearly upright box; 30
        // degrees gives 60, not above 70, and a width based on the longer side.
        if (d > 0x500000) {
            width = 4 * zw / 3 + 2;
            height = 4 * zh / 3 + 2;
        } else {
            const int s = d <= 0x460000 ? std::max(zw, zh) : zw;
            width = 3 * s / 2 + 2;
            height = 3 * zh / 2 + 2;
        }
        width += 1;
        height += 1;
        // The anchor point is kept, since left and top are about to become the box's corner while
        // the bounds below are worked out from the anchor.
        const int cx = left, cy = top;
        left -= width / 2;
        top -= height / 2;
        // That box can miss what is drawn: corners of long sprites and of zooms above 1.0
        // in the rotated blit, and the plain blit that mixed zoom modes get at zoom 1.0. It
        // grows to hold them, so that a moving sprite leaves no trail.
        Rect drawn;
        const bool rotated = mode == RZ_ROTOZOOMED && RotoZoomBounds(w, h, angle, zoom, cx, cy, drawn);
        const bool plain = !rotated && (flags & (RZ_ZOOMED | RZ_HQZOOMED)) && zoom == 1024;
        if (plain) {
            int plainLeft, plainTop;
            AnchorTopLeft(flags, cx, cy, w, h, plainLeft, plainTop);
            drawn = {plainLeft, plainTop, plainLeft + w, plainTop + h};
        }
        if (rotated || plain) {
            // The result is the union of both boxes: 0..10 and -3..8 give -3..10, a width of 13.
            const int right = std::max(left + width, drawn.right), bottom = std::max(top + height, drawn.bottom);
            left = std::min(left, drawn.left);
            top = std::min(top, drawn.top);
            width = right - left;
            height = bottom - top;
        }
    }
    return {left, top, left + width, top + height};
}

bool SpriteAnimation::PointInside(int px, int py, int ox, int oy) const {
    const Rect r = GetRect(ox, oy);
    // Right and bottom edges lie outside: a box from 10 with width 5 holds 10 to 14. The test is
    // on the box, margins included, not on the image's pixels.
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

void SpriteAnimation::PlayAnimation(std::string_view name) {
    const int index = definition_ ? definition_->FindAnimation(name) : -1;
    // An unknown name only empties the queue; what is playing goes on.
    if (index < 0) {
        queued = -1;
        return;
    }
    const AnimationRecord &record = definition_->animations[static_cast<size_t>(index)];
    // A running animation is not cut off: the new one waits in queued, replacing any that waited
    // there, until Animate reaches the end of a part.
    if (current != -1) {
        queued = index;
        queuedDelay = record.delay;
        return;
    }
    current = index;
    letter = 0;
    countdown = 0;
    queued = -1;
    // Starts at the first part that has letters: 0 is the intro, 1 the loop, 2 the outro. With
    // countdown at 0, the next Animate shows its first letter.
    phase = !record.intro.empty() ? 0 : !record.loop.empty() ? 1 : 2;
}

void SpriteAnimation::StartQueued() {
    current = queued;
    letter = 0;
    // Set to the intro even if that is empty, as Animate skips empty parts itself.
    phase = 0;
    queued = -1;
}

const AnimationRecord *SpriteAnimation::Record(int index) const {
    // A sprite keeps its animation state across Load, so an index may name no record of
    // the definition it holds now.
    if (!definition_ || index < 0 || index >= static_cast<int>(definition_->animations.size())) return nullptr;
    return &definition_->animations[static_cast<size_t>(index)];
}

void SpriteAnimation::Animate() {
    const AnimationRecord *record = Record(current);
    if (!record) return;
    // A delay of 2 shows a new letter on every third call: one call sets the frame, two count
    // down.
    if (countdown > 0) {
        --countdown;
        return;
    }
    // The order of these tests lets one call pass over several empty parts; 3 means nothing is
    // left to show, and the queued animation, if there is one, takes over.
    if (phase == 0 && record->intro.empty()) phase = 1;
    if (phase == 1 && record->loop.empty()) phase = 2;
    if (phase == 2 && record->outro.empty()) phase = 3;
    if (phase == 3) {
        current = queued;
        countdown = queuedDelay;
        letter = 0;
        phase = 0;
        queued = -1;
        return;
    }

    const std::string &letters = phase == 0 ? record->intro : phase == 1 ? record->loop : record->outro;
    // 'A' is frame 0 and 'C' frame 2. The bound is checked because letter may come from an
    // animation of an earlier definition.
    if (static_cast<size_t>(letter) < letters.size())
        SetFrame(static_cast<unsigned char>(letters[static_cast<size_t>(letter)]) - 'A');
    ++letter;
    // At the end of a part: an intro leads into the loop and a loop repeats until something is
    // queued. The outro, if there is one, then plays before the queued animation starts.
    if (letter >= static_cast<int>(letters.size())) {
        if (phase == 2) {
            if (queued != -1) StartQueued();
            else current = -1;  // the sprite keeps its last frame
        } else if (queued == -1) {
            if (phase == 0) phase = 1;
            letter = 0;
        } else if (!record->outro.empty()) {
            phase = 2;
            letter = 0;
        } else {
            StartQueued();
        }
    }
    // Looked up again because current may have just changed; the frame on show is then held for
    // the new animation's delay.
    if (const AnimationRecord *now = Record(current)) countdown = now->delay;
}

}  // namespace engine
