// The collision pass: entries of the colliding objects, the whole-unit box prefilter, the
// sphere and model tests by render mode, the look-ahead push of avoiding objects, and what
// each hit pair is told.

#include "game/collisions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "game/scene.h"
#include "objects/kxobject.h"
#include "objects/trigger.h"

namespace world {

using render3d::Fixed;
using render3d::Vec3;
using render3d::Vec64;

namespace {

// Whole units per axis beyond which a pair is never tested, whatever its sizes.
constexpr int64_t BOX_LIMIT = 15;
constexpr int64_t BOX_SLACK = 3;
// Per-axis range of the sphere-against-sphere test (10.0).
constexpr int64_t SPHERE_RANGE = 10 * int64_t{render3d::FIXED_ONE};
constexpr int32_t LOOK_AHEAD_FRAMES = 15;
constexpr Fixed MODEL_LOOK_AHEAD = 104857;  // 1.6
constexpr int64_t MODEL_SPEED_FACTOR = 10;
constexpr int32_t TURN_BASE = 24;
constexpr int32_t TURN_FACTOR_BASE = 10;
// Below 1/32 a centre offset is taken as it is, not as a direction.
constexpr Fixed PUSH_NORMALIZE_MIN = 2048;
constexpr int32_t PICKUP_HIT = 10000;

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t Saturate(__int128 v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

struct Entry {
    int32_t active = 0;
    KXObject *object = nullptr;
    int32_t x = 0, y = 0, z = 0;
    Fixed size = 0;
};

struct Entries {
    std::array<Entry, COLLISION_ROOM> at;
    size_t count = 0;

    void Build(const KXScene &scene) {
        count = 0;
        for (KXObject *o = scene.FirstObject(); o && count < COLLISION_ROOM; o = KXScene::NextObject(o)) {
            if (!o->IsCollide || o->condemned) continue;
            Entry &e = at[count++];
            e.active = o->IsActive;
            e.object = o;
            e.x = static_cast<int32_t>(o->position.x >> 16);
            e.y = static_cast<int32_t>(o->position.y >> 16);
            e.z = static_cast<int32_t>(o->position.z >> 16);
            e.size = o->radius;
        }
    }
    // The index of the object, or count when it is not among the entries.
    size_t Find(const KXObject *object) const {
        for (size_t k = 0; k < count; ++k)
            if (at[k].object == object) return k;
        return count;
    }
};

bool InBox(const Entry &a, const Entry &b) {
    const int64_t reach = std::min<int64_t>(BOX_LIMIT, ((int64_t{a.size} + b.size) >> 16) + BOX_SLACK);
    return std::abs(int64_t{a.x} - b.x) <= reach && std::abs(int64_t{a.y} - b.y) <= reach &&
           std::abs(int64_t{a.z} - b.z) <= reach;
}

// Drawn from faces and with a collision model to test against.
bool ModelMode(const KXObject &o) { return o.renderMode == 0; }

void AddPush(Vec3 &sum, const Vec3 &push) {
    sum.x = Saturate(int64_t{sum.x} + push.x);
    sum.y = Saturate(int64_t{sum.y} + push.y);
    sum.z = Saturate(int64_t{sum.z} + push.z);
}

// The push step of an avoiding A nearing B.
void PushStep(KXObject &a, KXObject &b, Vec3 &sum) {
    Vec3 push;
    if (!ComputePush(a, b, push)) return;
    a.OnCollide(&b);
    AddPush(sum, push);
}

// The test of one pair by render modes; pushes are added for an avoiding A.
bool TestPair(KXObject &a, Fixed sizeA, KXObject &b, Fixed sizeB, Vec3 &pushSum) {
    const render3d::CollisionBody bodyA = CollisionBodyOf(a);
    const render3d::CollisionBody bodyB = CollisionBodyOf(b);
    const bool modelA = ModelMode(a), modelB = ModelMode(b);
    if (modelA && modelB) return false;  // two model objects pass through each other
    const render3d::CollisionBody *model = modelA ? &bodyA : modelB ? &bodyB : nullptr;
    if (model && !model->model) model = nullptr;  // no collision model: the spheres decide

    if (!model) {
        int nearFlag = 0;
        Vec3 delta;
        Fixed distance = 0;
        const bool hit = render3d::SphereHitsSphere(bodyA, b.position, sizeB, SPHERE_RANGE, a.avoids != 0, nearFlag,
                                                    delta, distance);
        if (nearFlag && a.avoids && b.solid) PushStep(a, b, pushSum);
        return hit;
    }
    int hitFlag = 0;
    Vec3 contact;
    Fixed distance = 0;
    const bool hit = modelB ? render3d::SphereHitsModel(bodyB, a.position, sizeA / 2, 0, false, hitFlag, contact,
                                                        distance)
                            : render3d::SphereHitsModel(bodyA, b.position, sizeB / 2, 0, false, hitFlag, contact,
                                                        distance);
    if (b.solid && a.avoids && render3d::InRange64(render3d::SubVec64(a.position, b.position), 2 * int64_t{sizeB}))
        PushStep(a, b, pushSum);
    return hit;
}

void Collide(KXScene &scene, KXObject &a, KXObject &b) {
    KXObject *ownerA = a.owner.Get();
    KXObject *ownerB = b.owner.Get();
    ObjectEvent event;
    event.message = MSG_IMPACT;
    if (ownerA && ownerA->isPlayer && b.PlayerCanShootMe == 0) {
        // The player's own missile against what the player may not shoot: only the missile.
        a.OnAttackedBy(&scene, ownerB);
        int kindB = 0;
        event.a = b.GetCollisionDamage(&kindB);
        event.b = kindB;
        event.other = &b;
        a.OnEvent(&scene, event);
        return;
    }
    a.OnAttackedBy(&scene, ownerB);
    b.OnAttackedBy(&scene, ownerA);
    int kindA = 0, kindB = 0;
    const int damageA = a.GetCollisionDamage(&kindA);
    const int damageB = b.GetCollisionDamage(&kindB);
    event.a = damageB;
    event.b = kindB;
    event.other = &b;
    a.OnEvent(&scene, event);
    event.a = damageA;
    event.b = kindA;
    event.other = &a;
    b.OnEvent(&scene, event);
}

void PickUp(KXScene &scene, KXObject &pickup, KXObject &by) {
    if (auto *trigger = dynamic_cast<KXNULL *>(&pickup)) trigger->Trigger(&scene, &by);
    ObjectEvent event;
    event.message = MSG_LASER_HIT;
    event.a = PICKUP_HIT;
    event.b = PICKUP_HIT;
    event.other = &by;
    pickup.OnEvent(&scene, event);
}

// What a hit pair is told. False when the pair is left alone without taking the entries
// again (NotCollide).
bool HandlePair(KXScene &scene, KXObject &a, KXObject &b) {
    const KXObject *player = scene.player.Get();
    if (!a.isPickup && !b.isPickup) {
        if (a.owner.Is(&b) || b.owner.Is(&a)) return true;
        if (a.NotCollide || b.NotCollide) return false;
        Collide(scene, a, b);
        return true;
    }
    if (a.isPickup && &b == player) PickUp(scene, a, b);
    else if (b.isPickup && &a == player) PickUp(scene, b, a);
    return true;
}

}  // namespace

render3d::CollisionBody CollisionBodyOf(const KXObject &object) {
    render3d::CollisionBody body;
    body.position = object.position;
    body.orientation = object.orientation;
    body.model = render3d::CollisionModelOf({object.modelSlot[0], object.modelSlot[1], object.modelSlot[2]},
                                            object.collisionLod);
    body.radius = object.radius;
    body.maxFaceSize = object.MaxFaceSize;
    return body;
}

LookAhead CollisionLookAhead(const KXObject &object) {
    LookAhead ahead;
    ahead.centre = object.position;
    ahead.centre.x += int64_t{LOOK_AHEAD_FRAMES} * object.velocity.x;
    ahead.centre.y += int64_t{LOOK_AHEAD_FRAMES} * object.velocity.y;
    ahead.centre.z += int64_t{LOOK_AHEAD_FRAMES} * object.velocity.z;
    int64_t factor;
    if (ModelMode(object)) {
        factor = MODEL_LOOK_AHEAD + MODEL_SPEED_FACTOR * object.Speed;
    } else {
        const int64_t k = (TURN_BASE - object.MaxDx) / 2 + TURN_FACTOR_BASE;
        factor = render3d::FIXED_ONE + k * object.Speed;
    }
    ahead.radius = Saturate((__int128{object.radius} * factor) >> 16);
    return ahead;
}

bool ComputePush(const KXObject &a, const KXObject &b, Vec3 &push) {
    const LookAhead la = CollisionLookAhead(a);
    const LookAhead lb = CollisionLookAhead(b);
    const Vec64 between = render3d::SubVec64(lb.centre, la.centre);
    // VecLength holds up to 32768.0; spheres that far apart cannot overlap.
    if (!render3d::InRange64(between, 0x40000000)) return false;
    Vec3 d = render3d::TruncateVec64(between);
    const Fixed len = render3d::VecLength(d);
    const int64_t overlap = int64_t{la.radius} - len + lb.radius;
    if (overlap < 1) return false;
    if (len > PUSH_NORMALIZE_MIN) render3d::VecNormalize(d, len);
    const int64_t step = overlap >> 8;
    const __int128 s = __int128{step} * step;
    push.x = Saturate(-(__int128{d.x} * s) >> 16);
    push.y = Saturate(-(__int128{d.y} * s) >> 16);
    push.z = Saturate(-(__int128{d.z} * s) >> 16);
    return true;
}

void CheckCollisions(KXScene &scene) {
    Entries entries;
    entries.Build(scene);
    for (size_t i = 0; i < entries.count; ++i) {
        if (!entries.at[i].active) continue;
        KXObject *a = entries.at[i].object;
        Vec3 pushSum;
        bool selfPassed = false;
        bool hitFlag = false;
        bool aGone = false;
        for (size_t j = 0; j < entries.count; ++j) {
            if (j == i) {
                selfPassed = true;
                continue;
            }
            const Entry &ea = entries.at[i];
            const Entry eb = entries.at[j];
            if (!InBox(ea, eb)) continue;
            KXObject *b = eb.object;
            if (ModelMode(*a) && ModelMode(*b)) continue;  // not a test
            const bool hit = TestPair(*a, ea.size, *b, eb.size, pushSum);
            hitFlag = hit;
            if (!hit) continue;
            if ((selfPassed || !eb.active) && !HandlePair(scene, *a, *b)) continue;

            // The callbacks may have moved, removed or added objects: take the entries again
            // and find A (and B) by identity.
            entries.Build(scene);
            const size_t newI = entries.Find(a);
            if (newI == entries.count) {
                aGone = true;
                break;
            }
            i = newI;
            const size_t newJ = entries.Find(b);
            if (newJ < entries.count) j = newJ;
            else if (j > 0) --j;  // B left: the entry after it now stands at j
            else j = static_cast<size_t>(-1);
        }
        if (aGone) {
            // The walk goes on from where A stood.
            if (i > 0) --i;
            else i = static_cast<size_t>(-1);
            continue;
        }
        if (!hitFlag && a->avoids) a->SetAvoidDirection(pushSum == Vec3{} ? nullptr : &pushSum);
    }
}

// The scene's collision step.
void RunCollisionPass(KXScene &scene) { CheckCollisions(scene); }

}  // namespace world
