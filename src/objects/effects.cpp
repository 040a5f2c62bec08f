/*
 * Draws camera-facing sprites at world points and runs them until they end. Render turns the
 * position into camera space, projects it, derives a zoom from radius over depth, tests the centre
 * against the z-buffer and blits. The derived effects change scale, level or life in Update and
 * then hand over to SpriteEffect::Update; when they end, they leave the scene's list and return 0
 * at once, because the removal may destroy them. Lights and exhausts work differently: one
 * unattached effect per kind is moved by hand and rendered many times in a frame.
 */
#include "objects/effects.h"

#include <algorithm>

#include "engine/core/textutil.h"
#include "engine/image/image.h"
#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "render3d/raster/rendertarget.h"
#include "render3d/raster/zbuffer.h"
#include "render3d/scene/y3dcamera.h"

namespace world {

using engine::SpriteAnimation;
using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;
using render3d::Y3DCamera;

// The copy is built on the source's cache and then filled from it. Null gives null, so a set with
// a missing size can be copied slot by slot.
std::unique_ptr<SpriteAnimation> CopySprite(const SpriteAnimation *source) {
    if (!source) return nullptr;
    auto copy = std::make_unique<SpriteAnimation>(source->Cache());
    copy->CopyFrom(*source);
    return copy;
}

std::unique_ptr<SpriteAnimation> LoadSprite(std::string_view name) {
    auto sprite = std::make_unique<SpriteAnimation>();
    sprite->Load(engine::NarrowToWide(name), true, false);
    return sprite;
}

namespace {

KXScene *AsScene(render3d::Y3DScene *scene) { return dynamic_cast<KXScene *>(scene); }

int ImageWidth(const SpriteAnimation *sprite) {
    const engine::Image *image = sprite ? sprite->GetImage() : nullptr;
    return image ? image->width : 0;
}

}  // namespace

// --- SpriteSet3 --------------------------------------------------------------------------

SpriteSet3::SpriteSet3(std::unique_ptr<SpriteAnimation> large, std::unique_ptr<SpriteAnimation> medium,
                       std::unique_ptr<SpriteAnimation> small) {
    sprite[0] = std::move(large);
    sprite[1] = std::move(medium);
    sprite[2] = std::move(small);
}

SpriteSet3::~SpriteSet3() = default;

void SpriteSet3::Load(std::string_view large, std::string_view medium, std::string_view small) {
    sprite[0] = LoadSprite(large);
    sprite[1] = LoadSprite(medium);
    sprite[2] = LoadSprite(small);
}

void SpriteSet3::Copy(const SpriteSet3 &other) {
    for (int i = 0; i < 3; ++i) sprite[i] = CopySprite(other.sprite[i].get());
}

void SpriteSet3::Free() {
    for (auto &s : sprite) s.reset();
}

// The zoom is multiplied to make up for the smaller picture: if the medium image is half as wide
// as the large one and the small a quarter, the size on screen stays the same across the switch.
// Zoom 256 gives the small sprite at 1024, 257 the medium at 514, 512 the medium at 1024 and 513
// the large at 513.
SpriteAnimation *SpriteSet3::Pick(int zoom, int x, int y, int level) {
    int element, drawn;
    if (zoom < 257) {
        element = 2;
        drawn = zoom * 4;
    } else if (zoom <= 512) {
        element = 1;
        drawn = zoom * 2;
    } else {
        element = 0;
        drawn = zoom;
    }
    SpriteAnimation *s = sprite[element].get();
    if (!s) return nullptr;
    // These values are written into the set's own sprite, so with a shared set they hold only
    // until the next Pick; draw the result before picking again.
    s->x = x;
    s->y = y;
    s->SetLevel(level);
    s->zoom = drawn;
    return s;
}

// --- SpriteEffect ------------------------------------------------------------------------

SpriteEffect::SpriteEffect(std::unique_ptr<SpriteAnimation> effectSprite, const Vec64 &at, const Vec3 *at_offset,
                           KXObject *attachedTo, Fixed effectRadius, int32_t effectScale, const Y3DCamera *camera,
                           std::shared_ptr<SpriteSet3> effectSet, std::string_view animation)
    : attached(attachedTo),
      set(std::move(effectSet)),
      sprite(std::move(effectSprite)),
      radius(effectRadius),
      scale(effectScale),
      self_(std::make_shared<SpriteEffect *>(this)) {
    // With an attached object the given point is ignored and position comes from the object.
    // Without one the offset is ignored, and the effect stays at the given point.
    if (attachedTo) {
        if (at_offset) offset = *at_offset;
        position = attachedTo->position;
    } else {
        position = at;
    }
    TakeViewport(camera);
    if (sprite && !animation.empty()) sprite->PlayAnimation(animation);
    // Adds the rotated offset for an attached effect, so position is right before the first Update
    // or Render.
    UpdatePosition();
}

SpriteEffect::~SpriteEffect() = default;

void SpriteEffect::TakeViewport(const Y3DCamera *camera) {
    if (!camera) return;
    window.clipTop = camera->top;
    window.clipLeft = camera->left;
    window.clipRight = camera->right;
    window.clipBottom = camera->bottom;
}

// The offset is in object space, so it is turned by the object's orientation before it is added
// and the effect keeps its place on a rolling ship. An unattached effect returns early with
// position untouched, which lets SparkEffect and the light drawing set position themselves.
void SpriteEffect::UpdatePosition() {
    const KXObject *object = attached.Get();
    if (!object) {
        // The object is gone (or never was): the effect stays where it was last.
        attached.Reset();
        return;
    }
    Vec3 v = offset;
    render3d::MulMatrixVector(v, object->orientation);
    position = object->position;
    render3d::AddVec64(position, v);
}

void SpriteEffect::Render(render3d::Y3DScene *scene, Y3DCamera *camera) {
    if (!alive || !camera) return;
    UpdatePosition();
    const Vec64 d = render3d::SubVec64(position, camera->position);
    // The range test comes before the truncation to 32 bits: within EFFECT_RANGE on each axis the
    // difference surely fits, while a farther one could wrap round and appear close by.
    if (!render3d::InRange64(d, EFFECT_RANGE)) return;
    Vec3 v = render3d::TruncateVec64(d);
    render3d::MulMatrixVector(v, camera->view);
    // Drops points behind the camera or nearer than about a tenth of a unit (6553 / 65536). It
    // also keeps the divisor below at 12 or more.
    if (v.z <= 6553) return;
    render3d::ProjectedVertex screen{0, 0, 0};
    render3d::ProjectPoint(*camera, v, screen);
    // The projected radius shrinks with depth. A radius of 65536 at a depth of 655360 gives 65536
    // / (655360 >> 9) = 65536 / 1280 = 51.
    const int32_t p = v.z < 513 ? 0 : radius / (v.z >> 9);

    SpriteAnimation *drawn = nullptr;
    if (set) {
        const int width = ImageWidth(set->sprite[0].get());
        if (width <= 0) return;  // a set without a usable large sprite draws nothing
        // A zoom of 1024 means that the image width equals p. With p = 51 and a width of 128 the
        // zoom is 52224 / 128 = 408. The large sprite's width is the measure for the whole set,
        // since Pick expects a zoom relative to it.
        const uint32_t zoom = (static_cast<uint32_t>(p) << 10) / static_cast<uint32_t>(width);
        // The shift by 11 makes a scale of 2048 neutral: 408 stays 408, and a scale of 1024 halves
        // it to 204. The product is formed in 64 bits so that a close, large effect does not
        // overflow.
        drawn = set->Pick(static_cast<int>((static_cast<int64_t>(zoom) * scale) >> 11), screen.x, screen.y, level);
    } else if (sprite) {
        const int width = ImageWidth(sprite.get());
        if (width <= 0) return;
        const uint32_t zoom = (static_cast<uint32_t>(p) << 10) / static_cast<uint32_t>(width);
        // The same formula without a choice of size. The effect's level is not applied here; the
        // sprite shows the level that was last set on it.
        sprite->zoom = static_cast<int>((static_cast<int64_t>(zoom) * scale) >> 11);
        sprite->x = screen.x;
        sprite->y = screen.y;
        drawn = sprite.get();
    }
    // Nothing is drawn when the chosen size is missing from the set or the effect is so far away
    // that its zoom has rounded down to 0.
    if (!drawn || drawn->zoom == 0) return;

    const KXScene *kx = AsScene(scene);
    const engine::SurfaceDesc &surface = kx ? kx->surface : engine::SurfaceDesc{};
    const render3d::ClipRectangle &clip = render3d::ClipRect;
    // This only decides whether the centre may index the z-buffer. A sprite whose centre lies
    // outside skips the depth test and is still blitted, so that its visible edge does not vanish
    // at the screen border.
    const bool inside = screen.x >= clip.x0 && screen.x < clip.x1 && screen.y >= clip.y0 &&
                        screen.y < surface.clip.bottom && screen.x >= 0 && screen.x < render3d::TARGET_WIDTH &&
                        screen.y >= 0 && screen.y < render3d::TARGET_HEIGHT;
    if (inside && render3d::ZBuffer) {
        // The tested point lies half a radius in front of the centre, so a flash sitting on a hull
        // is not hidden by that hull. With z = 655360 and radius = 65536 the depth is 622592 >> 10
        // = 608, and a stored value of 608 or less hides the effect.
        const int32_t depth = (v.z - radius / 2) >> 10;
        const uint16_t stored = render3d::ZBuffer[screen.y * render3d::TARGET_WIDTH + screen.x];
        if (depth >= stored) return;
    }
    // In a battle the window may only grow downwards, to the bottom of the scene layer. The wider
    // value stays in window until the viewport is taken again.
    if (kx && kx->battle) window.clipBottom = std::max(window.clipBottom, kx->battle->SceneLayerBottom());
    if (!surface.pixels) return;
    engine::BlitSprite(nullptr, surface, *drawn, &window);
}

int SpriteEffect::HandleMessage(render3d::Y3DScene *scene, int code, int32_t, int32_t, render3d::Y3DObject *sender) {
    // Only marks the effect as dead. The next Update takes it out of the scene's list, so the list
    // is not changed while a message is being handled.
    if (code == MSG_DESTROYED && sender && attached.Is(dynamic_cast<KXObject *>(sender))) alive = 0;
    if (code == MSG_VIEWPORT_CHANGED)
        if (scene) TakeViewport(scene->camera);
    return 1;
}

int SpriteEffect::Update(render3d::Y3DScene *scene, Y3DCamera *) {
    if (!alive) {
        if (KXScene *kx = AsScene(scene)) kx->RemoveEffect(this);
        // Nothing of the effect may be touched after RemoveEffect, hence the immediate return.
        return 0;
    }
    UpdatePosition();
    // The sprites of a set may be shared by several effects, so an effect does not advance them;
    // it steps only a sprite of its own.
    if (!set && sprite) sprite->Animate();
    return alive;
}

// --- FadingSpriteEffect ------------------------------------------------------------------

FadingSpriteEffect::FadingSpriteEffect(std::unique_ptr<SpriteAnimation> effectSprite, const Vec64 &at,
                                       const Vec3 *at_offset, KXObject *attachedTo, Fixed effectRadius,
                                       int32_t effectScale, int32_t effectCounter, const Y3DCamera *camera,
                                       int32_t effectGrowth, int32_t effectFade, std::string_view animation,
                                       bool notifyWhenDone)
    : SpriteEffect(std::move(effectSprite), at, at_offset, attachedTo, effectRadius, effectScale, camera, nullptr,
                   animation),
      counter(effectCounter),
      growth(effectGrowth),
      fade(effectFade),
      notify(notifyWhenDone ? 1 : 0) {
    if (sprite) sprite->SetLevel(32);
}

// Scale and level change first, then the animation decides about the end: a sprite whose current
// is -1 has finished, and a missing sprite counts as finished too. The counter runs down to 0 but
// does not end the effect here. With fade 1 the starting level of 32 reaches 0 after 32 updates.
int FadingSpriteEffect::Update(render3d::Y3DScene *scene, Y3DCamera *camera) {
    scale += growth;
    if (sprite) sprite->SetLevel(std::max(static_cast<int>(sprite->level) - fade, 0));
    if (counter > 0) --counter;
    // An effect that died with its object while still animating is removed by the base class,
    // without the finished message.
    if (sprite && sprite->current != -1) return SpriteEffect::Update(scene, camera);
    KXScene *kx = AsScene(scene);
    // The message carries this effect as its sender, so it has to go out before the removal.
    if (notify && kx) kx->Broadcast(nullptr, MSG_EFFECT_FINISHED, 0, 0, this);
    if (kx) kx->RemoveEffect(this);
    return 0;
}

// --- SoundFadingSpriteEffect -------------------------------------------------------------

SoundFadingSpriteEffect::SoundFadingSpriteEffect(std::unique_ptr<SpriteAnimation> effectSprite, const Vec64 &at,
                                                 const Vec3 *at_offset, KXObject *attachedTo, Fixed effectRadius,
                                                 int32_t effectScale, int32_t effectCounter, std::string_view sound,
                                                 int32_t soundVolume, KXScene *scene, const Y3DCamera *camera)
    : FadingSpriteEffect(std::move(effectSprite), at, at_offset, attachedTo, effectRadius, effectScale,
                         effectCounter, camera, 15, 1, {}, false),
      volume(soundVolume) {
    // The effect itself is the sound's source, and the later volume updates name the same effect
    // and channel. Without a scene no sound starts and the channel is -1.
    channel = scene ? scene->PlaySound3D(this, sound, volume, -1) : -1;
}

int SoundFadingSpriteEffect::Update(render3d::Y3DScene *scene, Y3DCamera *camera) {
    // The volume follows before the update, which may end (and unlink) the effect.
    if (KXScene *kx = AsScene(scene)) kx->SetSoundVolume3D(this, channel, volume);
    return FadingSpriteEffect::Update(scene, camera);
}

// --- SparkEffect -------------------------------------------------------------------------

SparkEffect::SparkEffect(std::unique_ptr<SpriteAnimation> effectSprite, const Vec64 &at, Fixed effectRadius,
                         int32_t effectScale, int32_t sparkLife, const Vec3 &velocity, const Y3DCamera *camera)
    : SpriteEffect(std::move(effectSprite), at, nullptr, nullptr, effectRadius, effectScale, camera, nullptr, {}),
      life(sparkLife),
      sparkVelocity(velocity) {}

// Each update moves the spark by its velocity; being unattached, it keeps that position through
// the base update. The level is half the remaining life, so a life of 64 starts at level 32.
int SparkEffect::Update(render3d::Y3DScene *scene, Y3DCamera *camera) {
    render3d::AddVec64(position, sparkVelocity);
    if (sprite) sprite->SetLevel((life >> 1) & 255);
    const int32_t was = life--;
    // Tests the life before the decrement: with a life of 3 the spark survives two updates and is
    // removed in the third. A life of 1 or less ends in the first update.
    if (was <= 1) {
        if (KXScene *kx = AsScene(scene)) kx->RemoveEffect(this);
        return 0;
    }
    return SpriteEffect::Update(scene, camera);
}

// --- ShieldHitEffect ---------------------------------------------------------------------

ShieldHitEffect::ShieldHitEffect(std::unique_ptr<SpriteAnimation> effectSprite, const Vec64 &at,
                                 const Vec3 *at_offset, KXObject *attachedTo, Fixed effectRadius, int32_t effectScale,
                                 const Y3DCamera *camera)
    : SpriteEffect(std::move(effectSprite), at, at_offset, attachedTo, effectRadius, effectScale, camera, nullptr,
                   {}) {}

int ShieldHitEffect::Update(render3d::Y3DScene *scene, Y3DCamera *camera) {
    const int32_t l = life;
    // The level rises and then falls, never below 32. Life 64 gives 24, raised to 32; 56 gives 36,
    // 52 gives 42, 48 the peak of 48, and from there it follows life down to 32.
    const int32_t shown = l > 48 ? std::max((80 - l) * 3 / 2, 32) : std::max(l, 32);
    if (sprite) sprite->level = static_cast<uint8_t>(shown);
    life -= 4;
    if (life <= 0) {
        if (KXScene *kx = AsScene(scene)) kx->RemoveEffect(this);
        return 0;
    }
    // Computed after the decrement, and only while life is above 0, so the frame stays in 0 to 4:
    // life 60 gives 20 / 64 = 0 and life 4 gives 300 / 64 = 4.
    if (sprite) sprite->SetFrame(((64 - life) * 5) / 64);
    return SpriteEffect::Update(scene, camera);
}

// --- lights and exhaust trails of an object ----------------------------------------------

namespace {

// The world position of an object-space point of object.
Vec64 WorldPoint(const KXObject &object, const Vec3 &local) {
    Vec3 v = local;
    render3d::MulMatrixVector(v, object.orientation);
    Vec64 p = object.position;
    render3d::AddVec64(p, v);
    return p;
}

}  // namespace

// Needs a camera on the first call, since the two effects are created here on demand and copy its
// viewport. Both are made unattached, so Render leaves alone the positions written into them.
// Their radius is taken at creation and not refreshed here.
void KXObject::DrawLightsAndExhausts(KXScene *scene, Y3DCamera *cam) {
    if (!Valid || !RenderObject) return;
    // The count is limited to MAX_BLINKS because it indexes the position and counter arrays; the
    // exhaust count below is limited in the same way.
    const int lights = std::min(BlinkNum, MAX_BLINKS);
    if (lights > 0 && BlinkAnim) {
        if (!blinkEffect) {
            blinkEffect = std::make_unique<SpriteEffect>(nullptr, position, nullptr, nullptr, BlinkRadius, 1024, cam,
                                                         BlinkAnim, std::string_view{});
            blinkEffect->level = 32;
        }
        // A set given again replaces the one drawn; the old one goes when nothing holds it.
        if (blinkEffect->set != BlinkAnim) blinkEffect->set = BlinkAnim;
        for (int i = 0; i < lights; ++i) {
            const int32_t c = blinkCounter[static_cast<size_t>(i)];
            blinkEffect->position = WorldPoint(*this, BlinkPos[static_cast<size_t>(i)]);
            // The counter doubles as brightness: 20 shows level 20, while values above 32 are the
            // dark part of the cycle and give level 0.
            blinkEffect->level = c <= 32 ? c : 0;
            blinkEffect->scale = 2048;
            blinkEffect->Render(scene, cam);
            blinkEffect->scale = 1024;
        }
    }
    const int exhausts = std::min(BurstNum, MAX_BURSTS);
    if (exhausts > 0 && Speed != 0 && System != 0 && BurstAnim) {
        if (!exhaustEffect) {
            exhaustEffect = std::make_unique<SpriteEffect>(nullptr, position, nullptr, nullptr, BurstRadius, 1024, cam,
                                                           BurstAnim, std::string_view{});
            exhaustEffect->level = 32;
        }
        if (exhaustEffect->set != BurstAnim) exhaustEffect->set = BurstAnim;
        // One step is a sixteenth of the radius towards the object's rear. It is rotated once, as
        // all exhausts of the object share the orientation.
        Vec3 step{0, 0, -(BurstRadius >> 4)};
        render3d::MulMatrixVector(step, orientation);
        for (int i = 0; i < exhausts; ++i) {
            Vec64 p = WorldPoint(*this, BurstPos[static_cast<size_t>(i)]);
            exhaustEffect->position = p;
            // A full-size glow is drawn at the nozzle first, and the trail then starts from the
            // same point.
            exhaustEffect->scale = 2048;
            exhaustEffect->Render(scene, cam);
            int32_t trailScale = 1024;
            // Eleven sprites shrink along the trail: the scale falls by 42 each time, from 1024 to
            // 604, and the last one lies ten steps, or 10/16 of the radius, behind the nozzle.
            for (int k = 0; k < 11; ++k) {
                exhaustEffect->position = p;
                exhaustEffect->scale = trailScale;
                exhaustEffect->Render(scene, cam);
                trailScale -= 42;
                render3d::AddVec64(p, step);
            }
        }
    }
}

}  // namespace world
