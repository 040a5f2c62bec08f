#pragma once
// The hangar: the last page before a mission. It loads the mission of the game mode, lists
// the ships the mission offers (locked ones in blue), shows the chosen ship turning in a small
// 3D scene of its own, five stat sliders and the ship's three weapon bays with their pictures
// and ammunition. Choosing another ship flies the camera away, swaps the ship at the far end
// and flies back. Next or a confirm key asks the screen to launch (page 9); the screen calls
// PrepareLaunch first, so the battle always gets the ship the player sees.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/menu/menupage.h"
#include "frontend/menu/typewritertext.h"
#include "objects/objecthandle.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine
namespace render3d {
class SceneLayerElement;
class View3DElement;
class Y3DCamera;
}  // namespace render3d
namespace world {
class KXObject;
class KXScene;
class Mission;
}  // namespace world

namespace frontend {

// The five stats of a ship, each 0..31: speed, handling, hull, shield, laser.
enum HangarStat : int { STAT_SPEED, STAT_HANDLING, STAT_HULL, STAT_SHIELD, STAT_LASER, STAT_COUNT };

struct HangarShipStats {
    int32_t maxSpeed = 0;  // 16.16
    int32_t maxDx = 0, maxHull = 0, maxShield = 0, laserPower = 0;
};
// The slider values of a ship's properties, computed in integers, truncated toward zero and
// clamped to 0..31.
std::array<int, STAT_COUNT> ComputeHangarStats(const HangarShipStats &ship);

// The label of a ship row: the template name without its first 6 characters (8 when it begins
// with "S_"); a name no longer than that gives an empty label.
std::string HangarRowLabel(const std::string &templateName);

class HangarPage : public MenuPage {
public:
    static constexpr int ROWS = 4, BAYS = 3;
    static constexpr uint32_t HANGAR_LAYER_Z = 100, VIEW_Z = 110, SCENE_Z = 120, SPRITES_Z = 130, MINI_TEXT_Z = 140;
    // The camera's flight when the ship changes: state, its limits and speeds.
    enum ChangeStateId : int { CHANGE_IDLE = 0, CHANGE_AWAY = 1, CHANGE_BACK = 2 };
    static constexpr float FLIGHT_START_SPEED = 196.0f, FLIGHT_BACK_SPEED = 2046.0f, FLIGHT_TURN_DISTANCE = 700000.0f;
    static constexpr int64_t CAMERA_Y = 0x3000, CAMERA_ENTRY_Z = 0x2000;
    static constexpr int TURN_STEP = 6;  // angle units per tick

    // One listed ship: its bays (weapon-list indices, -1 for an empty bay), whether it may
    // be chosen, and its five stats.
    struct ShipRecord {
        int32_t bays[BAYS] = {0, 0, -1};
        int32_t phase = 0;
        std::array<int, STAT_COUNT> stats{};
    };

    explicit HangarPage(MenuScreen &screen);
    // Deletes whatever the page still holds (the layers, in the stack or not; the scene with
    // its ships).
    ~HangarPage() override;

    // Reads [HANGAR] of the layout and makes the background layer (kept for the screen's life).
    void Init() override;
    // Loads the mission, builds the 3D scene with one object per listed ship, the rows,
    // labels, sliders and bays, adds the layers and selects the first ship that may be chosen.
    void Enter(int arg) override;
    // Frees the typewriters, the sprites, the 3D layers, the scene with its ships and the
    // camera; takes every layer of the page out of the stack; no flight afterwards.
    void Leave() override;
    // Texts type on, sliders step toward the shown ship's stats, the bar slides; then the
    // camera's flight (while one runs) and the turn of the preview.
    void Tick() override;
    // A stylus down on the row of a ship that may be chosen starts the flight to it (also for
    // the ship shown).
    int OnStylus(int action, int x, int y) override;
    // Up and down move to the previous or next ship that may be chosen (wrapping) and start
    // the flight; right, enter and the fourth application key ask for the launch when the
    // cursor's ship may be chosen.
    int OnKey(int action, int keyId, int vk) override;

    // Every frame while current: the 3D layers are redrawn whole (the ship turns).
    void Draw();
    // A tap on one of the page's sprites sets the mission's bays and ship again from the
    // ship shown.
    void OnSpriteTap(int x, int y);
    // Before the launch: a flight still running is finished (the cursor's ship is selected
    // at once and the camera is back). True when the selected ship may be flown (it may be
    // chosen and has an object); the mission's ship and bays and the application's ship name
    // are then those of the ship shown.
    bool PrepareLaunch();
    // True when the cursor's ship may be chosen (Next and the confirm keys launch).
    bool CanLaunch() const;

    // The ship whose stats and bays show (nothing beyond its index when it is locked).
    void SelectShip(int row);
    // Shows the weapon of list index w in bay b (its picture, "%s: %d" with its name and
    // ammunition); -1 or an index outside the list empties the bay.
    void LoadBay(int bay, int weapon);
    // The frame of "ui\weapons.spr" that "ui\weaponphase.ini" gives the weapon name; no entry
    // leaves the sprite's frame as it is.
    static void SetWeaponPicture(engine::SpriteAnimation *sprite, const std::string &name);
    // One frame toward target.
    static void StepSlider(engine::SpriteAnimation *slider, int target);
    // One tick of the camera's flight.
    void AnimateShipChange();
    // The shown ship turns 6 angle units about its y axis (not while flying away); every
    // listed ship takes its orientation.
    void TurnPreview();

    // --- state, for the screen and tests ---------------------------------------------------
    int ShipCount() const { return shipCount_; }
    const ShipRecord &Record(int row) const { return records_[static_cast<size_t>(row)]; }
    world::KXObject *Ship(int row) const;
    world::KXObject *PreviewShip() const;
    int SelectedShip() const { return selectedShip_; }
    int ShipCursor() const { return shipCursor_; }
    int RequestedShip() const { return requestedShip_; }
    int CursorTargetY() const { return cursorTargetY_; }
    int ChangeState() const { return changeState_; }
    float CameraZ() const { return cameraZ_; }
    float CameraSpeed() const { return cameraSpeed_; }
    render3d::Y3DCamera *Camera() const { return camera_.get(); }
    world::KXScene *Scene() const { return scene_; }
    render3d::View3DElement *ViewLayer() const { return viewLayer_; }
    render3d::SceneLayerElement *SceneLayer() const { return sceneLayer_; }
    engine::SpriteLayer *HangarLayer() const { return hangarLayer_; }
    engine::SpriteLayer *HangarSprites() const { return sprites_; }
    engine::SpriteAnimation *Slider(int stat) const { return sliders_[static_cast<size_t>(stat)]; }
    engine::SpriteAnimation *WeaponPicture(int bay) const { return pictures_[static_cast<size_t>(bay)]; }
    const TypewriterText &BayText(int bay) const { return bayTexts_[static_cast<size_t>(bay)]; }
    const TypewriterText &Row(int row) const { return rows_[static_cast<size_t>(row)]; }
    const TypewriterText &StatLabel(int stat) const { return statLabels_[static_cast<size_t>(stat)]; }
    engine::SpriteAnimation *SelectionBar() const { return selectionBar_; }
    engine::SpriteAnimation *Arrow() const { return arrow_; }
    engine::SpriteAnimation *Filter() const { return filter_; }
    // The row's y from the layout.
    int RowY(int row) const;

private:
    world::Mission *CurrentMission() const;
    bool Selectable(int row) const;
    // The mission's bays and ship from the selected ship.
    void ApplySelectionToMission();
    void RequestShip(int row);
    void PlaceCamera();
    void FreePage();

    // Layout.
    int selStep_ = 0, arrowX_ = 0, buttX_ = 0, buttY_ = 0, buttDy_ = 0;
    int miniX_ = 0, miniY_ = 0, miniW_ = 0, miniH_ = 0;
    int64_t centre_[3] = {};
    int statTextX_[STAT_COUNT] = {}, statTextY_[STAT_COUNT] = {};
    int sliderX_[STAT_COUNT] = {}, sliderY_[STAT_COUNT] = {};
    int bayX_[BAYS] = {}, bayY_[BAYS] = {}, bayPicX_[BAYS] = {}, bayPicY_[BAYS] = {};
    int bayTextX_[BAYS] = {}, bayTextY_[BAYS] = {};

    engine::SpriteLayer *hangarLayer_ = nullptr;
    engine::SpriteLayer *sprites_ = nullptr;
    render3d::View3DElement *viewLayer_ = nullptr;
    render3d::SceneLayerElement *sceneLayer_ = nullptr;
    world::KXScene *scene_ = nullptr;  // owned by the scene layer
    std::unique_ptr<render3d::Y3DCamera> camera_;

    std::array<ShipRecord, ROWS> records_{};
    std::array<world::ObjectHandle<world::KXObject>, ROWS> ships_{};
    std::array<TypewriterText, ROWS> rows_;
    world::ObjectHandle<world::KXObject> previewShip_;
    int shipCount_ = 0;
    int selectedShip_ = 0, shipCursor_ = 0, requestedShip_ = 0, cursorTargetY_ = 0;
    int changeState_ = CHANGE_IDLE;
    float cameraZ_ = 0.0f, cameraSpeed_ = FLIGHT_START_SPEED;

    std::array<TypewriterText, STAT_COUNT> statLabels_;
    std::array<engine::SpriteAnimation *, STAT_COUNT> sliders_{};
    std::array<engine::SpriteAnimation *, BAYS> pictures_{};
    std::array<TypewriterText, BAYS> bayTexts_;
    engine::SpriteAnimation *selectionBar_ = nullptr;
    engine::SpriteAnimation *arrow_ = nullptr;
    engine::SpriteAnimation *filter_ = nullptr;
    bool entered_ = false;
};

}  // namespace frontend
