#pragma once
// A layer of sprites in z order, drawn by the blitters: the engine's general 2D surface
// (menu pages and controls, the battle screen's text and markers, the HUD, the sprites over
// the 3D view). It turns sprite changes into dirty rectangles: a sprite invalidates its old
// rectangle when it first changes in a frame, and the layer invalidates its new one when the
// frame is prepared, so only the cells a sprite left and entered are redrawn.

#include <cstdint>
#include <string_view>

#include "engine/layers/layer.h"
#include "engine/sprite/spriteanim.h"
#include "engine/layers/zpairlist.h"

namespace engine {

class SpriteLayer : public Layer, public SpriteOwner {
public:
    SpriteLayer();
    // Deletes every sprite the layer holds.
    ~SpriteLayer() override;

    // The layer takes sprite (null is ignored) at (x, y, z), shows frame when it is not 0,
    // sets flags to (flags | setFlags) & ~clearFlags and invalidates its rectangle.
    void AddSprite(SpriteAnimation *sprite, int x, int y, uint32_t z, int frame, uint32_t setFlags,
                   uint32_t clearFlags);
    // A new sprite of the ".spr" name (a missing file is fatal), added as AddSprite does;
    // its rectangle is invalidated by the next PrepareDraw.
    SpriteAnimation *AddSpriteFile(std::u16string_view name, int x, int y, uint32_t z, int frame, uint32_t setFlags,
                                   uint32_t clearFlags);
    // A new sprite showing the image name (a missing file is fatal); an image with an alpha
    // plane gets ALPHA_PIXEL in the sprite and its definition.
    SpriteAnimation *AddBitmap(std::u16string_view name, int x, int y, uint32_t z);
    // Invalidates, takes out and deletes a sprite of this layer.
    void Remove(SpriteAnimation *sprite);
    // Invalidates and takes out a sprite of this layer; the caller owns it again.
    void Detach(SpriteAnimation *sprite);
    // Deletes every sprite, invalidating each one's rectangle (fewer than 20) or the layer.
    void Clear();
    void RemoveAll() { Clear(); }
    // Deletes every sprite without invalidating anything.
    void DeleteAll();

    // Reports the sprite's current rectangle to the stack, unless the whole layer is
    // already to be redrawn or the layer is in no stack.
    void InvalidateSprite(SpriteAnimation *sprite) override;
    // Moves the sprite to z in the drawing order.
    void ReinsertSprite(SpriteAnimation *sprite, uint32_t z) override;
    // Shows frame, invalidating when it differs from the sprite's.
    void SetSpriteFrame(SpriteAnimation *sprite, int frame);
    // Shows or hides (the low 8 bits of show as a truth value), invalidating on a change.
    void ShowSprite(SpriteAnimation *sprite, int show);
    // Gives level to every sprite with ALPHA_AUTO and keeps it (low 8 bits).
    void SetLevel(int level);
    int Level() const { return level_; }

    // The topmost sprite at (x, y) by its hit-test flags (HIT_RECT, HIT_DISTANCE), skipping
    // skip; null when none is hit.
    SpriteAnimation *HitTest(int x, int y, const SpriteAnimation *skip) const;

    // Invalidates the new rectangles of the sprites changed since the last frame.
    void PrepareDraw() override;
    // Draws the sprites, lowest z first, inside target.clip.
    void Draw(const SurfaceDesc &target) override;

    const ZPairList<SpriteAnimation> &Sprites() const { return sprites_; }

private:
    Rect SpriteRect(const SpriteAnimation &sprite) const;

    ZPairList<SpriteAnimation> sprites_{true};
    int level_ = 32;
};

}  // namespace engine
