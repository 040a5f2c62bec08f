/*
 * Owns a z-ordered list of sprites, reports the areas they change to the layer stack and draws
 * them. Changes arrive in two ways: some methods invalidate a sprite's rectangle at once, others
 * set its dirty flag, which PrepareDraw turns into a rectangle before drawing. While the whole
 * layer is dirty, single rectangles are skipped. Drawing walks the list forwards and hit testing
 * walks it backwards, so the sprite drawn last is found first.
 */
#include "engine/sprite/spritelayer.h"

#include <cstdlib>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitter.h"
#include "engine/image/image.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spritedef.h"

namespace engine {

namespace {

// With this many sprites or more, Clear redraws the whole layer instead of each sprite.
constexpr int CLEAR_ONE_BY_ONE = 20;

}  // namespace

SpriteLayer::SpriteLayer() {
    kind = LAYER_KIND_SPRITE;
    flags = LAYER_SCROLL_REDRAWS | LAYER_STACK_SIZED | LAYER_FOLLOWS_SCROLL;
}

SpriteLayer::~SpriteLayer() { sprites_.DeleteAll(); }

Rect SpriteLayer::SpriteRect(const SpriteAnimation &sprite) const {
    // A layer at X 10 scrolled by 30 passes a horizontal offset of 20.
    return sprite.GetRect(ScrollX() - X(), ScrollY() - Y());
}

// The layer owns the sprite from here on. A frame of 0 keeps the sprite's current frame, and a bit
// in both setFlags and clearFlags ends up clear. The rectangle is reported last because it depends
// on the position set above.
void SpriteLayer::AddSprite(SpriteAnimation *sprite, int x, int y, uint32_t z, int frame, uint32_t setFlags,
                            uint32_t clearFlags) {
    if (!sprite) return;
    sprite->x = x;
    sprite->y = y;
    sprite->z = z;
    if (frame != 0) sprite->SetFrame(frame);
    sprite->layer = this;
    sprite->flags = (sprite->flags | setFlags) & ~clearFlags;
    sprites_.Insert(sprite, z);
    InvalidateSprite(sprite);
}

SpriteAnimation *SpriteLayer::AddSpriteFile(std::u16string_view name, int x, int y, uint32_t z, int frame,
                                            uint32_t setFlags, uint32_t clearFlags) {
    auto *sprite = new SpriteAnimation();
    sprite->Load(name, true, false);
    // Leaves the reporting to the next PrepareDraw instead of invalidating now.
    sprite->dirty = 1;
    sprite->x = x;
    sprite->y = y;
    sprite->z = z;
    if (frame != 0) sprite->SetFrame(frame);
    sprite->layer = this;
    sprite->flags = (sprite->flags | setFlags) & ~clearFlags;
    sprites_.Insert(sprite, z);
    return sprite;
}

SpriteAnimation *SpriteLayer::AddBitmap(std::u16string_view name, int x, int y, uint32_t z) {
    auto *sprite = new SpriteAnimation();
    sprite->LoadBitmapAt(name, 0, 0, 0, 0, true, false);
    sprite->x = x;
    sprite->y = y;
    sprite->z = z;
    sprite->layer = this;
    sprite->dirty = 1;
    const Image *image = sprite->GetImage();
    // LoadBitmapAt gave this sprite a new definition, so changing its defaults touches no other
    // sprite. Setting the bit there too lets it survive a Reset.
    if (image && image->HasAlphaPlane()) {
        sprite->flags |= ALPHA_PIXEL;
        if (sprite->Definition()) sprite->Definition()->defaultFlags |= ALPHA_PIXEL;
    }
    sprites_.Insert(sprite, z);
    return sprite;
}

// The area must be reported while the sprite still exists to compute it. The pointer is dead
// afterwards.
void SpriteLayer::Remove(SpriteAnimation *sprite) {
    InvalidateSprite(sprite);
    sprites_.Remove(sprite);
    delete sprite;
}

// Ownership goes back to the caller, who must delete the sprite or add it to a layer again.
void SpriteLayer::Detach(SpriteAnimation *sprite) {
    InvalidateSprite(sprite);
    sprites_.Remove(sprite);
    sprite->layer = nullptr;
}

void SpriteLayer::Clear() {
    // 19 sprites are reported one by one, 20 cause a full redraw. Either way this comes before the
    // deletion, since the rectangles are read from the sprites.
    if (sprites_.Count() < CLEAR_ONE_BY_ONE) {
        for (const auto &pair : sprites_) InvalidateSprite(pair.object);
    } else {
        Invalidate();
    }
    sprites_.DeleteAll();
}

// Reports no area, unlike Clear: a caller that needs the old pictures gone must invalidate the
// layer itself.
void SpriteLayer::DeleteAll() { sprites_.DeleteAll(); }

void SpriteLayer::InvalidateSprite(SpriteAnimation *sprite) {
    if (wholeLayerDirty || !Owner()) return;
    Owner()->Invalidate(SpriteRect(*sprite));
}

void SpriteLayer::ReinsertSprite(SpriteAnimation *sprite, uint32_t z) {
    // A sprite that is not in this list is left alone rather than inserted. The sprite's own z
    // field is not updated here.
    if (!sprites_.Remove(sprite)) return;
    sprites_.Insert(sprite, z);
}

void SpriteLayer::SetSpriteFrame(SpriteAnimation *sprite, int frame) {
    if (frame == sprite->frame) return;
    sprite->SetFrame(frame);
    InvalidateSprite(sprite);
}

void SpriteLayer::ShowSprite(SpriteAnimation *sprite, int show) {
    const bool visible = !(sprite->flags & INVISIBLE);
    // The low byte of show decides: 1 shows, while 0 and 0x100 both hide. Nothing is invalidated
    // when the state already matches.
    if (((show & 0xFF) != 0) == visible) return;
    if (show & 0xFF) sprite->flags &= ~INVISIBLE;
    else sprite->flags |= INVISIBLE;
    InvalidateSprite(sprite);
}

void SpriteLayer::SetLevel(int level) {
    // Reaches the sprites present now; the methods that add sprites do not apply level_ to later
    // ones.
    for (const auto &pair : sprites_)
        if (pair.object->flags & ALPHA_AUTO) pair.object->SetLevel(level);
    level_ = level & 0xFF;
}

SpriteAnimation *SpriteLayer::HitTest(int x, int y, const SpriteAnimation *skip) const {
    for (int i = sprites_.Count() - 1; i >= 0; --i) {
        SpriteAnimation *sprite = sprites_[i].object;
        if (sprite == skip) continue;
        if ((sprite->flags & HIT_RECT) &&
            sprite->PointInside(x + ScrollX(), y + ScrollY(), -(ScrollX() + X()), -(ScrollY() + Y())))
            return sprite;
        // Horizontal and vertical distances are added, which makes the hit area a diamond. For a
        // sprite at (100, 100) with w 20, the point (110, 105) has distance 15 and hits; (110,
        // 110) has 20 and misses.
        if ((sprite->flags & HIT_DISTANCE) && std::abs(sprite->x - x) + std::abs(sprite->y - y) < sprite->w)
            return sprite;
    }
    return nullptr;
}

void SpriteLayer::PrepareDraw() {
    if (wholeLayerDirty) {
        wholeLayerDirty = 0;
        // The full redraw covers these changes, but the flags must still be cleared, or MarkDirty
        // would take later changes as already reported.
        for (const auto &pair : sprites_) pair.object->dirty = 0;
        return;
    }
    for (const auto &pair : sprites_) {
        SpriteAnimation *sprite = pair.object;
        if (!sprite->dirty) continue;
        // MarkDirty reported the rectangle held before the change; this adds the one held now, so
        // both places are redrawn.
        if (Owner()) Owner()->Invalidate(SpriteRect(*sprite));
        sprite->dirty = 0;
    }
}

void SpriteLayer::Draw(const SurfaceDesc &target) {
    const BlitWindow window = LayerWindow(*this, target);
    for (const auto &pair : sprites_) {
        SpriteAnimation &sprite = *pair.object;
        if (sprite.flags & INVISIBLE) continue;
        if ((sprite.flags & ALPHA_LAYER) && sprite.level == 0) continue;
        // Run-length images have only the 1:1 form: they lose their zoom mode, so that
        // their rectangle is the one drawn.
        const Image *image = sprite.GetImage();
        if (image && image->IsRle()) sprite.flags &= ~RZ_MASK;
        const uint32_t mode = sprite.flags & RZ_MASK;
        // A zoom of 1024 is 1.0, so the plain blit serves without scaling.
        if ((sprite.flags & (RZ_ZOOMED | RZ_HQZOOMED)) && sprite.zoom == 1024) {
            BlitPlain(this, target, sprite, window);
        } else if ((sprite.flags & RZ_ROTOZOOMED) && sprite.zoom == 1024 && sprite.angle == 0) {
            // A rotated sprite is always centred on its position.
            const uint32_t anchors = sprite.flags & GRAB_MASK;
            // The anchor bits are swapped for this one blit and put back after it, so the sprite
            // keeps its own anchors for later rectangles.
            sprite.flags = (sprite.flags & ~GRAB_MASK) | GRAB_CENTER;
            BlitPlain(this, target, sprite, window);
            sprite.flags = (sprite.flags & ~GRAB_MASK) | anchors;
        } else if (mode == 0) {
            BlitPlain(this, target, sprite, window);
        } else if (mode == RZ_ZOOMED) {
            BlitZoomed(this, target, sprite, window);
        } else if (mode == RZ_ROTOZOOMED) {
            BlitRotoZoom(this, target, sprite, window);
        } else if (mode == RZ_HQZOOMED) {
            BlitZoomedHQ(this, target, sprite, window);
        }
    }
}

}  // namespace engine
