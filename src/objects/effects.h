#pragma once
// Camera-facing sprites drawn into the 3D view: explosions, hit flashes, shield flashes,
// exhausts and lights. A sprite effect places a sprite animation at a world point (or at an
// offset on an object it follows), scales it with its distance, tests its centre against the
// z-buffer and draws it with the sprite blitter. The scene's effect list owns the effects
// made by objects; an object owns its own exhaust and blink effects.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/blit/blitter.h"
#include "objects/objecthandle.h"
#include "render3d/scene/y3dobject.h"

namespace engine {
class SpriteAnimation;
}
namespace render3d {
class Y3DCamera;
}

namespace world {

class KXObject;
class KXScene;

// One sprite in three resolutions, chosen by the on-screen size.
class SpriteSet3 {
public:
    SpriteSet3() = default;
    // Takes the three sprites (large, medium, small); any may be null.
    SpriteSet3(std::unique_ptr<engine::SpriteAnimation> large, std::unique_ptr<engine::SpriteAnimation> medium,
               std::unique_ptr<engine::SpriteAnimation> small);
    ~SpriteSet3();

    // Three new sprites from the named ".spr" definitions (required: a missing one is the
    // sprite cache's fatal report).
    void Load(std::string_view large, std::string_view medium, std::string_view small);
    // Three new sprites sharing other's definitions.
    void Copy(const SpriteSet3 &other);
    // Deletes the three sprites.
    void Free();
    // zoom < 257: the small sprite at zoom x 4; up to 512: the medium at x 2; above: the
    // large as it is. The chosen sprite gets x, y, level and the zoom; null when it is missing.
    engine::SpriteAnimation *Pick(int zoom, int x, int y, int level);

    std::unique_ptr<engine::SpriteAnimation> sprite[3];  // large, medium, small
};

// Sprite scale unit: 2048 draws the sprite at its full radius-derived size.
constexpr int32_t EFFECT_SCALE_FULL = 2048;
// Farthest distance per axis at which an effect is drawn (4096 world units).
constexpr int64_t EFFECT_RANGE = 0x10000000;

class SpriteEffect : public render3d::Y3DObject {
public:
    // sprite (owned) or set (shared) is drawn. With an attached object the effect follows it
    // at offset (object space); else it stays at position. Copies the camera's viewport
    // (camera may be null) and plays the named animation on the sprite when both are given.
    SpriteEffect(std::unique_ptr<engine::SpriteAnimation> sprite, const render3d::Vec64 &position,
                 const render3d::Vec3 *offset, KXObject *attached, render3d::Fixed radius, int32_t scale,
                 const render3d::Y3DCamera *camera, std::shared_ptr<SpriteSet3> set,
                 std::string_view animation);
    ~SpriteEffect() override;

    // Projects and draws the sprite when alive, in range and in front of the camera.
    void Render(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;
    // MSG_DESTROYED for the attached object ends the effect; MSG_VIEWPORT_CHANGED takes the
    // camera's viewport again. Returns 1.
    int HandleMessage(render3d::Y3DScene *scene, int code, int32_t a, int32_t b, render3d::Y3DObject *sender) override;
    // Animates the sprite (without a set); a dead effect leaves the scene's list and returns 0.
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;

    // Follows the attached object; once that object is gone the effect stays at its last place.
    void UpdatePosition();
    // The blit window from the camera's viewport.
    void TakeViewport(const render3d::Y3DCamera *camera);
    // The sprite the effect draws (the set's large one with a set).
    engine::SpriteAnimation *Sprite() const { return sprite.get(); }

    engine::BlitWindow window;
    ObjectHandle<KXObject> attached;
    std::shared_ptr<SpriteSet3> set;
    std::unique_ptr<engine::SpriteAnimation> sprite;
    render3d::Fixed radius = 0;
    int32_t scale = 0;
    int32_t level = 0;
    render3d::Vec3 offset;
    int32_t alive = 1;

    // A weak reference for holders that do not own the effect (an object's death effect).
    std::weak_ptr<SpriteEffect *> Track() const { return self_; }

private:
    std::shared_ptr<SpriteEffect *> self_;
};

// An effect that grows and fades each update until its sprite's animation ends.
class FadingSpriteEffect : public SpriteEffect {
public:
    // A SpriteEffect without set; the sprite's level starts at 32.
    FadingSpriteEffect(std::unique_ptr<engine::SpriteAnimation> sprite, const render3d::Vec64 &position,
                       const render3d::Vec3 *offset, KXObject *attached, render3d::Fixed radius, int32_t scale,
                       int32_t counter, const render3d::Y3DCamera *camera, int32_t growth, int32_t fade,
                       std::string_view animation, bool notify);

    // scale += growth, level -= fade (not below 0); when the animation has finished: the
    // notification (when asked), out of the list, 0.
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;

    int32_t counter = 0;
    int32_t growth = 0;
    int32_t fade = 0;
    int32_t notify = 0;
};

// A fading effect whose sound follows it.
class SoundFadingSpriteEffect : public FadingSpriteEffect {
public:
    SoundFadingSpriteEffect(std::unique_ptr<engine::SpriteAnimation> sprite, const render3d::Vec64 &position,
                            const render3d::Vec3 *offset, KXObject *attached, render3d::Fixed radius,
                            int32_t scale, int32_t counter, std::string_view sound, int32_t volume, KXScene *scene,
                            const render3d::Y3DCamera *camera);
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;

    int32_t channel = -1;
    int32_t volume = 0;
};

// A spark that flies with a constant velocity for life updates.
class SparkEffect : public SpriteEffect {
public:
    SparkEffect(std::unique_ptr<engine::SpriteAnimation> sprite, const render3d::Vec64 &position,
                render3d::Fixed radius, int32_t scale, int32_t life, const render3d::Vec3 &velocity,
                const render3d::Y3DCamera *camera);
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;

    int32_t life = 0;
    render3d::Vec3 sparkVelocity;
};

// The capital ship's shield flash: 16 updates, frames 0 to 4, levels rising and falling.
class ShieldHitEffect : public SpriteEffect {
public:
    ShieldHitEffect(std::unique_ptr<engine::SpriteAnimation> sprite, const render3d::Vec64 &position,
                    const render3d::Vec3 *offset, KXObject *attached, render3d::Fixed radius, int32_t scale,
                    const render3d::Y3DCamera *camera);
    int Update(render3d::Y3DScene *scene, render3d::Y3DCamera *camera) override;

    int32_t life = 64;
};

// A new sprite sharing the definition of source (a copy for an effect), or null.
std::unique_ptr<engine::SpriteAnimation> CopySprite(const engine::SpriteAnimation *source);
// A new sprite showing the named ".spr" definition (required, not doubled).
std::unique_ptr<engine::SpriteAnimation> LoadSprite(std::string_view name);

}  // namespace world
