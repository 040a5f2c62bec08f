/*
 * Launches, steers and ends a missile, and manages the sprite that draws it. LaunchRocket places a
 * rocket made from a template and runs its first Update; each Update counts down, turns toward a
 * held target, moves and finishes with the life step. Events and the countdown only set fields
 * such as Hull and IsCollide, and losing the target leaves straight flight. The sprite effect sits
 * in the scene's list, and the rocket reaches it through a weak handle that can come up empty.
 */
#include "objects/rocket.h"

#include <cstdlib>

#include "engine/sprite/spriteanim.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/effects.h"
#include "render3d/math/mat3.h"
#include "render3d/math/vec64.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;

namespace {

constexpr int32_t ROCKET_EXPLOSION_VOLUME = 320;
constexpr Fixed ROCKET_SPRITE_RADIUS = 4 * render3d::FIXED_ONE;
constexpr int32_t ROCKET_SPRITE_SCALE = 512;

// The turn toward an offset d of the axis whose sine per frame is sinMax: proportional below
// it, else the full turn; signed by d.
int32_t TurnAmount(Fixed d, int32_t maxTurn, Fixed sinMax) {
    // Widened to 64 bits so that the product with maxTurn cannot overflow. With maxTurn 100 and
    // sinMax 1000, d = -250 gives 250 * 100 / 1000 = 25, returned as -25. The division runs only
    // when sinMax exceeds a, so the divisor is above zero.
    const int64_t a = std::abs(int64_t{d});
    const int32_t amount = sinMax > a ? static_cast<int32_t>(a * maxTurn / sinMax) : maxTurn;
    return d <= 0 ? -amount : amount;
}

}  // namespace

KXRocket::KXRocket() {
    explosionVolume = ROCKET_EXPLOSION_VOLUME;
    IsCollide = 1;
    laserHittable = 0;
    laserHitTestMode = LASER_TEST_SPHERE;
    IsLaserHit = 1;
    solid = 0;
    isMissile = 1;
}

KXRocket::~KXRocket() {
    // The effect belongs to the scene's list: a dead effect leaves it at its next update.
    if (SpriteEffect *effect = RocketEffect()) effect->alive = 0;
    KXObject *launcher = owner.Get();
    if (launcher && launcher->isPlayer)
        if (auto *l = dynamic_cast<MissileLauncher *>(launcher)) l->OnMissileGone();
}

SpriteEffect *KXRocket::RocketEffect() const {
    const std::shared_ptr<SpriteEffect *> p = rocketEffect_.lock();
    return p ? *p : nullptr;
}

void KXRocket::SteerToward() {
    Vec3 d = aimDirection;
    // The transpose undoes the orientation as long as that matrix is a pure rotation, which puts
    // the aim in the rocket's own frame. Both turns are measured from this one d before either is
    // applied.
    render3d::MulTransposeMatrixVector(d, orientation);
    const int32_t yaw = TurnAmount(d.x, MaxDz, sinMaxDz);
    const int32_t pitch = TurnAmount(d.y, MaxDx, sinMaxDx);
    orientation = render3d::MatMul(render3d::MatRotY(yaw), orientation);
    orientation = render3d::MatMul(render3d::MatRotX(pitch), orientation);
}

int KXRocket::Update(KXScene *scene, render3d::Y3DCamera *cam) {
    // The count drops before the test, so a count of 130 steers for at most 129 updates and
    // expires in the 130th, with LaunchRocket's own call included.
    --framesLeft;
    if (framesLeft <= 0) {
        Hull = 0;
        IsCollide = 0;
    } else if (KXObject *t = target.Get(); homing && t) {
        const Vec3 relative = {t->velocity.x - velocity.x, t->velocity.y - velocity.y, t->velocity.z - velocity.z};
        Fixed distance = 0;
        if (render3d::AimDirection(aimDirection, distance, position, t->position, relative)) SteerToward();
    }
    MoveStraight(scene);
    return UpdateLife(scene, cam);
}

int KXRocket::OnEvent(KXScene *scene, const ObjectEvent &event) {
    if (event.message == MSG_LASER_HIT || event.message == MSG_IMPACT) {
        Hull = 0;
        Shield = -1;
        IsCollide = 0;
        return 1;
    }
    if (event.message == MSG_DESTROYED && event.other && target.Is(dynamic_cast<KXObject *>(event.other))) {
        target.Reset();
        return 1;
    }
    return KXObject::OnEvent(scene, event);
}

int KXRocket::GetCollisionDamage(int *kind) {
    if (kind) *kind = IsLaserHit;
    // Asking for the damage has this side effect: with no target, later updates no longer steer.
    target.Reset();
    return ExplosionPower;
}

void KXRocket::SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) {
    switch (id) {
    case PropertyId::TTL:
        if (propvalue::Int(value, 0, lifetime)) framesLeft = lifetime;
        return;
    case PropertyId::Model:
        KXObject::SetPropertyValue(value, id, scene);
        // Set after the base call so that 1.0 replaces whatever radius that call leaves.
        radius = render3d::FIXED_ONE;
        return;
    case PropertyId::ExplosionPower: propvalue::Int(value, 0, ExplosionPower); return;
    case PropertyId::RocketSpr: {
        std::string_view large, medium, small;
        if (!propvalue::String(value, 0, large) || !propvalue::String(value, 1, medium) ||
            !propvalue::String(value, 2, small))
            return;
        // Reached only once all three names are read, so an incomplete key keeps the current
        // sprites. The old effect must be ended before the handle is reset, because afterwards
        // RocketEffect can no longer find it.
        if (SpriteEffect *old = RocketEffect()) {
            if (scene && scene->ContainsEffect(old)) scene->DeleteEffect(old);
            else old->alive = 0;
        }
        rocketEffect_.reset();
        RenderObject = 0;
        rocketSprites = std::make_shared<SpriteSet3>();
        rocketSprites->Load(large, medium, small);
        if (scene) AttachRocketEffect(*scene);
        return;
    }
    default: KXObject::SetPropertyValue(value, id, scene); return;
    }
}

void KXRocket::AttachRocketEffect(KXScene &scene) {
    if (!rocketSprites || RocketEffect()) return;
    auto *effect = new SpriteEffect(nullptr, position, nullptr, this, ROCKET_SPRITE_RADIUS, ROCKET_SPRITE_SCALE,
                                    scene.camera, rocketSprites, {});
    scene.AddEffect(effect);
    rocketEffect_ = effect->Track();
}

KXRocket *LaunchRocket(KXScene &scene, Mission &mission, std::string_view templateName, KXObject &ship,
                       KXObject *target, int32_t homing, const Vec3 &offset) {
    KXObject *made = mission.CreateFromTemplate(templateName);
    auto *rocket = dynamic_cast<KXRocket *>(made);
    if (!rocket) {
        delete made;
        return nullptr;
    }
    rocket->SetTarget(target);
    rocket->orientation = ship.orientation;
    Vec3 at = offset;
    render3d::MulMatrixVector(at, ship.orientation);
    rocket->position = ship.position;
    render3d::AddVec64(rocket->position, at);
    // Set before the first update, since the destructor finds the launcher to notify through it.
    rocket->owner = &ship;
    rocket->homing = homing;
    rocket->AttachRocketEffect(scene);  // a template read without the scene has none yet
    scene.AddObject(rocket);
    // When this first update returns 0 the launch also yields null, and the rocket must not be
    // touched after DeleteObject.
    if (rocket->Update(&scene, scene.camera) == 0) {
        scene.DeleteObject(rocket);
        return nullptr;
    }
    return rocket;
}

}  // namespace world
