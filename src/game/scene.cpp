/*
 * Runs one scene frame by frame and gives scripts their services: messages, look-up, sound, radio,
 * weapons and the hyperjump. Objects and effects sit in two linked lists, each paired with a set
 * for membership tests, while world items use the base class's children list. Walks that can
 * change a list go over a snapshot under a WalkGuard, and objects or effects deleted meanwhile are
 * unlinked at once but freed when the outermost guard ends. Update runs collisions, objects, world
 * items, effects and ticker in that order, then hands over a pending mission result or fires the
 * time and position events.
 */
#include "game/scene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/random.h"
#include "engine/core/textutil.h"
#include "engine/sprite/spriteanim.h"
#include "game/mission.h"
#include "objects/effects.h"
#include "objects/spacedust.h"
#include "platform/debugoutput.h"
#include "platform/programfolder.h"
#include "render3d/backdrop/y3dbackground.h"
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

// Accepts relative names such as "radio/a.wav" and refuses empty names, a leading slash or
// backslash, a colon anywhere, and ".." as a whole path component. "a/../b" fails, but "a..b"
// passes because components are compared whole.
bool IsDataName(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    // The <= lets a trailing separator yield one last empty component. For "a/" the second round
    // starts at 2, the size, compares "" and then moves start to 3, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Gives null both for a null pointer and for an object of another type, so callers need just one
// test.
PlayerShip *AsPlayerShip(KXObject *object) { return dynamic_cast<PlayerShip *>(object); }

KXScene *CurrentScriptScene() {
    script::VMachine *vm = script::VMachine::Current();
    return vm ? vm->HostScene() : nullptr;
}

namespace {

// Links item at the head of a list through the Y3DObject links.
void LinkHead(Y3DObject *&head, Y3DObject *item) {
    // A null prev marks the head of the list; Unlink relies on this to know when head itself must
    // move.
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

// Copies the pointers so that a loop can go on while entries are unlinked. An entry may have left
// the list by the time it is reached, which is why callers whose loop body can remove others test
// membership again.
std::vector<Y3DObject *> Snapshot(Y3DObject *head) {
    std::vector<Y3DObject *> items;
    for (Y3DObject *o = head; o; o = o->next) items.push_back(o);
    return items;
}

constexpr size_t TEXT_MAX = 255;  // ticker, radio and callback names keep this many characters
constexpr const char *TICKER_SOUND = "sounds/ingame/message2.wav";
constexpr int TICKER_VOLUME = 128;
constexpr int SPEECH_VOLUME = 256;
constexpr const char *GROUP_EXPLOSION_SOUND = "sounds/ingame/fighter_exp.wav";
constexpr int GROUP_EXPLOSION_VOLUME = 255;
constexpr const char *JUMP_PRESSED_CALLBACK = "cb_HyperSpaceJumpPressed";

std::string Cut(std::string_view text) { return std::string(text.substr(0, std::min(text.size(), TEXT_MAX))); }


}  // namespace

KXScene::WalkGuard::~WalkGuard() {
    // Guards nest: an inner one ending inside an outer walk just lowers the depth, so pointers in
    // the outer snapshot still point at live memory.
    if (--scene.walkDepth_ == 0) scene.SweepCondemned();
}

KXScene::KXScene(render3d::SceneLayerElement *sceneOwner, int lightingSwitch, int trailsSwitch)
    : Y3DScene(sceneOwner), trails(trailsSwitch), scriptStack(std::make_unique<script::ScriptStack>()) {
    lighting = lightingSwitch;
}

KXScene::~KXScene() {
    events_.clear();
    playerUnHide_.Release();
    // Effects first: they may refer to objects, never the other way round.
    for (Y3DObject *e : Snapshot(effectHead_)) delete e;
    effectHead_ = nullptr;
    effectSet_.clear();
    // A snapshot is needed here because deleting a node destroys the next link that a direct walk
    // would read.
    for (Y3DObject *o : Snapshot(objectHead_)) delete static_cast<KXObject *>(o);
    objectHead_ = nullptr;
    objectSet_.clear();
    // Condemned entries were unlinked when they were condemned, so none of them was reached by the
    // list loops above and nothing is deleted twice.
    for (KXObject *o : condemnedObjects_) delete o;
    for (Y3DObject *e : condemnedEffects_) delete e;
    for (Y3DObject *i : condemnedItems_) delete i;
    condemnedObjects_.clear();
    condemnedEffects_.clear();
    condemnedItems_.clear();
    // During a hyperjump both pointers are set: background holds the star field and
    // savedBackground the one to restore. Otherwise savedBackground is null and its delete does
    // nothing.
    delete background;
    delete savedBackground;
}

// --- lists -------------------------------------------------------------------------------

void KXScene::AddObject(KXObject *object) {
    // Linking an object a second time would overwrite its links and break the list, so a repeated
    // add is ignored.
    if (!object || Contains(object)) return;
    LinkHead(objectHead_, object);
    objectSet_.insert(object);
}

// Unlinks without deleting; the object lives on and no longer belongs to this scene's list.
// DeleteObject is the call that also frees it.
void KXScene::RemoveObject(KXObject *object) {
    if (!object || !Contains(object)) return;
    Unlink(objectHead_, object);
    objectSet_.erase(object);
}

void KXScene::DeleteObject(KXObject *object) {
    if (!object || object->condemned) return;
    RemoveObject(object);
    // The flag is set before OnRemove so that a DeleteObject on the same object from inside that
    // call returns at once instead of deleting it twice.
    object->condemned = true;
    object->OnRemove(this);
    // Inside a walk the memory must outlast the snapshot that may still name this object, so
    // SweepCondemned frees it later.
    if (walkDepth_ > 0) condemnedObjects_.push_back(object);
    else delete object;
}

KXObject *KXScene::FirstObject() const { return static_cast<KXObject *>(objectHead_); }

KXObject *KXScene::NextObject(const KXObject *object) { return static_cast<KXObject *>(object->next); }

// The order is newest first, since AddObject links at the head.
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
    // Effects are not marked with a flag here, so the waiting list is searched to keep a second
    // call in the same walk from queueing the effect twice.
    if (std::find(condemnedEffects_.begin(), condemnedEffects_.end(), effect) != condemnedEffects_.end()) return;
    RemoveEffect(effect);
    if (walkDepth_ > 0) condemnedEffects_.push_back(effect);
    else delete effect;
}

std::vector<Y3DObject *> KXScene::Effects() const { return Snapshot(effectHead_); }

void KXScene::SweepCondemned() {
    // Deleting may condemn more (an object's destructor never does, but be safe).
    while (!condemnedObjects_.empty() || !condemnedEffects_.empty() || !condemnedItems_.empty()) {
        std::vector<Y3DObject *> items;
        // Swapping empties the member before any destructor runs. Entries condemned meanwhile land
        // in the fresh list for the next round, and a nested sweep cannot find the ones being
        // deleted here.
        items.swap(condemnedItems_);
        for (Y3DObject *i : items) delete i;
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
    // Declared before the loop so that it ends after it: a deleted object stays readable for the
    // condemned test below. An object added during the walk is not in the snapshot and gets its
    // first Update in a later frame.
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
        // DeleteEffect takes an effect out of the set at once, so this test also skips effects
        // condemned earlier in the walk.
        if (!ContainsEffect(effect)) continue;
        if (effect->Update(this, cam) == 0) DeleteEffect(effect);
    }
}

void KXScene::UpdateWorldItems(Y3DCamera *cam) {
    // Y3DScene::Update would delete an item before reading its next link: walk a snapshot and
    // delete after the walk instead. An item of the snapshot is updated while it is still
    // listed. Which ones are is looked up again only when an update changed the list in
    // another way than by unlinking itself (a finished shot does that).
    const std::vector<Y3DObject *> items = Snapshot(children);
    // Caches membership by snapshot index. It is valid as long as ListChanges() equals seen, which
    // spares a list search for each item.
    std::vector<char> listed(items.size(), 1);
    uint64_t seen = ListChanges();
    std::vector<const Y3DObject *> now;
    // Rebuilds the flags by comparing addresses alone, so a snapshot entry that was deleted
    // meanwhile is never dereferenced. Sorting the current list makes each look-up a binary
    // search.
    auto resync = [&] {
        if (ListChanges() == seen) return;
        now.clear();
        for (const Y3DObject *o = children; o; o = o->next) now.push_back(o);
        std::sort(now.begin(), now.end());
        for (size_t k = 0; k < items.size(); ++k)
            listed[k] = std::binary_search(now.begin(), now.end(), items[k]) ? 1 : 0;
        seen = ListChanges();
    };
    std::vector<Y3DObject *> finished;
    for (size_t k = 0; k < items.size(); ++k) {
        resync();
        if (!listed[k]) continue;
        Y3DObject *item = items[k];
        if (item->Update(this, cam) != 0) continue;
        // One change that left the item unlinked is its own removal. (The item is alive, and
        // after a single change its predecessor link names a listed object or none.)
        const bool unlinkedItself = ListChanges() == seen + 1 && children != item &&
                                    (!item->prev || item->prev->next != item);
        // With seen at 10, an item that just unlinks itself leaves the counter at 11 and the other
        // flags stay right. If it also adds a shot the counter is 12, so the flags are rebuilt
        // before deciding whether the item still has to be unlinked.
        if (!unlinkedItself) {
            resync();
            if (listed[k]) Y3DScene::RemoveObject(item);
        }
        // Takes in the removal just handled, so that it does not cause a rebuild for the next
        // item.
        seen = ListChanges();
        listed[k] = 0;
        // An item that cleared the scene from its own update is already condemned.
        if (std::find(condemnedItems_.begin(), condemnedItems_.end(), item) == condemnedItems_.end())
            finished.push_back(item);
    }
    for (Y3DObject *item : finished) delete item;
}

// Collects the objects that can be hit by lasers, with positions cut to coarse units of 65536:
// 200000 becomes 3 and -1 becomes -1. Entries are in ascending z, and equal z values keep list
// order.
void KXScene::BuildLaserTargets() {
    laserTargets_.clear();
    for (Y3DObject *o = objectHead_; o; o = o->next) {
        auto *object = static_cast<KXObject *>(o);
        if (!object->laserHittable || !object->IsCollide) continue;
        laserTargets_.push_back({object, static_cast<int32_t>(object->position.x >> 16),
                                 static_cast<int32_t>(object->position.y >> 16),
                                 static_cast<int32_t>(object->position.z >> 16)});
    }
    std::stable_sort(laserTargets_.begin(), laserTargets_.end(),
                     [](const LaserTargetEntry &a, const LaserTargetEntry &b) { return a.z < b.z; });
}

void KXScene::Update(Y3DCamera *updateCamera) {
    Y3DCamera *cam = updateCamera ? updateCamera : camera;
    ++frameCounter;
    // Collisions run on odd frame counts only, half as often as movement.
    if (collisionsEnabled && (frameCounter & 1) != 0) {
        WalkGuard walk(*this);
        RunCollisionPass(*this);
    }
    UpdateObjects(cam);
    {
        // The guard keeps objects named in laserTargets_ alive while items update. The table is
        // built after the objects have moved and emptied before the guard ends, so it never holds
        // a freed pointer.
        WalkGuard walk(*this);
        BuildLaserTargets();
        UpdateWorldItems(cam);
        laserTargets_.clear();
    }
    UpdateEffects(cam);
    UpdateTicker();
    // The return skips this frame's time and position events once the mission result has been
    // handed over. Without a battle the result stays pending.
    if (battle && pendingScriptResult != 0) {
        // Handed over once: a respawn must not end the mission again next frame.
        const int32_t result = pendingScriptResult;
        pendingScriptResult = 0;
        battle->OnMissionOver(result);
        return;
    }
    FireTimeAndPositionEvents();
}

void KXScene::Render(const engine::SurfaceDesc &target, int renderValue) {
    Y3DScene::Render(target, renderValue);
    WalkGuard walk(*this);
    // The drawing order is background, objects, lights and exhausts, effects, HUD. Lights have
    // their own pass so that they come after every object body, and the HUD comes last to lie over
    // the rest.
    if (background) background->Render(this, camera);
    for (KXObject *object : Objects()) object->Render(this, camera);
    if (trails)
        for (KXObject *object : Objects()) object->DrawLightsAndExhausts(this, camera);
    for (Y3DObject *effect : Effects())
        if (ContainsEffect(effect)) effect->Render(this, camera);
    // A destroyed player, with Hull below zero, gets no HUD.
    if (KXObject *p = player.Get(); p && p->Hull >= 0) p->DrawHud(this, camera);
}

// --- messages ----------------------------------------------------------------------------

void KXScene::Broadcast(Y3DObject *sender, ObjectMessage message, int32_t a, int32_t b, Y3DObject *c) {
    WalkGuard walk(*this);
    // Destroyed events fire before the other objects hear the message, and only when the sender is
    // a KXObject; any other sender, or null, fails the cast.
    if (message == MSG_DESTROYED)
        if (auto *object = dynamic_cast<KXObject *>(sender)) FireDestroyedEvents(object, a);
    ObjectEvent event;
    event.message = message;
    event.a = a;
    event.b = b;
    event.other = c;
    // A handler may delete an object that comes later in the copied list, so membership is tested
    // just before each call. The sender does not receive its own message.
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
    // The background is in neither list, so it has to be told separately.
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

// Returns -1 when there is no player or no target, so 0 remains a real distance. The length is
// divided by 1024: 5120 gives 5.
int64_t KXScene::GetTargetDistance() const {
    KXObject *p = player.Get();
    KXObject *target = p ? p->CurrentTarget() : nullptr;
    if (!target) return -1;
    return render3d::LengthVec64(render3d::SubVec64(target->position, p->position)) >> 10;
}

// Picks at random among members within nearDistance, else the closest one. With a limit of 100 and
// members at 40, 90 and 300, one of the first two is drawn; with 150 and 300, the one at 150 is
// returned. *distance is written as 150 in the second case and stays at FAR for a random pick or
// no match.
KXObject *KXScene::FindGroupTarget(const KXObject *seeker, std::string_view group, int64_t *distance,
                                   int64_t nearDistance) {
    constexpr int64_t FAR = int64_t{1} << 60;
    if (distance) *distance = FAR;
    if (group.empty() || !seeker) return nullptr;
    std::vector<KXObject *> nearOnes;
    KXObject *nearest = nullptr;
    int64_t best = 0;
    for (Y3DObject *o = objectHead_; o; o = o->next) {
        auto *object = static_cast<KXObject *>(o);
        if (object->exploding || object->Group != group || !object->IsCollide) continue;
        const render3d::Vec64 d = render3d::SubVec64(object->position, seeker->position);
        // The sum of the axis distances stands in for the true length and needs no square root: an
        // offset of (3, -4, 0) counts as 7.
        const int64_t manhattan = std::abs(d.x) + std::abs(d.y) + std::abs(d.z);
        if (manhattan <= nearDistance) nearOnes.push_back(object);
        else if (!nearest || manhattan < best) {
            nearest = object;
            best = manhattan;
        }
    }
    if (!nearOnes.empty()) return nearOnes[static_cast<size_t>(engine::Rand()) % nearOnes.size()];
    if (nearest && distance) *distance = best;
    return nearest;
}

// --- ticker and radio --------------------------------------------------------------------

void KXScene::QueueTickerText(std::string_view text) {
    // The limit applies to the whole text before it is split, so the lines share the 255
    // characters. "A\nB" queues two lines, and a trailing newline queues an empty one after the
    // last.
    const std::string cut = Cut(text);
    size_t start = 0;
    for (;;) {
        const size_t end = cut.find('\n', start);
        if (end == std::string::npos) {
            tickerQueue.push_back(cut.substr(start));
            return;
        }
        tickerQueue.push_back(cut.substr(start, end - start));
        start = end + 1;
    }
}

void KXScene::UpdateTicker() {
    // The next line waits until the countdown is exactly 0, so lines are shown one after another.
    if (tickerCountdown != 0 || tickerQueue.empty()) return;
    tickerLine = Cut(tickerQueue.front());
    tickerQueue.erase(tickerQueue.begin());
    // Longer lines stay longer: 20 characters give (20 + 35) * 2 = 110.
    tickerCountdown = (static_cast<int32_t>(tickerLine.size()) + 35) * 2;
    PlaySound3D(player.Get(), TICKER_SOUND, TICKER_VOLUME, -1);
}

void KXScene::ShowRadioMessage(int32_t kind, std::string_view text, std::string_view speech) {
    // No message is taken while the jump tunnel runs.
    if (jumpState == 1) return;
    if (battle) battle->DismissPackageCaption();
    // Display time grows with the text: 50 characters give 250.
    radioCountdown = static_cast<int32_t>(text.size()) * 3 + 100;
    if (!speech.empty()) {
        // The name becomes part of a file path, so one that could climb out of the speech folder
        // is reported instead of played.
        if (IsDataName(speech)) PlaySound3D(player.Get(), "sounds/speech/" + std::string(speech) + ".wav", SPEECH_VOLUME, -1);
        else platform::DebugOutput("Radio: speech name \"%.*s\" leaves the data set; not played\n",
                                   static_cast<int>(speech.size()), speech.data());
    } else {
        static constexpr char BEEP[] = "sounds/radio/messagea.wav";
        std::string beep = BEEP;
        // sizeof counts the terminating zero, so subtracting 1 gives index 20, the letter right
        // after "message". It is replaced by a random one from a to g.
        beep[sizeof("sounds/radio/message") - 1] = static_cast<char>('a' + engine::Rand() % 7);
        if (sound) sound->PlaySfx(engine::NarrowToWide(beep), SPEECH_VOLUME);
    }
    radioKind = kind;
    const std::string stored = Cut(text);
    std::string name = pilot ? pilot->PilotName() : std::string();
    // Starting at 1 keeps the first letter as it is, so "ALEX" becomes "Alex". The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    for (size_t k = 1; k < name.size(); ++k) name[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[k])));
    std::string expanded;
    for (char c : stored) {
        if (c == '@') expanded += name;
        else expanded += c;
    }
    // Each '@' can grow into a whole name, so the expanded text is cut again. Without a pilot the
    // name is empty and '@' simply disappears.
    radioText = Cut(expanded);
}

// --- sound -------------------------------------------------------------------------------

namespace {

// The attenuation of a source: 16384 (or full for the player), else 3 x 2^31 / distance.
int64_t Attenuation(const Y3DObject *source, const KXObject *listener, int64_t playerValue) {
    if (!listener || !source || source == listener) return playerValue;
    const int64_t d = render3d::LengthVec64(render3d::SubVec64(source->position, listener->position));
    // Guards the division when source and listener share a position. Otherwise the value falls
    // with distance: at 393216 it is 16384, at twice that 8192.
    if (d <= 0) return playerValue;
    return (int64_t{3} << 31) / d;
}

}  // namespace

int KXScene::PlaySound3D(const Y3DObject *source, std::string_view path, int volume, int channel) {
    if (!sound) return -1;
    const int64_t a = Attenuation(source, player.Get(), 16384);
    // An attenuation of 16384 leaves the volume unchanged, since 64 * volume >> 6 is volume. At
    // 8192 a volume of 128 becomes 64. Nearer sources can exceed the input volume, hence the cap
    // at 255.
    int64_t level = ((a >> 8) * volume) >> 6;
    if (level > 255) level = 255;
    // Too faint to be worth a channel; the caller gets -1, the same value as when there is no
    // sound system.
    if (level < 11) return -1;
    const std::u16string name = engine::NarrowToWide(path);
    return sound->PlaySfxEx(name, static_cast<int>(level), channel, false);
}

void KXScene::SetSoundVolume3D(const Y3DObject *source, int channel, int volume) {
    if (!sound || channel == -1) return;
    const int64_t a = Attenuation(source, player.Get(), 32768);
    // The scale differs from PlaySound3D: here 32768 is the value that returns the volume
    // unchanged, as 128 * volume >> 7.
    sound->SetChannelVolume(channel, static_cast<int>(((a >> 8) * volume) >> 7));
}

// --- script services ---------------------------------------------------------------------

void KXScene::DeleteAllObject() {
    // Must be read before the guard below, which raises the depth itself and would make this true
    // every time.
    const bool walking = walkDepth_ > 0;  // called from an update: an item may be running
    WalkGuard walk(*this);
    KXObject *p = player.Get();
    // The target is dropped while its object still exists, since the loop below deletes everything
    // but the player.
    if (PlayerShip *ship = AsPlayerShip(p)) ship->DropTarget(true);
    for (KXObject *object : Objects()) {
        if (object == p) {
            ObjectEvent event;
            event.message = MSG_CLEAR_TARGET;
            object->OnEvent(this, event);
        } else {
            DeleteObject(object);
        }
    }
    // RemoveObject moves children on to the next item, so the loop ends when the list is empty.
    // During a walk the items are only condemned, as one of them may be the caller.
    while (Y3DObject *item = children) {
        Y3DScene::RemoveObject(item);
        if (walking) condemnedItems_.push_back(item);
        else delete item;
    }
    for (Y3DObject *effect : Effects()) DeleteEffect(effect);
}

void KXScene::DestroyAllGroupMember(std::string_view group, bool withExplosion) {
    WalkGuard walk(*this);
    for (KXObject *object : Objects()) {
        if (object->condemned || !Contains(object) || object->Group != group || object->exploding) continue;
        object->PlayerKillMe = 1;
        object->Shield = object->Hull = object->System = -1;
        // Without an explosion the object stays in the scene with its three values at -1; just the
        // other path deletes it here.
        if (!withExplosion) continue;
        KXObject *p = player.Get();
        // The player must let go of the target before the object is deleted below.
        if (p && p->CurrentTarget() == object) {
            if (PlayerShip *ship = AsPlayerShip(p)) ship->DropTarget(false);
            ObjectEvent event;
            event.message = MSG_CLEAR_TARGET;
            p->OnEvent(this, event);
        }
        PlaySound3D(object, GROUP_EXPLOSION_SOUND, GROUP_EXPLOSION_VOLUME, -1);
        if (object->ExplosionAnim) {
            // The effect gets its own copy of the sprite because it plays on after the object is
            // gone.
            AddEffect(new FadingSpriteEffect(CopySprite(object->ExplosionAnim.get()), object->position, nullptr,
                                             nullptr, object->ExplosionRadius, 512, 32, camera, 15, 1,
                                             KXObject::PickRandomAnimation(object->ExplosionAnim.get()), true));
        }
        DeleteObject(object);
    }
}

void KXScene::AddScore(int32_t points) {
    if (pilot) pilot->AddScore(points);
}

void KXScene::AddLife(int32_t n) {
    if (!pilot) return;
    const int lives = pilot->AddLives(n);
    if (battle) battle->SetLifeFrame(lives);
}

// Adds ammunition to a matching weapon in any of bays 1 to 3, whatever bay was asked for.
// Otherwise it sets up the weapon from the mission's list, and does nothing if the name is not
// found there.
void KXScene::AddWeapon(int32_t bay, std::string_view weaponName, int32_t amount) {
    if (bay < 1 || bay > 3) return;
    PlayerShip *ship = AsPlayerShip(player.Get());
    if (!ship) return;
    for (int k = 1; k <= 3; ++k) {
        WeaponRecord *held = ship->bays[static_cast<size_t>(k)].get();
        if (held && held->launchTemplate == weaponName) {
            held->ammunition += amount;
            return;
        }
    }
    auto *mission = machine ? machine->HostMission() : nullptr;
    if (!mission) return;
    WeaponList &list = mission->Weapons();
    int index = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->name == weaponName) {
            index = i;
            break;
        }
    if (index < 0) return;
    WeaponRecord *record = list[index];
    const bool smartBomb = weaponName == SMART_BOMB_TEMPLATE;
    // A smart bomb adds to the count in the mission's record, so 2 held plus 3 makes 5. Other
    // weapons are set to the given amount, 3 in the same case.
    if (smartBomb) {
        record->ammunition += amount;
        record->maxAmmunition = record->ammunition;
    } else {
        record->ammunition = record->maxAmmunition = amount;
    }
    mission->SetDefaultUnit(bay, index);
    const int target = smartBomb ? 3 : bay;
    const int32_t unit = mission->DefaultUnits()[target - 1];
    // The bay's old record goes with the reset.
    if (unit >= 0 && unit < list.Count()) ship->bays[static_cast<size_t>(target)] = CloneWeaponRecord(*list[unit]);
    else ship->bays[static_cast<size_t>(target)].reset();
    ship->weaponDisplayRefresh = 1;
}

void KXScene::SetWeaponBay(int32_t bay, int32_t ready) {
    PlayerShip *ship = AsPlayerShip(player.Get());
    if (!ship) return;
    // The refresh comes before the range test, so a bay outside the range still redraws the
    // display and changes nothing else.
    if (battle) battle->RefreshWeaponDisplay();
    if (bay < 0 || bay >= WEAPON_BAYS) return;
    if (WeaponRecord *record = ship->bays[static_cast<size_t>(bay)].get()) record->ready = ready;
}

void KXScene::WriteSceneLog(std::string_view text) {
    const std::string path = platform::ProgramFolder() + "/SceneLog.txt";
    // Binary append keeps "\r\n" exactly as written. The file is opened and closed for each entry,
    // so earlier entries are already handed to the system; if it cannot be opened the text is
    // dropped.
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (!file) return;
    std::fwrite("\r\n", 1, 2, file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// --- hyperjump ---------------------------------------------------------------------------

void KXScene::SetJumpState(int32_t state) {
    PlayerShip *ship = AsPlayerShip(player.Get());
    switch (state) {
    case 0:
        if (ship) ship->hyperjumpActive = 0;
        break;
    case 1:
        if (ship) {
            ship->hyperjumpActive = 1;
            ship->jumpPhase = 1;
        }
        if (backdrop) backdrop->StartTunnel();
        break;
    case 2:
        // The ship pointer fetched above stays valid, because DeleteAllObject spares the player.
        DeleteAllObject();
        ClearEvents();
        if (ship) ship->hyperjumpActive = 1;
        // Saves just once: on a repeated state 2 the star field would otherwise be taken for the
        // original, and the real background would be lost.
        if (!savedBackground) {
            savedBackground = background;
            background = new HyperspaceStars;
        }
        if (backdrop) {
            savedBackdropFlags = static_cast<int32_t>(backdrop->flags);
            backdrop->flags &= ~render3d::BACKDROP_SPRITES;
        }
        break;
    case 3:
        if (savedBackground) {
            delete background;
            background = savedBackground;
            savedBackground = nullptr;
        }
        if (backdrop) {
            backdrop->flags = static_cast<uint32_t>(savedBackdropFlags);
            backdrop->ClearSprites();
        }
        break;
    default:
        break;
    }
    jumpState = state;
}

void KXScene::DoHyperJump(std::string_view function) {
    hyperjumpCallback = Cut(function);
    // A name containing "cb_" is run as a script function, which then decides about the jump, and
    // its result is discarded. Any other name starts the tunnel directly.
    if (hyperjumpCallback.find("cb_") != std::string::npos) {
        int32_t dropped = 0;
        CallScriptWith(hyperjumpCallback, {}, &dropped);
    } else {
        SetJumpState(1);
    }
}

// Being forced overrides both the enable switch and the ship's jumpFlag, but not a jump already
// under way.
void KXScene::HyperSpaceJumpPressed(bool forced) {
    if (!hyperjumpEnabled && !forced) return;
    if (jumpState != 0) return;
    PlayerShip *ship = AsPlayerShip(player.Get());
    if (ship && ship->jumpFlag == -1 && !forced) return;
    if (radioCountdown > 0) radioCountdown = 0;
    // The script's result lands in pendingScriptResult, so a non-zero value ends the mission at
    // the next Update that has a battle.
    CallScriptWith(JUMP_PRESSED_CALLBACK, {}, &pendingScriptResult);
}

}  // namespace world
