/*
 * Runs a mine through two states: alive, it picks a target, turns toward it and fires; exploding,
 * it plays a death timed by a frame counter. Update picks the state from the exploding flag, which
 * Detonate sets. While alive, Retarget fills the target handle, Aim turns the target into a unit
 * steering vector, and Steer rotates the mine and reports whether the shot is lined up, so they
 * must run in that order. OnEvent leaves a trigger that Render turns into the shield flash.
 */
#include "objects/mine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/random.h"
#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "objects/effects.h"
#include "render3d/assets/modelcache.h"
#include "render3d/math/mat3.h"
#include "render3d/math/vec64.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;

namespace {

constexpr const char *DETONATION_SOUND = "sounds/ingame/fighter_exp.wav";
constexpr int32_t DETONATION_VOLUME = 128;
constexpr int64_t RETARGET_NEAR = 100 * int64_t{render3d::FIXED_ONE};
// The mine leads its target by its own movement 2.2 times over.
constexpr Fixed OWN_VELOCITY_FACTOR = 144179;
constexpr int32_t SHIELD_HIT_SCALE = 650;
constexpr int32_t WINDOW_BASE = 1048576;  // 16.0
constexpr int32_t WINDOW_MIN = 6144;
constexpr int32_t WINDOW_EXTRA = 655;
constexpr Fixed PITCH_BEHIND = -24576;  // -0.375
constexpr Fixed TURN_BEHIND = -16384;   // -0.25
constexpr int32_t BURSTS_UNTIL = 100;
constexpr int32_t BLAST_AT = 110;
constexpr int32_t OVER_AT = 150;
constexpr int32_t EFFECT_COUNTER = 32;
constexpr int32_t EFFECT_GROWTH = 15;
constexpr int32_t EFFECT_FADE = 1;
constexpr int32_t BLAST_SCALE = 512;

void AddBurst(KXScene *scene, KXObject &mine, const Vec3 *offset, bool attach, Fixed radius, int32_t scale) {
    // A mine without an explosion sprite still dies on schedule, since the counter and not the
    // effects times the detonation.
    if (!scene || !mine.ExplosionAnim) return;
    scene->AddEffect(new FadingSpriteEffect(CopySprite(mine.ExplosionAnim.get()), mine.position, offset,
                                            attach ? &mine : nullptr, radius, scale, EFFECT_COUNTER, scene->camera,
                                            EFFECT_GROWTH, EFFECT_FADE,
                                            KXObject::PickRandomAnimation(mine.ExplosionAnim.get()), false));
}

}  // namespace

KXMine::KXMine() {
    avoids = 1;
    IsCollide = 1;
    laserHitTestMode = LASER_TEST_SPHERE;
}

KXMine::~KXMine() = default;

void KXMine::Retarget(KXScene *scene) {
    if (retargetTimer > 0 || !scene) return;
    // The wait is set before the search, so a search that finds nothing also costs the full 250
    // frames.
    retargetTimer = RETARGET_FRAMES;
    int64_t distance = 0;
    KXObject *found = scene->FindGroupTarget(this, EnemyGroup, &distance, RETARGET_NEAR);
    // Nothing near keeps the last target.
    if (found && !target.Is(found)) {
        target = found;
        retargetTimer = RETARGET_FRAMES;
    }
}

bool KXMine::Steer() {
    // The transpose takes the world direction into the mine's own frame, where z is ahead and x
    // and y are the sideways errors. It is not recomputed after the turns below, so the result
    // describes the aim before this frame's rotation.
    Vec3 l = render3d::TruncateVec64(steering);
    render3d::MulTransposeMatrixVector(l, orientation);
    const int64_t ax = std::abs(int64_t{l.x}), ay = std::abs(int64_t{l.y});
    // For a unit direction straight ahead, l.z is 65536 and the shifted term is 960, so the
    // minimum wins: 6144 + 655 = 6799, a sideways error of about 0.104.
    const int64_t window = std::max<int64_t>((WINDOW_BASE - int64_t{l.z}) >> 10, WINDOW_MIN) + WINDOW_EXTRA;
    const bool linedUp = ax < window && ay < window && l.z >= 1 && aimDistance < AIM_LIMIT && l.z < AHEAD_LIMIT;

    // Pitching waits until the target lies mostly in the pitch plane or well behind. Close to the
    // axis the step shrinks in proportion to avoid overshoot: an error of half sinMaxDx turns by
    // half MaxDx. The test sinMaxDx > ay also keeps the divisor above zero.
    if (ay > 2 * ax || l.z < TURN_BEHIND) {
        const int32_t amount = sinMaxDx > ay && l.z > PITCH_BEHIND ? static_cast<int32_t>(ay * MaxDx / sinMaxDx)
                                                                  : MaxDx;
        RotateX(l.y < 1 ? -amount : amount);
    }
    RotateZ(l.x < 1 ? -MaxDz : MaxDz);
    if (linedUp) flags |= FLAG_LINED_UP;
    else flags &= ~FLAG_LINED_UP;
    return linedUp;
}

void KXMine::Aim(KXScene *scene) {
    KXObject *t = target.Get();
    if (!t) return;
    const Vec3 own = render3d::VecScale(velocity, OWN_VELOCITY_FACTOR);
    const Vec3 relative = {t->velocity.x - own.x, t->velocity.y - own.y, t->velocity.z - own.z};
    Vec3 unit;
    Fixed distance = 0;
    // On failure the old steering and aimDistance stay, and the mine neither turns nor fires this
    // frame.
    if (!render3d::AimDirection(unit, distance, position, t->position, relative)) {
        aimValid = 0;
        return;
    }
    aimDistance = distance;
    aimValid = 1;
    steering = render3d::ExtendVec64(unit);
    if (Steer() && aimDistance < FIRE_DISTANCE) FireLasers(scene, LaserSound, nullptr);
}

bool KXMine::DetonationStep(KXScene *scene) {
    if (System != 0) MoveStep(scene);
    if (scene) scene->SetSoundVolume3D(this, explosionChannel, DETONATION_VOLUME);
    RotateZ(1);
    RotateX(1);
    const int32_t n = detonationCounter;
    // The counter is raised before this step, so bursts come at 3, 6 and so on up to 99: 33 of
    // them, growing from scale 72 to 2376.
    if (n < BURSTS_UNTIL && n % 3 == 0) {
        Vec3 at;
        const render3d::Y3DMesh *model = render3d::GetModel(modelSlot[0]);
        if (model && !model->vertices.empty())
            at = model->vertices[static_cast<size_t>(engine::Rand()) % model->vertices.size()];
        AddBurst(scene, *this, &at, true, HitRadius, n * 24);
    }
    // The model vanishes in the same frame as the big blast, which leaves 40 frames for the blast
    // to play before the mine is removed.
    if (n == BLAST_AT) {
        RenderObject = 0;
        AddBurst(scene, *this, nullptr, false, ExplosionRadius, BLAST_SCALE);
    }
    return n < OVER_AT;
}

int KXMine::Update(KXScene *scene, render3d::Y3DCamera *cam) {
    Valid = 1;
    --retargetTimer;
    if (exploding) {
        // The detonation is the mine's whole death: the common death progress would end a
        // short explosion without a sprite at once and cut it off.
        ++detonationCounter;
        if (DetonationStep(scene)) return 1;
        if (scene) scene->RemoveObject(this);
        return 0;
    }
    // A mine whose System is at 0 keeps its target but stops turning and firing; its life update
    // still runs.
    if (System != 0) {
        Retarget(scene);
        Aim(scene);
    }
    return UpdateLife(scene, cam);
}

int KXMine::OnEvent(KXScene *scene, const ObjectEvent &event) {
    if (event.message == MSG_DESTROYED && event.other && target.Is(dynamic_cast<KXObject *>(event.other))) {
        target.Reset();
        flags &= ~FLAG_LINED_UP;
    }
    // Tested before the base handles the hit, so Shield is still the value the hit met. A hit of
    // 50 on a shield of 50 flashes, one of 51 does not.
    if (event.message == MSG_LASER_HIT && Shield >= event.a) flashTrigger = 1;
    return KXObject::OnEvent(scene, event);
}

void KXMine::Render(KXScene *scene, render3d::Y3DCamera *cam) {
    KXObject::Render(scene, cam);
    if (!shieldHit) return;
    if (flashTrigger) {
        flashPhase = flashPhase < 49 ? 48 : 64;
        flashTrigger = 0;
    } else if (flashPhase != 0) {
        // The phase falls once per Render call, not per Update. From 48 it gives level 32, then 29
        // at 44, down to 2 at 4, and the flash is gone after twelve draws without a new hit.
        flashPhase = std::max(flashPhase - 4, 0);
    }
    if (flashPhase == 0) return;
    shieldHit->level = flashPhase <= 48 ? 2 * flashPhase / 3 : 80 - flashPhase;
    shieldHit->UpdatePosition();
    shieldHit->Render(scene, cam);
}

void KXMine::SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) {
    std::string_view text;
    switch (id) {
    case PropertyId::ShieldHit:
        if (propvalue::String(value, 0, text))
            shieldHit = std::make_unique<SpriteEffect>(LoadSprite(text), position, nullptr, this, ExplosionRadius,
                                                       SHIELD_HIT_SCALE, scene ? scene->camera : nullptr, nullptr,
                                                       std::string_view{});
        return;
    case PropertyId::ExplosionRadius:
        KXObject::SetPropertyValue(value, id, scene);
        // The flash sprite takes its radius when it is made, so a radius that arrives after
        // ShieldHit has to be passed on here; either property order then gives the same result.
        if (shieldHit) shieldHit->radius = ExplosionRadius;
        return;
    case PropertyId::TargetObj:
        if (propvalue::String(value, 0, text) && scene) target = scene->FindObjectByName(text);
        return;
    case PropertyId::LaserSound:
        if (propvalue::String(value, 0, text)) LaserSound = std::string(text);
        return;
    default: KXObject::SetPropertyValue(value, id, scene); return;
    }
}

void KXMine::Detonate(KXScene *scene) {
    // The channel is kept because DetonationStep sets the volume of this sound again in each
    // frame.
    explosionChannel = scene ? scene->PlaySound3D(this, DETONATION_SOUND, DETONATION_VOLUME, -1) : -1;
    exploding = 1;
    RenderObject = 1;
    detonationCounter = 0;
    Shield = 0;
    Hull = MaxShield;
}

}  // namespace world
