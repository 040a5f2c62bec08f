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
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "game/host.h"
#include "objects/kxobject.h"
#include "render3d/scene/y3dscene.h"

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

class KXScene : public render3d::Y3DScene {
public:
    // The base scene with owner; lighting and trails switches as given.
    explicit KXScene(render3d::SceneLayerElement *owner = nullptr, int lighting = 0, int trails = 0);
    // Deletes every listed object (the player too while it is listed), every effect, the
    // background objects and the laser shots. An object taken out with RemoveObject belongs to
    // whoever took it.
    ~KXScene() override;

    // --- frame -----------------------------------------------------------------------------
    // One scene frame (camera null: the scene's own): frame counter, object updates,
    // world items, effect updates, then the deferred deletions.
    void Update(render3d::Y3DCamera *updateCamera) override;
    // Draws the world items, the background, the objects, lights and trails (trails switch),
    // the effects and last the player's HUD.
    void Render(const engine::SurfaceDesc &target, int renderValue = 0) override;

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

    // --- sound (3D) ------------------------------------------------------------------------
    // Plays path at a level from the source's distance to the player; the channel, or -1
    // when too faint or without sound.
    int PlaySound3D(const render3d::Y3DObject *source, std::string_view path, int volume, int channel);
    // The channel's volume from the source's distance; channel -1 does nothing.
    void SetSoundVolume3D(const render3d::Y3DObject *source, int channel, int volume);

    // --- script events (the level-event code completes these) ------------------------------
    // The ship-disabled event of ship, once per ship.
    void FireShipDisabledEvent(KXObject *ship);
    // The ship-attacked callback of ship with the attacker.
    void FireShipAttacked(KXObject *ship, KXObject *attacker, const std::string &callback);
    // The destroyed events of the object (called by Broadcast for MSG_DESTROYED).
    void FireDestroyedEvents(KXObject *object);

    // --- host links and state --------------------------------------------------------------
    // The difficulty of the battle host (0 without one) and its detail level (0 without one).
    int Difficulty() const { return battle ? battle->GetDifficulty() : 0; }
    int DetailLevel() const { return battle ? battle->GetDetailLevel() : 0; }
    // The shot factory of FireGuns; null makes no shots (the shots are still counted).
    ShotFactory *shotFactory = nullptr;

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
    int walkDepth_ = 0;
};

// The scene of the current script machine (its host link), or null.
KXScene *CurrentScriptScene();

}  // namespace world
