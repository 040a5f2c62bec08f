#pragma once
// The in-mission world: the game objects, effects and laser shots of one battle, advanced one
// frame per battle tick and drawn once per frame. It is the hub through which the objects, the
// mission script and the battle screen reach each other; upward it calls only the interfaces
// of game/host.h.
//
// Lists: the object list and the effect list are intrusive lists through the Y3DObject links,
// newest first; the laser shots are the base scene's world items (Y3DScene::AddObject). While
// a list is walked, an object or effect that is removed and deleted is only unlinked and
// condemned (handles stop finding it); it is deleted when the outermost walk ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "game/host.h"
#include "game/sceneevents.h"
#include "game/weapons.h"
#include "objects/kxobject.h"
#include "render3d/scene/y3dscene.h"
#include "script/scriptvalue.h"

namespace render3d {
class SceneLayerElement;
class Y3DBackground;
}  // namespace render3d
namespace script {
class VMachine;
struct ScriptStack;
}  // namespace script

namespace world {

// How laser shots come into being (FireGuns); the laser-shot code fills in the real one.
struct ShotRequest {
    KXObject *owner = nullptr;
    render3d::Vec64 position;
    render3d::Vec3 direction;   // unit vector, 16.16
    int32_t colour = 0;         // LaserColor
    render3d::Fixed speed = 0;  // world units per frame
    int32_t lifetime = 0;       // frames (LTTL)
    int32_t power = 0;          // LaserPower
    int32_t attackedCallback = 1;  // IsLaserHit
    int gun = 0;                // 0 to 3
};

class ShotFactory {
public:
    virtual ~ShotFactory() = default;
    // Makes one shot and adds it to the scene's world items; returns it (owned by the scene)
    // or null when none could be made.
    virtual render3d::Y3DObject *CreateShot(KXScene &scene, const ShotRequest &shot) = 0;
};

// The program-wide laser statistics: shots fired (FireGuns) and hits (the shots).
struct LaserCounters {
    int64_t shotsFired = 0;
    int64_t hits = 0;
};
LaserCounters &TheLaserCounters();

// The shot factory that makes laser shots (objects/lasershot.cpp); scenes start with it.
ShotFactory &TheLaserShotFactory();

// One laser-hittable, colliding object of the frame's laser-target array: the object and the
// whole-unit part (bits 16 to 47) of its position.
struct LaserTargetEntry {
    KXObject *object = nullptr;
    int32_t x = 0, y = 0, z = 0;
};

// What the scene and the script API need of the player ship beyond KXObject; the player class
// derives from it too, and the scene finds it on its player by dynamic_cast.
class PlayerShip {
public:
    virtual ~PlayerShip() = default;
    // Forgets the current target; withWait: AI state 2 and a 250-frame timer as well.
    virtual void DropTarget(bool withWait) { (void)withWait; }

    WeaponBays bays;                  // 0 the laser gun, 1 to 3 missiles; null: an empty bay
    int32_t weaponDisplayRefresh = 0; // the HUD redraws the weapon display when set
    int32_t jumpFlag = 0;             // -1: the pilot may not start a hyperjump
    int32_t hyperjumpActive = 0;
    int32_t jumpPhase = 0;            // 1: the charge-up of the tunnel
};

// The player ship behind an object, or null.
PlayerShip *AsPlayerShip(KXObject *object);

// One script callback as the scene made it: for traces and tests.
struct ScriptCallRecord {
    int64_t frame = 0;
    std::string name;
    std::vector<script::ScriptValue> arguments;  // ints and resources only
    bool ran = false;                            // false: no machine or no such function
    int32_t result = 0;                          // the value taken (0 when none)
};

// True when a name that a script hands over as part of a file path stays inside the data set:
// not empty, no absolute path, no drive and no ".." part.
bool IsDataName(std::string_view name);

// The collision pass of odd frames; the collision code defines it (scenecollisions.cpp holds
// a pass that does nothing until then).
void RunCollisionPass(KXScene &scene);

class KXScene : public render3d::Y3DScene {
public:
    // The base scene with owner; lighting and trails switches as given.
    explicit KXScene(render3d::SceneLayerElement *owner = nullptr, int lighting = 0, int trails = 0);
    // Deletes every listed object (the player too while it is listed), every effect, the
    // background objects and the laser shots. An object taken out with RemoveObject belongs to
    // whoever took it.
    ~KXScene() override;

    // --- frame -----------------------------------------------------------------------------
    // One scene frame (camera null: the scene's own): frame counter; collisions on odd
    // frames; object updates; the laser-target array; world items; effect updates; ticker;
    // a pending script result handed to the battle host (and cleared), which ends the frame;
    // time and position events. Deletions wait until each walk has ended.
    void Update(render3d::Y3DCamera *updateCamera) override;
    // Draws the world items, the background, the objects, lights and trails (trails switch),
    // the effects and last the player's HUD (while its Hull is not negative).
    void Render(const engine::SurfaceDesc &target, int renderValue = 0) override;

    // The laser-target array of this frame, sorted by z (equal z in list order); valid only
    // while the world items update, empty otherwise. The pointers are live during that time.
    std::span<const LaserTargetEntry> LaserTargets() const { return laserTargets_; }

    // --- object list -----------------------------------------------------------------------
    using Y3DScene::AddObject;     // laser shots and other world items
    using Y3DScene::RemoveObject;
    // Puts the object at the head of the object list; the scene owns it from now on. No Init.
    void AddObject(KXObject *object);
    // Unlinks the object (not deleted; the caller owns it again).
    void RemoveObject(KXObject *object);
    // Unlinks (when listed), calls OnRemove and deletes the object, after the current walk
    // when one runs (the object is condemned at once).
    void DeleteObject(KXObject *object);
    bool Contains(const KXObject *object) const { return objectSet_.count(object) != 0; }
    // The head of the object list (then object->next, as KXObject); null when empty.
    KXObject *FirstObject() const;
    static KXObject *NextObject(const KXObject *object);
    // The listed objects in list order (a snapshot).
    std::vector<KXObject *> Objects() const;

    // --- effect list -----------------------------------------------------------------------
    // Puts the effect at the head of the effect list; the scene owns it from now on.
    void AddEffect(render3d::Y3DObject *effect);
    // Unlinks the effect (not deleted).
    void RemoveEffect(render3d::Y3DObject *effect);
    // Unlinks (when listed) and deletes the effect, after the current walk when one runs.
    void DeleteEffect(render3d::Y3DObject *effect);
    bool ContainsEffect(const render3d::Y3DObject *effect) const { return effectSet_.count(effect) != 0; }
    std::vector<render3d::Y3DObject *> Effects() const;

    // --- messages --------------------------------------------------------------------------
    // Every listed object but the sender gets OnEvent (with other = c), every effect but the
    // sender HandleMessage. MSG_DESTROYED first fires the destroyed events for the sender.
    void Broadcast(render3d::Y3DObject *sender, ObjectMessage message, int32_t a, int32_t b,
                   render3d::Y3DObject *c);
    // MSG_VIEWPORT_CHANGED to every effect and object, then to the background object.
    void BroadcastViewportChanged();

    // --- look-up ---------------------------------------------------------------------------
    KXObject *FindObjectByName(std::string_view name) const;
    KXObject *FindObjectByGroup(std::string_view group) const;
    // |player's target - player| >> 10; -1 without player or target.
    int64_t GetTargetDistance() const;
    // The AI's target: null for an empty group or no candidate (not exploding, of the group,
    // IsCollide). Candidates within Manhattan distance nearDistance: a random one of them
    // (engine::Rand); else the nearest (first on a tie), whose distance goes to *distance.
    // *distance is 2^60 unless the nearest is taken.
    KXObject *FindGroupTarget(const KXObject *seeker, std::string_view group, int64_t *distance,
                              int64_t nearDistance);

    // --- ticker and radio ------------------------------------------------------------------
    // Splits the text (cut at 255 characters) at each line feed and queues every piece,
    // an empty last one too.
    void QueueTickerText(std::string_view text);
    // When the countdown is 0: the next queued line becomes the ticker line for
    // (length + 35) x 2 frames, with the message sound.
    void UpdateTicker();
    // The radio text for length x 3 + 100 frames with its speech (or a random beep), each '@'
    // replaced by the pilot's name (first letter as stored, the rest lower case); nothing while
    // the tunnel runs (jump state 1).
    void ShowRadioMessage(int32_t kind, std::string_view text, std::string_view speech);

    // --- sound (3D) ------------------------------------------------------------------------
    // Plays path at a level from the source's distance to the player; the channel, or -1
    // when too faint or without sound.
    int PlaySound3D(const render3d::Y3DObject *source, std::string_view path, int volume, int channel);
    // The channel's volume from the source's distance; channel -1 does nothing.
    void SetSoundVolume3D(const render3d::Y3DObject *source, int channel, int volume);

    // --- script services -------------------------------------------------------------------
    // Every object but the player (which forgets its target and gets MSG_CLEAR_TARGET), every
    // laser shot and every effect is deleted.
    void DeleteAllObject();
    // Members of the group that are not exploding die: in their own update, or at once with
    // an explosion effect and sound.
    void DestroyAllGroupMember(std::string_view group, bool withExplosion);
    void AddScore(int32_t points);
    // More lives; the HUD's life sprite shows the new count.
    void AddLife(int32_t n);
    // Bay 1 to 3: more ammunition for a bay with that launch template, else the mission's
    // weapon of that name is loaded into the bay (the record it replaces is freed).
    void AddWeapon(int32_t bay, std::string_view weaponName, int32_t amount);
    // Refreshes the weapon display; sets the ready flag of the player's bay 0 to 3.
    void SetWeaponBay(int32_t bay, int32_t ready);
    // Appends CR LF and the text to "SceneLog.txt" in the program folder; nothing when it
    // cannot be opened.
    void WriteSceneLog(std::string_view text);

    // --- hyperjump -------------------------------------------------------------------------
    void EnableHyperJump(int32_t flag) { hyperjumpEnabled = flag; }
    // 0 none, 1 the tunnel, 2 in hyperspace (objects and events gone, the hyperspace
    // background), 3 arrived (background and backdrop flags back); others are only stored.
    void SetJumpState(int32_t state);
    // Keeps the name; a "cb_" name is called now (result dropped), any other starts the tunnel.
    void DoHyperJump(std::string_view function);
    // The pilot's jump request (forced: the battle screen's): "cb_HyperSpaceJumpPressed" when
    // allowed; its result becomes the pending result.
    void HyperSpaceJumpPressed(bool forced);

    // --- level events (sceneevents.cpp) -------------------------------------------------------
    void RegisterTimeEvent(int32_t delay, std::string_view function);
    void RegisterGroupMemberDestroyed(std::string_view group, std::string_view function);
    // type: EVENT_SHIP_DISABLED, EVENT_SHIP_DESTROYED, EVENT_SHIP_ARRIVED or
    // EVENT_OBJECT_PICKED_UP (other types are ignored).
    void RegisterObjectEvent(std::string_view name, std::string_view function, int32_t type);
    void RegisterPositionReached(const render3d::Vec64 &point, int32_t radius, std::string_view function);
    // Replaces the one player-unhide registration.
    void RegisterPlayerUnHide(std::string_view function);
    void RegisterGroupMemberPickedUp(std::string_view group, std::string_view function);
    // The ship's attacked callback (an empty name clears it; a null ship does nothing).
    void RegisterShipAttacked(KXObject *ship, std::string_view function);
    // Removes every record with that callback (not the unhide record, not attacked callbacks).
    void UnRegisterEvent(std::string_view function);
    // Removes every record.
    void ClearEvents();
    const std::vector<std::unique_ptr<LevelEvent>> &Events() const { return events_; }
    const LevelEvent &PlayerUnHideEvent() const { return playerUnHide_; }

    // Types 2 (group) and 4 (name) of the object, with (object, a).
    void FireDestroyedEvents(KXObject *object, int32_t a = 0);
    // Types 7 (name) and 10 (group) of the pick-up, with (pick-up, pick-up).
    void FirePickedUpEvents(KXObject *pickup);
    // Type 3 of the ship, once per ship, with (ship).
    void FireShipDisabledEvent(KXObject *ship);
    // Type 6 of the ship, with (ship).
    void FireShipArrivedEvent(KXObject *ship);
    // The unhide registration, which is then empty.
    void FirePlayerUnHideEvent();
    // The callback with (attacker or null).
    void FireShipAttacked(KXObject *ship, KXObject *attacker, const std::string &callback);
    // Types 1 and 8 due now (Update's last step).
    void FireTimeAndPositionEvents();

    // The script function by name on the scene's stack: 1 ran, 0 not found or no machine.
    int CallScript(const char *name);
    // Pushes the arguments, calls, and takes the result when the stack grew (int as is, float
    // truncated, anything else 0); the stack is back at its count before. *result is left as
    // it was when nothing ran. 1 ran, 0 not.
    int CallScriptWith(std::string_view name, std::span<const script::ScriptValue> arguments, int32_t *result);
    // Every callback, as made (for traces); may be empty.
    std::function<void(const ScriptCallRecord &)> onScriptCall;

    // --- host links and state --------------------------------------------------------------
    // The difficulty of the battle host (0 without one) and its detail level (0 without one).
    int Difficulty() const { return battle ? battle->GetDifficulty() : 0; }
    int DetailLevel() const { return battle ? battle->GetDetailLevel() : 0; }
    // The shot factory of FireGuns; null makes no shots (the shots are still counted).
    ShotFactory *shotFactory = &TheLaserShotFactory();

    int64_t frameCounter = 0;
    std::string tickerLine;
    int32_t tickerCountdown = 0;
    std::string radioText;
    int32_t radioCountdown = 0;
    int32_t radioKind = 0;
    int32_t collisionsEnabled = 1;
    std::string hyperjumpCallback;
    std::vector<std::string> tickerQueue;
    int32_t pendingScriptResult = 0;
    int32_t jumpState = 0;
    KXObject *background = nullptr;       // owned
    KXObject *savedBackground = nullptr;  // owned
    int32_t savedBackdropFlags = 0;
    int32_t trails = 0;
    script::VMachine *machine = nullptr;  // not owned
    std::unique_ptr<script::ScriptStack> scriptStack;
    BattleHost *battle = nullptr;          // not owned
    PilotHost *pilot = nullptr;            // not owned
    SoundHost *sound = nullptr;            // not owned
    render3d::Y3DBackground *backdrop = nullptr;  // not owned
    ObjectHandle<KXObject> player;         // also listed while flying
    int32_t hyperjumpEnabled = 0;

private:
    // A firing walk over the records of the types that match: each record is examined once,
    // also records registered meanwhile; fired records of removeAfter types are removed.
    void FireMatching(const std::function<bool(const LevelEvent &)> &matches,
                      std::span<const script::ScriptValue> arguments, bool removeFired);
    LevelEvent *AddEvent(int32_t type, std::string_view subject, std::string_view function);
    void RemoveEventBySerial(uint64_t serial);
    void BuildLaserTargets();
    void UpdateWorldItems(render3d::Y3DCamera *camera);

    // A walk over a list: deletions wait until the outermost one ends.
    struct WalkGuard {
        explicit WalkGuard(KXScene &s) : scene(s) { ++scene.walkDepth_; }
        ~WalkGuard();
        KXScene &scene;
    };
    void SweepCondemned();
    void UpdateObjects(render3d::Y3DCamera *camera);
    void UpdateEffects(render3d::Y3DCamera *camera);

    render3d::Y3DObject *objectHead_ = nullptr;
    render3d::Y3DObject *effectHead_ = nullptr;
    std::unordered_set<const render3d::Y3DObject *> objectSet_;
    std::unordered_set<const render3d::Y3DObject *> effectSet_;
    std::vector<KXObject *> condemnedObjects_;
    std::vector<render3d::Y3DObject *> condemnedEffects_;
    // World items (laser shots) taken out of the list during a walk: deleted after it, as an
    // item's own update may be the one that cleared the scene.
    std::vector<render3d::Y3DObject *> condemnedItems_;
    int walkDepth_ = 0;
    std::vector<LaserTargetEntry> laserTargets_;
    std::vector<std::unique_ptr<LevelEvent>> events_;
    LevelEvent playerUnHide_;
    uint64_t nextSerial_ = 1;
};

// The scene of the current script machine (its host link), or null.
KXScene *CurrentScriptScene();

}  // namespace world
