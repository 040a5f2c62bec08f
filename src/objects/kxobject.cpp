/*
 * Gives scene objects their shared behaviour: handle lookup, turning, movement, model loading,
 * drawing and an attached camera that follows them. The orientation matrix ties it together: the
 * turns and the spin change it, the move steps use it to point Speed along the nose, and the
 * camera's view is its transpose. The default Update therefore moves first, then runs UpdateLife,
 * and copies the pose to the camera last, or the view would trail by a frame. SetModelLods puts
 * the position back to zero, so an object has to be placed after its models are set.
 */
#include "objects/kxobject.h"

#include "engine/sprite/spriteanim.h"
#include "game/scene.h"
#include "objects/effects.h"
#include "render3d/assets/modelcache.h"
#include "render3d/collision/collisionplanes.h"
#include "render3d/math/mathtables.h"
#include "render3d/scene/y3dcamera.h"

namespace world {

using render3d::Fixed;
using render3d::Mat3;
using render3d::Vec3;
using render3d::Y3DCamera;

// Gives null for a resource of another type and for an object already marked condemned, so callers
// need just the one null test.
KXObject *LiveObject(uint32_t handle) {
    auto *object = dynamic_cast<KXObject *>(script::ScriptResource::FromHandle(handle));
    return object && !object->condemned ? object : nullptr;
}

uint32_t HandleOfObject(const KXObject *object) { return object ? object->ResourceHandle() : 0; }

KXObject::KXObject() = default;

// The members' own destructors free the descriptions, the callback name, the sprites, the
// trail effects and (when no effect shares them any more) the two sprite sets.
KXObject::~KXObject() = default;

void KXObject::SetName(std::string_view text) { Name = std::string(text.substr(0, OBJECT_NAME_MAX)); }

int KXObject::DifficultyOf(const KXScene *scene) { return scene ? scene->Difficulty() : 0; }

// The weak pointer does not keep the effect's tracked pointer alive. Once its last shared owner is
// gone, lock fails and the result is null instead of a stale pointer.
const SpriteEffect *KXObject::DeathEffect() const {
    if (auto p = deathEffect_.lock()) return *p;
    return nullptr;
}

void KXObject::SetDeathEffect(SpriteEffect *effect) {
    deathEffect_ = effect ? effect->Track() : std::weak_ptr<SpriteEffect *>();
}

// --- camera ------------------------------------------------------------------------------

void KXObject::AttachCamera(int mode, Y3DCamera *newCamera) {
    cameraMode = mode;
    camera = newCamera;
    if (camera) SyncCamera();
}

void KXObject::DetachCamera() { camera = nullptr; }

void KXObject::SyncCamera() {
    if (!camera) return;
    camera->view = render3d::MatTranspose(orientation);
    camera->position = position;
}

// The offset is in the object's own axes: {0, 0, -5} puts the camera 5 behind the nose direction
// whichever way the object points. With flag 0 the camera moves but keeps its old view direction.
void KXObject::SyncCameraOffset(int flag, const Vec3 &offset) {
    if (!camera) return;
    if (flag) camera->view = render3d::MatTranspose(orientation);
    Vec3 v = offset;
    render3d::MulMatrixVector(v, orientation);
    camera->position = position;
    render3d::AddVec64(camera->position, v);
}

void KXObject::SyncCameraRolled(int, Fixed angle) {
    if (!camera) return;
    // orientation x RotZ: the roll acts first, in object space.
    const Mat3 rolled = render3d::MatMul(render3d::MatRotZ(angle >> 16), orientation);
    camera->view = render3d::MatTranspose(rolled);
    camera->position = position;
}

// With the turn applied before the orientation, the object rolls about its own nose and not about
// the world's z axis.
void KXObject::RotateZ(render3d::Angle angle) { orientation = render3d::MatMul(render3d::MatRotZ(angle), orientation); }

void KXObject::RotateX(render3d::Angle angle) { orientation = render3d::MatMul(render3d::MatRotX(angle), orientation); }

// --- motion ------------------------------------------------------------------------------

void KXObject::AdvanceBlinkCounters() {
    const int n = std::min(BlinkNum, MAX_BLINKS);
    for (int i = 0; i < n; ++i) {
        int32_t c = blinkCounter[static_cast<size_t>(i)];
        // From 33 up the counter falls by one a frame, below that by BlinkDelta. A BlinkPause of
        // 10 and a BlinkDelta of 4 start at 42, take ten frames to 32, eight more to 0, and the
        // next one restarts at 42.
        if (c < 33) c -= BlinkDelta;
        else c -= 1;
        if (c < 0) c = BlinkPause[static_cast<size_t>(i)] + 32;
        blinkCounter[static_cast<size_t>(i)] = c;
    }
}

void KXObject::MoveStep(KXScene *) {
    if (rotating) {
        // orientation x RotX x RotY x RotZ: the spin is about the object's own axes.
        orientation = render3d::MatMul(render3d::MatRotX(Rotation[0] >> 16), orientation);
        orientation = render3d::MatMul(render3d::MatRotY(Rotation[1] >> 16), orientation);
        orientation = render3d::MatMul(render3d::MatRotZ(Rotation[2] >> 16), orientation);
    }
    if (Speed != 0) {
        Vec3 v{0, 0, Speed};
        render3d::MulMatrixVector(v, orientation);
        Vec3 t = render3d::VecScale(velocity, 11 * render3d::FIXED_ONE);
        t = {t.x + v.x, t.y + v.y, t.z + v.z};
        // Velocity closes one twelfth of the gap to the nose direction each frame, so a turning
        // object drifts: from rest with Speed 12 it moves 1.0, then 23/12 or about 1.92.
        velocity = render3d::VecDivScalar(t, 12 * render3d::FIXED_ONE);
        render3d::AddVec64(position, velocity);
    }
    AdvanceBlinkCounters();
}

void KXObject::MoveStraight(KXScene *) {
    if (Speed != 0) {
        Vec3 v{0, 0, Speed};
        render3d::MulMatrixVector(v, orientation);
        // No smoothing and no spin: the whole Speed acts along the nose at once, which the
        // hyperspace arrival relies on for its stopping point.
        velocity = v;
        render3d::AddVec64(position, velocity);
    }
    AdvanceBlinkCounters();
}

void KXObject::SetModelLods(std::string_view name0, Fixed depth0, std::string_view name1, Fixed depth1,
                            std::string_view name2, Fixed depth2, int mode, int collisionLodSlot, KXScene *scene) {
    collisionLod = collisionLodSlot;
    int detail = scene ? scene->DetailLevel() : 0;
    if (detail < 0 || detail > 2) detail = 0;
    position = {};
    const std::string_view names[3] = {name0, name1, name2};
    for (int slot = 0; slot < render3d::LOD_LEVELS; ++slot) {
        // A higher detail value moves each slot to a coarser name, stopping at the last: 1 loads
        // names 1, 2, 2 and 2 loads the third name three times. The radius below comes from slot 0
        // and so depends on this choice.
        const int pick = std::min(slot + detail, 2);
        modelSlot[slot] = render3d::LoadModel(names[pick]);
    }
    lodDepth[0] = depth0;
    lodDepth[1] = depth1;
    lodDepth[2] = depth2;
    renderMode = mode;
    if (collisionLod >= 0 && collisionLod < render3d::LOD_LEVELS && modelSlot[collisionLod] != render3d::NO_MODEL)
        render3d::BuildCollisionPlanes(modelSlot[collisionLod]);
    const render3d::Y3DMesh *model = render3d::GetModel(modelSlot[0]);
    radius = model ? model->radius : 0;
    if (explosionVolume == 0) explosionVolume = radius / 256;
}

// --- operations --------------------------------------------------------------------------

void KXObject::Render(render3d::Y3DScene *scene, Y3DCamera *cam) { Render(dynamic_cast<KXScene *>(scene), cam); }

// A scene of another type turns into null here, so the overloads taking a KXScene must cope with a
// null scene.
int KXObject::Update(render3d::Y3DScene *scene, Y3DCamera *cam) { return Update(dynamic_cast<KXScene *>(scene), cam); }

void KXObject::Render(KXScene *scene, Y3DCamera *cam) {
    if (!Valid || !RenderObject) return;
    if (scene) {
        const KXObject *p = scene->player.Get();
        // The player's current target gets no marker box from here, nor does anything once the
        // player's Hull is below zero.
        if (p && p->Hull >= 0 && p->CurrentTarget() != this) DrawMarkerBox(cam);
    }
    Y3DModelObject::Render(scene, cam);
}

int KXObject::Update(KXScene *scene, Y3DCamera *cam) {
    if (!exploding) MoveStep(scene);
    const int r = UpdateLife(scene, cam);
    if (camera) SyncCamera();
    return r;
}

// Both outputs may be null. The position handed back points into this object, so it is good only
// while the object lives.
int KXObject::GetRadarMarker(const Vec3 **pos, uint16_t *colour) {
    if (RadarColor != 0 && inRange && !exploding) {
        if (pos) *pos = &viewCentre;
        if (colour) *colour = static_cast<uint16_t>(RadarColor);
        return RadarColor << 16;
    }
    if (pos) *pos = nullptr;
    if (colour) *colour = 0;
    return 0;
}

int KXObject::HandleMessage(render3d::Y3DScene *scene, int code, int32_t a, int32_t b, render3d::Y3DObject *sender) {
    if (code == MSG_VIEWPORT_CHANGED) {
        if (exhaustEffect) exhaustEffect->HandleMessage(scene, code, a, b, sender);
        if (blinkEffect) blinkEffect->HandleMessage(scene, code, a, b, sender);
    }
    return 1;
}

int KXObject::GetCollisionDamage(int *flag) {
    if (flag) *flag = 1;
    // An exploding object deals half of MaxHull whatever Hull is left. Otherwise -1 means no fixed
    // damage was set, and half the current Hull counts: 300 gives 150.
    if (exploding) return MaxHull >> 1;
    if (CollisionDamage != -1) return CollisionDamage;
    return Hull >> 1;
}

void KXObject::OnAttackedBy(KXScene *scene, KXObject *attacker) {
    if (scene && !shipAttackedCallback.empty()) scene->FireShipAttacked(this, attacker, shipAttackedCallback);
}

}  // namespace world
