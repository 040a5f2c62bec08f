#pragma once
// A sprite: one drawable instance of a sprite definition's picture, with its position, z
// order key, blit flags, level, zoom, angle, current frame and a running letter-string
// animation. Sprites usually live in a sprite layer, which owns them and turns their
// changes into dirty rectangles.

#include <cstdint>
#include <string_view>

#include "engine/layers/rect.h"

namespace engine {

class SpriteAnimation;
class SpriteDef;
struct AnimationRecord;
class SpriteDefCache;
struct Image;

// What a sprite needs of the layer that holds it.
class SpriteOwner {
public:
    // Invalidates the sprite's current rectangle in the layer's stack.
    virtual void InvalidateSprite(SpriteAnimation *sprite) = 0;
    // Takes the sprite out of the layer's z order and inserts it again with z.
    virtual void ReinsertSprite(SpriteAnimation *sprite, uint32_t z) = 0;

protected:
    ~SpriteOwner() = default;
};

// SetPosition keeps a coordinate given as this value.
constexpr int SPRITE_KEEP = 87654321;

class SpriteAnimation {
public:
    // A sprite with no definition, whose definitions come from and go back to cache
    // (the engine's by default).
    explicit SpriteAnimation(SpriteDefCache *cache = nullptr);
    // Gives the definition back to the cache.
    virtual ~SpriteAnimation();
    SpriteAnimation(const SpriteAnimation &) = delete;
    SpriteAnimation &operator=(const SpriteAnimation &) = delete;

    // Back to the definition's defaults (or the plain defaults without one), at (0, 0, 0),
    // idle; a multi-frame definition shows its default frame.
    void Reset();
    // Shows the ".spr" definition of name; false (holding nothing) when it cannot be had and
    // required is clear. Position, z and animation state stay.
    bool Load(std::u16string_view name, bool required, bool doubled);
    bool LoadNarrow(std::string_view name, bool required, bool doubled);
    // Shows an image in a new unnamed definition; false (holding nothing) when it cannot be
    // had and required is clear.
    bool LoadBitmap(std::u16string_view name, bool required, bool doubled);
    bool LoadBitmapNarrow(std::string_view name, bool required, bool doubled);
    // LoadBitmap, then flags (when not 0) for the sprite and its definition's defaults, and
    // the position, without marking the sprite dirty.
    bool LoadBitmapAt(std::u16string_view name, int x, int y, uint32_t z, uint32_t flags, bool required,
                      bool doubled);
    // Shows image (made in code) in a new unnamed definition, which takes one reference
    // to it, or the image itself when the image cache does not hold it.
    void WrapImage(Image *image);
    // Shares other's definition and copies its flags, level, zoom, angle and frame.
    void CopyFrom(const SpriteAnimation &other);

    // Shows frame f (-1: a random frame); frames out of range are ignored.
    void SetFrame(int f);
    // Moves the sprite (SPRITE_KEEP keeps a coordinate); a new z reorders it in its layer.
    void SetPosition(int newX, int newY, int newZ);
    void SetRotation(int newAngle);
    void SetVisible(bool isVisible);
    // Sets bits in the flags, marking the sprite dirty when that changes them.
    void AddFlags(uint32_t bits);
    // Stores the flags and nothing else: the caller invalidates.
    void SetFlags(uint32_t newFlags) { flags = newFlags; }
    void SetLevel(int newLevel);
    // level + delta limited to 0..32; true when the level changed.
    bool AddLevel(int delta);
    // Invalidates the sprite's current rectangle once until its layer collects the new one.
    void MarkDirty();

    // The rectangle the sprite covers when drawn with offset (ox, oy).
    Rect GetRect(int ox, int oy) const;
    bool PointInside(int px, int py, int ox, int oy) const;

    // Starts the named animation, or queues it behind the running one; an unknown name
    // drops what was queued.
    void PlayAnimation(std::string_view name);
    // One animation tick; the sprite's user calls it once per game tick.
    void Animate();

    SpriteDef *Definition() const { return definition_; }
    // The definition's image, or null.
    Image *GetImage() const;
    SpriteDefCache *Cache() const { return cache_; }

    uint32_t flags = 0;
    int x = 0, y = 0;
    uint32_t z = 0;
    int w = 0, h = 0;
    SpriteOwner *layer = nullptr;
    int frame = 0;
    int angle = 0;          // 16.16 degrees
    int zoom = 1024;        // 1024 = 1.0
    int frameOffset = 0;    // the current frame's first pixel in the image
    int current = -1;       // running animation, or -1
    int queued = -1;        // animation to run next, or -1
    int countdown = 0;      // ticks before the next animation step
    int queuedDelay = 0;
    int phase = 0;          // 0 intro, 1 loop, 2 outro, 3 finished
    int letter = 0;         // position in the phase's string
    uint8_t level = 32;     // 0 invisible to 32 opaque
    uint8_t dirty = 0;      // changed since the layer last collected the rectangle

private:
    void ReleaseDefinition();
    void TakeDefinitionDefaults();
    void StartQueued();
    const AnimationRecord *Record(int index) const;

    SpriteDefCache *cache_;
    SpriteDef *definition_ = nullptr;
};

}  // namespace engine
