/*
 * Runs a large ship frame by frame: it spins, follows a hyperspace or waypoint state, fires its
 * turrets and flies on, and then the shared life step handles shield, hull and explosion.
 * stateFrames is the clock that decides when a turret fires, which one it is and when a new target
 * is sought. The turrets are not stored; their places are recomputed from GunSeed and the near
 * model's vertices. The target is kept in a handle between shots and dropped when a destroyed
 * message names it.
 */
#include "objects/capitalship.h"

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

constexpr int64_t TURRET_RANGE = 46 * int64_t{render3d::FIXED_ONE};
constexpr int32_t SHIELD_HIT_EFFECT_SCALE = 1550;
constexpr int32_t TURRET_SOUND_VOLUME = 128;

// The sum of the axis distances, which is never shorter than the straight line. An offset of 20 on
// each axis counts as 60, although the straight distance is about 34.6.
int64_t Manhattan(const Vec64 &a, const Vec64 &b) {
    return std::llabs(a.x - b.x) + std::llabs(a.y - b.y) + std::llabs(a.z - b.z);
}

}  // namespace

KXCapitalShip::KXCapitalShip() {
    angles[0] = angles[1] = angles[2] = 0;
    Rotation = {0, 0, 0};
    stateFrames = 0;
    aiState = AI_CAPITALSHIP;
    isCapitalShip = 1;
    collideWhileExploding = 1;
}

int KXCapitalShip::Update(KXScene *scene, render3d::Y3DCamera *cam) {
    ++stateFrames;
    if (exploding) return UpdateLife(scene, cam);
    Valid = 1;
    // The rates are 16.16 fixed point and just their whole part reaches the rotation, so a
    // positive rate below 1.0 turns nothing.
    if (Rotation[0] != 0 || Rotation[1] != 0 || Rotation[2] != 0) {
        orientation = render3d::MatMul(render3d::MatRotX(Rotation[0] >> 16), orientation);
        orientation = render3d::MatMul(render3d::MatRotY(Rotation[1] >> 16), orientation);
        orientation = render3d::MatMul(render3d::MatRotZ(Rotation[2] >> 16), orientation);
    }
    // A ship without System points does not steer, fire or fly, but it still spins and goes
    // through UpdateLife.
    if (System > 0) {
        if (aiState == AI_TOHYPERSPACE || aiState == AI_FROMHYPERSPACE) {
            const int r = aiState == AI_TOHYPERSPACE ? HyperspaceExitStep(scene) : HyperspaceEntryStep(scene);
            // The ship has left through hyperspace, so the life step is skipped. While the jump
            // lasts, turrets and straight flight are skipped too.
            if (r == 0) return 0;
            return UpdateLife(scene, cam);
        }
        if (aiState == AI_WAYPOINT) {
            if (KXObject *waypoint = target.Get()) WaypointSteer(scene, waypoint);
        }
        FireTurrets(scene);
        MoveStraight(scene);
    }
    const int r = UpdateLife(scene, cam);
    // This is the ship's own camera, not the parameter cam; it is not synced once UpdateLife has
    // removed the ship.
    if (r && camera) SyncCamera();
    return r;
}

int KXCapitalShip::TurretVertex(int k) const {
    const render3d::Y3DMesh *model = render3d::GetModel(modelSlot[0]);
    if (!model || model->VertexCount() == 0) return -1;
    // The same seed gives every turret the same vertex at every call, for the whole battle.
    uint32_t seed = static_cast<uint32_t>(GunSeed);
    // Steps a private random sequence k + 1 times, leaving engine::Rand undisturbed. With GunSeed
    // 0, turret 0 gets 2531011, whose upper bits give 38: vertex 38 of a 100-vertex model, vertex
    // 8 of a 30-vertex one.
    for (int j = 0; j <= k; ++j) seed = seed * 214013u + 2531011u;
    return static_cast<int>(((seed >> 16) & 0x7fff) % static_cast<uint32_t>(model->VertexCount()));
}

void KXCapitalShip::FireTurrets(KXScene *scene) {
    if (!scene || GunNum < 1 || EnemyGroup.empty()) return;
    // The turrets share the fire rate. With FireRate 60 and GunNum 4 a shot is due every 15
    // frames, and frames 15, 30, 45 and 60 belong to turrets 1, 2, 3 and 0. More guns than
    // FireRate give interval 0 and no shots.
    const int32_t interval = FireRate / GunNum;
    if (interval < 1 || stateFrames % interval != 0) return;
    // Reached on firing frames alone, so the search needs a multiple of both numbers: with an
    // interval of 7 it runs every 35 frames.
    if (stateFrames % TURRET_RETARGET_FRAMES == 0) turretTarget = FindEnemy(scene, TURRET_RANGE);
    KXObject *t = turretTarget.Get();
    if (!t) return;
    // Checked again because a target kept from an earlier search may have moved away since.
    if (Manhattan(position, t->position) > int64_t{radius} + TURRET_RANGE) return;

    const int k = (stateFrames / interval) % GunNum;
    const int vertex = TurretVertex(k);
    if (vertex < 0) return;
    // The model is known to exist here, since TurretVertex gives -1 without one.
    Vec3 at = render3d::GetModel(modelSlot[0])->vertices[static_cast<size_t>(vertex)];
    render3d::MulMatrixVector(at, orientation);
    Vec64 turret = position;
    render3d::AddVec64(turret, at);

    // Lead the target by 80 % of its distance in frames of its own movement.
    const int64_t d = render3d::LengthVec64(render3d::SubVec64(t->position, turret));
    // For a target 10.0 away, lead is 8.0; moving at 0.5 a frame along x, it is aimed at 4.0
    // further along x.
    const int64_t lead = d * 80 / 100;
    Vec64 aim = t->position;
    aim.x += (int64_t{t->velocity.x} * lead) >> 16;
    aim.y += (int64_t{t->velocity.y} * lead) >> 16;
    aim.z += (int64_t{t->velocity.z} * lead) >> 16;
    Vec3 dir = render3d::TruncateVec64(render3d::SubVec64(aim, turret));
    // Scatters the aim by up to about an eighth of a unit per axis. This happens before
    // normalising, so the angle of error shrinks with distance.
    dir.x += ((engine::Rand() % 32768) - 16384) / 2;
    dir.y += ((engine::Rand() % 32768) - 16384) / 2;
    dir.z += ((engine::Rand() % 32768) - 16384) / 2;
    const Fixed len = render3d::VecLength(dir);
    // A zero vector cannot be normalised; the shot then follows the third column of the ship's
    // orientation.
    if (len > 0) render3d::VecNormalize(dir, len);
    else dir = render3d::MatColumn(orientation, 2);

    if (scene->shotFactory) {
        ShotRequest shot;
        shot.owner = this;
        shot.position = turret;
        shot.direction = dir;
        shot.colour = LaserColor;
        shot.speed = TURRET_SHOT_SPEED;
        shot.lifetime = LTTL;
        shot.power = LaserPower;
        shot.attackedCallback = IsLaserHit;
        scene->shotFactory->CreateShot(*scene, shot);
    }
    if (!LaserSound.empty()) scene->PlaySound3D(this, LaserSound, TURRET_SOUND_VOLUME, -1);
}

int KXCapitalShip::OnEvent(KXScene *scene, const ObjectEvent &event) {
    if (event.message == MSG_DESTROYED) {
        const auto *gone = dynamic_cast<const KXObject *>(event.other);
        if (turretTarget.Is(gone)) turretTarget.Reset();
        if (attacker.Is(gone)) attacker.Reset();
        return 1;
    }
    // Must run before the base handler lowers Shield. The damage has to be below the shield: 29
    // against 30 flashes, 30 against 30 does not.
    if (event.message == MSG_LASER_HIT && event.a < Shield && scene && shieldHit && shieldHit->Sprite()) {
        if (auto sprite = CopySprite(shieldHit->Sprite()))
            scene->AddEffect(new ShieldHitEffect(std::move(sprite), position, &event.point, this, HitRadius,
                                                 SHIELD_HIT_EFFECT_SCALE, nullptr));
    }
    return KXObject::OnEvent(scene, event);
}

void KXCapitalShip::SetPropertyValue(const engine::DefKey &value, PropertyId id, KXScene *scene) {
    if (id == PropertyId::Rotation) {
        Vec3 v;
        if (propvalue::Vector(value, 0, v)) Rotation = {v.x, v.y, v.z};
        return;
    }
    if (id == PropertyId::GunSeed) {
        propvalue::Int(value, 0, GunSeed);
        return;
    }
    KXFighter::SetPropertyValue(value, id, scene);
}

int KXCapitalShip::GetCollisionDamage(int *flag) {
    if (flag) *flag = 1;
    return 0x7fffffff;
}

}  // namespace world
