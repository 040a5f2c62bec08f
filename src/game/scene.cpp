#include "game/scene.h"

#include <algorithm>

#include "engine/core/textutil.h"
#include "render3d/math/vec64.h"
#include "script/scriptstack.h"
#include "script/vmachine.h"

namespace world {

using render3d::Y3DCamera;
using render3d::Y3DObject;

LaserCounters &TheLaserCounters() {
    static LaserCounters counters;
    return counters;
}

KXScene *CurrentScriptScene() {
    script::VMachine *vm = script::VMachine::Current();
    return vm ? vm->HostScene() : nullptr;
}

namespace {

// Links item at the head of a list through the Y3DObject links.
void LinkHead(Y3DObject *&head, Y3DObject *item) {
    item->prev = nullptr;
    item->next = head;
    if (head) head->prev = item;
    head = item;
}

// Unlinks item; its own links are left as they were.
void Unlink(Y3DObject *&head, Y3DObject *item) {
    if (item->prev) item->prev->next = item->next;
    else if (head == item) head = item->next;
    if (item->next) item->next->prev = item->prev;
}

std::vector<Y3DObject *> Snapshot(Y3DObject *head) {
    std::vector<Y3DObject *> items;
    for (Y3DObject *o = head; o; o = o->next) items.push_back(o);
    return items;
}

}  // namespace

KXScene::WalkGuard::~WalkGuard() {
    if (--scene.walkDepth_ == 0) scene.SweepCondemned();
}

KXScene::KXScene(render3d::SceneLayerElement *sceneOwner, int lightingSwitch, int trailsSwitch)
    : Y3DScene(sceneOwner), trails(trailsSwitch), scriptStack(std::make_unique<script::ScriptStack>()) {
    lighting = lightingSwitch;
}

KXScene::~KXScene() {
    // Effects first: they may refer to objects, never the other way round.
    for (Y3DObject *e : Snapshot(effectHead_)) delete e;
    effectHead_ = nullptr;
    effectSet_.clear();
    for (Y3DObject *o : Snapshot(objectHead_)) delete static_cast<KXObject *>(o);
    objectHead_ = nullptr;
    objectSet_.clear();
    for (KXObject *o : condemnedObjects_) delete o;
    for (Y3DObject *e : condemnedEffects_) delete e;
    condemnedObjects_.clear();
    condemnedEffects_.clear();
    delete background;
    delete savedBackground;
}

// --- lists -------------------------------------------------------------------------------

void KXScene::AddObject(KXObject *object) {
    if (!object || Contains(object)) return;
    LinkHead(objectHead_, object);
    objectSet_.insert(object);
}

void KXScene::RemoveObject(KXObject *object) {
    if (!object || !Contains(object)) return;
    Unlink(objectHead_, object);
    objectSet_.erase(object);
}

void KXScene::DeleteObject(KXObject *object) {
    if (!object || object->condemned) return;
    RemoveObject(object);
    object->condemned = true;
    object->OnRemove(this);
    if (walkDepth_ > 0) condemnedObjects_.push_back(object);
    else delete object;
}

KXObject *KXScene::FirstObject() const { return static_cast<KXObject *>(objectHead_); }

KXObject *KXScene::NextObject(const KXObject *object) { return static_cast<KXObject *>(object->next); }

std::vector<KXObject *> KXScene::Objects() const {
    std::vector<KXObject *> objects;
    for (Y3DObject *o = objectHead_; o; o = o->next) objects.push_back(static_cast<KXObject *>(o));
    return objects;
}

void KXScene::AddEffect(Y3DObject *effect) {
    if (!effect || ContainsEffect(effect)) return;
    LinkHead(effectHead_, effect);
    effectSet_.insert(effect);
}

void KXScene::RemoveEffect(Y3DObject *effect) {
    if (!effect || !ContainsEffect(effect)) return;
    Unlink(effectHead_, effect);
    effectSet_.erase(effect);
}

void KXScene::DeleteEffect(Y3DObject *effect) {
    if (!effect) return;
    if (std::find(condemnedEffects_.begin(), condemnedEffects_.end(), effect) != condemnedEffects_.end()) return;
    RemoveEffect(effect);
    if (walkDepth_ > 0) condemnedEffects_.push_back(effect);
    else delete effect;
}

std::vector<Y3DObject *> KXScene::Effects() const { return Snapshot(effectHead_); }

void KXScene::SweepCondemned() {
    // Deleting may condemn more (an object's destructor never does, but be safe).
    while (!condemnedObjects_.empty() || !condemnedEffects_.empty()) {
        std::vector<Y3DObject *> effects;
        effects.swap(condemnedEffects_);
        for (Y3DObject *e : effects) delete e;
        std::vector<KXObject *> objects;
        objects.swap(condemnedObjects_);
        for (KXObject *o : objects) delete o;
    }
}

// --- frame -------------------------------------------------------------------------------

void KXScene::UpdateObjects(Y3DCamera *cam) {
    WalkGuard walk(*this);
    for (Y3DObject *item : Snapshot(objectHead_)) {
        auto *object = static_cast<KXObject *>(item);
        if (object->condemned || !Contains(object)) continue;  // removed earlier in this walk
        if (object->Update(this, cam) == 0) {
            // The object has left the list itself; make sure of it, then delete it.
            DeleteObject(object);
        }
    }
}

void KXScene::UpdateEffects(Y3DCamera *cam) {
    WalkGuard walk(*this);
    for (Y3DObject *effect : Snapshot(effectHead_)) {
        if (!ContainsEffect(effect)) continue;
        if (effect->Update(this, cam) == 0) DeleteEffect(effect);
    }
}

void KXScene::Update(Y3DCamera *updateCamera) {
    Y3DCamera *cam = updateCamera ? updateCamera : camera;
    ++frameCounter;
    // The collision pass, the laser-target array, the ticker and the level events come with
    // their own code.
    UpdateObjects(cam);
    {
        WalkGuard walk(*this);
        Y3DScene::Update(cam);
    }
    UpdateEffects(cam);
}

void KXScene::Render(const engine::SurfaceDesc &target, int renderValue) {
    Y3DScene::Render(target, renderValue);
    WalkGuard walk(*this);
    if (background) background->Render(this, camera);
    for (KXObject *object : Objects()) object->Render(this, camera);
    if (trails)
        for (KXObject *object : Objects()) object->DrawLightsAndExhausts(this, camera);
    for (Y3DObject *effect : Effects())
        if (ContainsEffect(effect)) effect->Render(this, camera);
    if (KXObject *p = player.Get(); p && p->Hull >= 0) p->DrawHud(this, camera);
}

// --- messages ----------------------------------------------------------------------------

void KXScene::Broadcast(Y3DObject *sender, ObjectMessage message, int32_t a, int32_t b, Y3DObject *c) {
    WalkGuard walk(*this);
    if (message == MSG_DESTROYED)
        if (auto *object = dynamic_cast<KXObject *>(sender)) FireDestroyedEvents(object);
    ObjectEvent event;
    event.message = message;
    event.a = a;
    event.b = b;
    event.other = c;
    for (KXObject *object : Objects())
        if (object != sender && Contains(object) && !object->condemned) object->OnEvent(this, event);
    for (Y3DObject *effect : Effects())
        if (effect != sender && ContainsEffect(effect)) effect->HandleMessage(this, message, a, b, c);
}

void KXScene::BroadcastViewportChanged() {
    WalkGuard walk(*this);
    for (Y3DObject *effect : Effects())
        if (ContainsEffect(effect)) effect->HandleMessage(this, MSG_VIEWPORT_CHANGED, 0, 0, nullptr);
    for (KXObject *object : Objects())
        if (Contains(object)) object->HandleMessage(this, MSG_VIEWPORT_CHANGED, 0, 0, nullptr);
    if (background) {
        ObjectEvent event;
        event.message = MSG_VIEWPORT_CHANGED;
        background->OnEvent(this, event);
    }
}

// --- look-up -----------------------------------------------------------------------------

KXObject *KXScene::FindObjectByName(std::string_view name) const {
    for (Y3DObject *o = objectHead_; o; o = o->next)
        if (static_cast<KXObject *>(o)->Name == name) return static_cast<KXObject *>(o);
    return nullptr;
}

KXObject *KXScene::FindObjectByGroup(std::string_view group) const {
    for (Y3DObject *o = objectHead_; o; o = o->next)
        if (static_cast<KXObject *>(o)->Group == group) return static_cast<KXObject *>(o);
    return nullptr;
}

// --- sound -------------------------------------------------------------------------------

namespace {

// The attenuation of a source: 16384 (or full for the player), else 3 x 2^31 / distance.
int64_t Attenuation(const Y3DObject *source, const KXObject *listener, int64_t playerValue) {
    if (!listener || source == listener) return playerValue;
    const int64_t d = render3d::LengthVec64(render3d::SubVec64(source->position, listener->position));
    if (d <= 0) return playerValue;
    return (int64_t{3} << 31) / d;
}

}  // namespace

int KXScene::PlaySound3D(const Y3DObject *source, std::string_view path, int volume, int channel) {
    if (!sound || !source) return -1;
    const int64_t a = Attenuation(source, player.Get(), 16384);
    int64_t level = ((a >> 8) * volume) >> 6;
    if (level > 255) level = 255;
    if (level < 11) return -1;
    const std::u16string name = engine::NarrowToWide(path);
    return sound->PlaySfxEx(name, static_cast<int>(level), channel, false);
}

void KXScene::SetSoundVolume3D(const Y3DObject *source, int channel, int volume) {
    if (!sound || !source || channel == -1) return;
    const int64_t a = Attenuation(source, player.Get(), 32768);
    sound->SetChannelVolume(channel, static_cast<int>(((a >> 8) * volume) >> 7));
}

// --- script events -----------------------------------------------------------------------

void KXScene::FireShipDisabledEvent(KXObject *ship) {
    if (!ship || ship->disabledEventFired) return;
    ship->disabledEventFired = 1;
    // The level events register and call the ship-disabled callbacks here.
}

void KXScene::FireShipAttacked(KXObject *ship, KXObject *attacker, const std::string &callback) {
    // The level events push ship and attacker and call the callback here.
    (void)ship;
    (void)attacker;
    (void)callback;
}

void KXScene::FireDestroyedEvents(KXObject *object) {
    // The level events fire the ship- and group-destroyed callbacks here.
    (void)object;
}

}  // namespace world
