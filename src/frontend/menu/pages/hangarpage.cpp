/*
 * Runs the choice of a ship from layout to launch. Init reads the positions and makes the one
 * lasting layer, so it must come before Enter, which puts that layer on the stack and builds the
 * rest; FreePage undoes Enter. A new choice by stylus or key first moves only shipCursor_ and
 * requestedShip_ and starts a camera flight. selectedShip_ follows through SelectShip when Tick
 * reaches the far end of that flight, or at once in PrepareLaunch. SelectShip refreshes the
 * preview, stats and bays together and writes the choice to the mission, so that what is shown and
 * what is flown agree.
 */
#include "frontend/menu/pages/hangarpage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/core/textutil.h"
#include "engine/files/inireader.h"
#include "engine/input/keyid.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/app/gameapp.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"
#include "game/mission.h"
#include "game/scene.h"
#include "objects/kxobject.h"
#include "render3d/math/mat3.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/scene/scenelayerelement.h"
#include "render3d/scene/view3delement.h"
#include "render3d/scene/y3dcamera.h"

namespace frontend {

namespace {

// Both tables are indexed by HangarStat, so their order must match the enum. The keys also build
// the layout names, such as "hangar_hull_text_x".
constexpr const char *STAT_NAMES[STAT_COUNT] = {"Speed", "Handling", "Hull", "Shield", "Laser"};
constexpr const char *STAT_KEYS[STAT_COUNT] = {"speed", "handling", "hull", "shield", "laser"};
constexpr const char *WEAPON_PHASE_FILE = "ui\\weaponphase.ini";
constexpr const char *UNLOCK_ALL_PILOT = "TAMBURK";
constexpr uint32_t ROW_Z = 10, ITEM_Z = 100, ARROW_Z = 80, FILTER_Z = 0;
constexpr int ROW_OFFSET = 3;
constexpr int WRAP = 1000;
constexpr int STAT_MAX = 31;
// Passed to GetInt as the default, so a bay that is left out can be told from a written 0, which
// has its own meaning in the third bay.
constexpr int32_t NO_VALUE = INT32_MIN;
// The preview ships' pose: a three-quarter view from above.
constexpr render3d::Angle POSE[3] = {-512, -227, -256};

// Takes 64 bits so that an extreme value is clamped before it is narrowed to int.
int ClampStat(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, STAT_MAX)); }

// Remove runs first, while the text still has the layer it was given; Init then leaves it with an
// empty label and neither layer nor font.
void ResetTypewriter(TypewriterText &text) {
    text.Remove();
    text.Init(0, 0, 0, "", 0, nullptr, nullptr, 0);
}

// Takes a layer out of the stack (when it is in it) and deletes it; the slot is null after.
template <class L>
void DropLayer(engine::LayerStack *stack, L *&layer) {
    // The slot is a reference, so the caller's own pointer becomes null and a second call does
    // nothing. The layer leaves the stack before the delete, or the stack would keep a dangling
    // pointer.
    if (!layer) return;
    if (stack) stack->RemoveLayer(layer);
    delete layer;
    layer = nullptr;
}

}  // namespace

std::array<int, STAT_COUNT> ComputeHangarStats(const HangarShipStats &s) {
    // The products are made in 64 bits so large properties cannot overflow. A maxSpeed of 6554
    // (about 0.1) gives 6554 * 200 / 65536 = 20, a maxDx of 30 gives 25 and a laserPower of 1150
    // gives 15. Hull runs from 4000 (0) to 8030 (31), shield from 6000 (0) to 13750 (31).
    std::array<int, STAT_COUNT> out{};
    out[STAT_SPEED] = ClampStat(static_cast<int64_t>(s.maxSpeed) * 200 / 65536);
    out[STAT_HANDLING] = ClampStat((static_cast<int64_t>(s.maxDx) - 20) * 5 / 2);
    out[STAT_HULL] = ClampStat((static_cast<int64_t>(s.maxHull) - 4000) / 130);
    out[STAT_SHIELD] = ClampStat((static_cast<int64_t>(s.maxShield) - 6000) / 250);
    out[STAT_LASER] = ClampStat(static_cast<int64_t>(s.laserPower) * 31 / 2300);
    return out;
}

std::string HangarRowLabel(const std::string &name) {
    // rfind from position 0 can match only at the start, so this tests the prefix. "S_ABCDEFGH" is
    // cut by 8 and gives "GH"; "ABCDEFGH" is cut by 6 and gives the same.
    const size_t cut = name.rfind("S_", 0) == 0 ? 8 : 6;
    return name.size() > cut ? name.substr(cut) : std::string();
}

HangarPage::HangarPage(MenuScreen &screen) : MenuPage(screen, PAGE_HANGAR) {}

HangarPage::~HangarPage() {
    // FreePage only takes hangarLayer_ out of the stack, because the layer outlives each visit;
    // the delete is left to the next line.
    FreePage();
    DropLayer(screen_.Stack(), hangarLayer_);
}

void HangarPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("HANGAR");
    auto get = [&layout](const std::string &key) { return layout.GetInt(0, key.c_str(), 0); };
    selStep_ = get("hangar_sel_dy");
    arrowX_ = get("hangar_arrow_x");
    buttX_ = get("hangar_butt_x");
    buttY_ = get("hangar_butt_y");
    buttDy_ = get("hangar_butt_dy");
    miniX_ = get("hangar_mini_x");
    miniY_ = get("hangar_mini_y");
    miniW_ = get("hangar_mini_sx");
    miniH_ = get("hangar_mini_sy");
    centre_[0] = get("hangar_3dcenter_x");
    centre_[1] = get("hangar_3dcenter_y");
    centre_[2] = get("hangar_3dcenter_z");
    for (int i = 0; i < STAT_COUNT; ++i) {
        const std::string key = std::string("hangar_") + STAT_KEYS[i];
        statTextX_[i] = get(key + "_text_x");
        statTextY_[i] = get(key + "_text_y");
        sliderX_[i] = get(key + "_x");
        sliderY_[i] = get(key + "_y");
    }
    for (int b = 0; b < BAYS; ++b) {
        const std::string key = "hangar_bay" + std::to_string(b + 1);
        bayX_[b] = get(key + "_x");
        bayY_[b] = get(key + "_y");
        bayPicX_[b] = get(key + "_pic_x");
        bayPicY_[b] = get(key + "_pic_y");
        bayTextX_[b] = get(key + "_text_x");
        bayTextY_[b] = get(key + "_text_y");
    }
    hangarLayer_ = new engine::SpriteLayer();
    hangarLayer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    hangarLayer_->AddBitmap(u"ui\\tit_hang.bmp", 0, 0, 1);
}

world::Mission *HangarPage::CurrentMission() const {
    GameApp *app = screen_.App();
    return app ? app->Mission.get() : nullptr;
}

// With buttY_ 60 and buttDy_ 20, row 2 lies at 100 and the selection bar's target for it,
// ROW_OFFSET higher, at 97.
int HangarPage::RowY(int row) const { return buttY_ + row * buttDy_; }

world::KXObject *HangarPage::PreviewShip() const { return previewShip_.Get(); }

// Null for a row outside the list, and also for a listed ship whose object could not be made, so
// callers must test the result.
world::KXObject *HangarPage::Ship(int row) const {
    return row >= 0 && row < shipCount_ ? ships_[static_cast<size_t>(row)].Get() : nullptr;
}

// Slots past shipCount_ count as locked, which lets OnKey step through all ROWS slots however many
// ships are listed.
bool HangarPage::Selectable(int row) const {
    return row >= 0 && row < shipCount_ && records_[static_cast<size_t>(row)].phase != 0;
}

void HangarPage::Enter(int) {
    // A second Enter without a Leave would otherwise overwrite the raw layer pointers and leave
    // the old layers in the stack.
    if (entered_) FreePage();
    entered_ = true;
    GameApp *app = screen_.App();
    // The mission comes from the pack; a game that has not read its pack yet reads it now.
    if (app && !app->CampaignPack) screen_.ReloadMissionPack();
    screen_.LoadMission();
    // Read only after LoadMission. It may be null: the page then still builds, with no ships,
    // since the later loops that use the mission run only for rows below shipCount_.
    world::Mission *mission = CurrentMission();
    if (mission) {
        mission->ReadSettings();
        mission->LoadTemplates();
        mission->SetSelectedShip(0);
    }

    const int width = screen_.DisplayWidth();
    const int areaHeight = std::clamp(screen_.General().areaHeight, 1, screen_.DisplayHeight());
    scene_ = new world::KXScene(nullptr, app ? app->IsLight : 1, app ? app->EngineTrails : 0);
    camera_ = std::make_unique<render3d::Y3DCamera>(0, areaHeight, 0, width, 1365, 682, 256);
    cameraZ_ = 0.0f;
    cameraSpeed_ = FLIGHT_START_SPEED;
    camera_->SetOrientation({0, 0, render3d::FIXED_ONE}, {0, -render3d::FIXED_ONE, 0});
    camera_->position = {0, CAMERA_Y, CAMERA_ENTRY_Z};
    scene_->SetCamera(camera_.get());
    // No backdrop: the view layer only clears the depth buffer under the hangar's picture.
    viewLayer_ = new render3d::View3DElement(scene_, camera_.get(), 0);
    sceneLayer_ = new render3d::SceneLayerElement(scene_);
    scene_->owner = sceneLayer_;
    sprites_ = new engine::SpriteLayer();
    viewLayer_->SetExtent(width, areaHeight);
    sceneLayer_->SetExtent(width, areaHeight);
    if (app) render3d::DitherTexturesFlag = app->DitherTextures;

    // A named object because names may refer to it until the end of Enter; a temporary in its
    // place would not be clear to later readers.
    const std::vector<std::string> noShips;
    const std::vector<std::string> &names = mission ? mission->ShipNames() : noShips;
    // Names beyond the first ROWS are not listed.
    shipCount_ = static_cast<int>(std::min<size_t>(names.size(), ROWS));

    if (const engine::Font *font = screen_.GetFont(FONT_SP_AGE_BL_12)) {
        for (int b = 0; b < BAYS; ++b) {
            const std::string label = "Bay " + std::to_string(b + 1);
            if (std::unique_ptr<engine::SpriteAnimation> s = font->RenderText(engine::NarrowToWide(label), WRAP))
                sprites_->AddSprite(s.release(), bayX_[b], bayY_[b], ITEM_Z, 0, 0, 0);
        }
    }
    // The pictures show once a ship's bay is loaded: a locked ship shows none.
    for (int b = 0; b < BAYS; ++b) {
        engine::SpriteAnimation *picture =
            sprites_->AddSpriteFile(u"ui\\weapons.spr", bayPicX_[b], bayPicY_[b], ITEM_Z, 0, 0, 0);
        sprites_->ShowSprite(picture, 0);
        pictures_[static_cast<size_t>(b)] = picture;
    }
    for (int i = 0; i < STAT_COUNT; ++i) {
        statLabels_[static_cast<size_t>(i)].Init(statTextX_[i], statTextY_[i], ITEM_Z, STAT_NAMES[i], -5 * i, sprites_,
                                                 screen_.GetFont(FONT_SP_AGE_YE_12), WRAP);
        sliders_[static_cast<size_t>(i)] =
            sprites_->AddSpriteFile(u"ui\\shipslider.spr", sliderX_[i], sliderY_[i], ITEM_Z, 0, 0, 0);
    }

    const bool unlockAll = app && app->PilotName() == UNLOCK_ALL_PILOT;
    const int weaponCount = mission ? mission->Weapons().Count() : 0;
    for (int i = 0; i < ROWS; ++i) {
        ShipRecord &r = records_[static_cast<size_t>(i)];
        r = ShipRecord{};
        // Leaves the unused slots with a cleared record, whose phase 0 makes them locked, and
        // keeps a null mission from being used below.
        if (i >= shipCount_) continue;
        const std::string &t = names[static_cast<size_t>(i)];
        const engine::DefFile &def = mission->Definition();
        for (int b = 0; b < BAYS; ++b) {
            // A bay the file leaves out, or names no weapon of the list with, takes the
            // mission's own default; "Bay" 0 empties the third bay.
            const int32_t value = def.GetInt(NO_VALUE, "Bay", t.c_str(), b, 0);
            const int32_t fallback = mission->DefaultUnits()[b];
            int32_t w = -1;
            // The file counts weapons from 1, the list from 0: "Bay" 3 gives index 2. With only
            // two weapons that is outside the list, so the fallback is used, or -1 when the
            // fallback is outside too. In the first two bays a 0 becomes -1 and so also takes the
            // fallback.
            if (b != BAYS - 1 || value != 0) {
                w = value == NO_VALUE ? fallback : value - 1;
                if (w < 0 || w >= weaponCount) w = fallback >= 0 && fallback < weaponCount ? fallback : -1;
            }
            r.bays[b] = w;
        }
        // A ship that names no phase is offered as the mission lists it.
        const int32_t phase = def.GetInt(1, "phase", t.c_str(), 0, 0);
        // Reduced to 0 or 1; the pilot name tested above opens every listed ship.
        r.phase = unlockAll || phase != 0 ? 1 : 0;
        rows_[static_cast<size_t>(i)].Init(buttX_, RowY(i), ROW_Z, HangarRowLabel(t), -5 * i, sprites_,
                                           screen_.GetFont(r.phase ? FONT_SP_AGE_YE_16 : FONT_SP_AGE_BL_16), WRAP);
    }

    // Row 0 stands when no ship may be chosen; SelectShip then stops before it touches the stats
    // or the mission.
    selectedShip_ = 0;
    for (int i = 0; i < shipCount_; ++i)
        if (Selectable(i)) {
            selectedShip_ = i;
            break;
        }
    if (mission) mission->SetSelectedShip(selectedShip_);

    filter_ = sprites_->AddSpriteFile(u"ui\\hangarfilter.spr", 0, 0, FILTER_Z, 0, 0, 0);
    shipCursor_ = requestedShip_ = selectedShip_;
    cursorTargetY_ = RowY(selectedShip_) - ROW_OFFSET;
    selectionBar_ = sprites_->AddSpriteFile(u"ui\\selection.spr", 0, cursorTargetY_, ITEM_Z, 0, 0, 0);
    arrow_ = sprites_->AddSpriteFile(u"ui\\menu_arrow.spr", arrowX_, cursorTargetY_, ARROW_Z, 0, 0, 0);
    arrow_->PlayAnimation("Move");

    for (int i = 0; i < shipCount_; ++i) {
        const std::string &t = names[static_cast<size_t>(i)];
        world::KXObject *ship = mission->CreateFromTemplate(t, nullptr);
        // The row stays listed and may still be selected, but its empty handle makes CanLaunch and
        // PrepareLaunch refuse it.
        if (!ship) continue;
        ship->SetName(t);
        // All ships stand at the same point, so just one may be drawn at a time; SelectShip keeps
        // this rule.
        ship->RenderObject = i == selectedShip_ ? 1 : 0;
        ship->SetAngles(POSE[0], POSE[1], POSE[2], render3d::FIXED_ONE);
        ship->position = {centre_[0], centre_[1], centre_[2]};
        scene_->AddObject(ship);
        ships_[static_cast<size_t>(i)] = ship;
    }

    if (engine::LayerStack *stack = screen_.Stack()) {
        stack->AddLayer(hangarLayer_, HANGAR_LAYER_Z);
        stack->AddLayerAt(viewLayer_, 0, 0, width, areaHeight, VIEW_Z);
        stack->AddLayerAt(sceneLayer_, 0, 0, width, areaHeight, SCENE_Z);
        stack->AddLayer(sprites_, SPRITES_Z);
        if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) {
            stack->AddLayerAt(bar->MiniTextLayer(), miniX_, miniY_, miniW_, miniH_, MINI_TEXT_Z);
            bar->ClearMiniText();
        }
    }
    // The load took long: the shell runs one tick next and forgets the time it missed.
    screen_.nextA = 0;
    // Comes last because it fills the sliders, pictures and bay texts and switches the ships made
    // above.
    SelectShip(selectedShip_);
}

void HangarPage::FreePage() {
    // The texts were set up with sprites_, so they let go of it before that layer is cleared and
    // deleted.
    for (TypewriterText &t : rows_) ResetTypewriter(t);
    for (TypewriterText &t : statLabels_) ResetTypewriter(t);
    for (TypewriterText &t : bayTexts_) ResetTypewriter(t);
    if (sprites_) sprites_->Clear();
    engine::LayerStack *stack = screen_.Stack();
    if (stack) {
        // The box belongs to the bar, which other pages use too. Without the entered_ test, the
        // destructor could take it from the stack while another page shows it.
        if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer() && entered_)
            stack->RemoveLayer(bar->MiniTextLayer());
        if (hangarLayer_) stack->RemoveLayer(hangarLayer_);
    }
    DropLayer(stack, viewLayer_);
    DropLayer(stack, sceneLayer_);  // with the scene and its ships
    DropLayer(stack, sprites_);
    scene_ = nullptr;
    // Freed after the view layer and the scene, which both hold a plain pointer to it.
    camera_.reset();
    for (auto &ship : ships_) ship.Reset();
    previewShip_.Reset();
    sliders_.fill(nullptr);
    pictures_.fill(nullptr);
    selectionBar_ = arrow_ = filter_ = nullptr;
    shipCount_ = 0;
    changeState_ = CHANGE_IDLE;
    entered_ = false;
}

void HangarPage::Leave() { FreePage(); }

void HangarPage::SelectShip(int row) {
    if (row < 0 || row >= ROWS) return;
    selectedShip_ = row;
    // For a locked ship only the index changes; the preview, the bays and the mission keep the
    // last ship that could be chosen.
    if (!Selectable(row)) return;
    ShipRecord &record = records_[static_cast<size_t>(row)];
    world::KXObject *ship = Ship(row);
    previewShip_ = ship;
    for (int i = 0; i < shipCount_; ++i)
        if (world::KXObject *s = Ship(i)) s->RenderObject = i == row ? 1 : 0;
    if (GameApp *app = screen_.App()) {
        world::Mission *mission = CurrentMission();
        // Without an object the name comes from the mission's list, so the application still
        // learns which row was selected.
        const std::string name = ship ? ship->Name : mission ? mission->ShipNames()[static_cast<size_t>(row)] : "";
        std::snprintf(app->SelectedShipName, sizeof app->SelectedShipName, "%s", name.c_str());
    }
    if (ship)
        record.stats = ComputeHangarStats({ship->MaxSpeed, ship->MaxDx, ship->MaxHull, ship->MaxShield, ship->LaserPower});
    else
        record.stats = {};
    // The sliders start from zero again and Tick raises them a frame at a time: a stat of 20 is
    // reached after 20 ticks.
    for (engine::SpriteAnimation *slider : sliders_)
        if (slider) slider->SetFrame(0);
    for (int b = 0; b < BAYS; ++b) LoadBay(b, record.bays[b]);
    for (TypewriterText &label : statLabels_) label.Restart();
    ApplySelectionToMission();
}

void HangarPage::ApplySelectionToMission() {
    world::Mission *mission = CurrentMission();
    if (!mission || selectedShip_ < 0 || selectedShip_ >= ROWS) return;
    const ShipRecord &record = records_[static_cast<size_t>(selectedShip_)];
    // SetDefaultUnit is given bay numbers from 1, while the record counts from 0. An empty bay is
    // passed on as -1.
    for (int b = 0; b < BAYS; ++b) mission->SetDefaultUnit(b + 1, record.bays[b]);
    mission->SetSelectedShip(selectedShip_);
}

void HangarPage::LoadBay(int bay, int weapon) {
    if (bay < 0 || bay >= BAYS) return;
    TypewriterText &text = bayTexts_[static_cast<size_t>(bay)];
    // Done before the checks, so a bay that turns out empty also loses its old text.
    ResetTypewriter(text);
    engine::SpriteAnimation *picture = pictures_[static_cast<size_t>(bay)];
    world::Mission *mission = CurrentMission();
    world::WeaponList *list = mission ? &mission->Weapons() : nullptr;
    if (!list || weapon < 0 || weapon >= list->Count()) {
        if (picture && sprites_) sprites_->ShowSprite(picture, 0);
        return;
    }
    world::WeaponRecord *r = (*list)[weapon];
    if (picture && sprites_) {
        sprites_->ShowSprite(picture, 1);
        SetWeaponPicture(picture, r->name);
    }
    // This changes the mission's own weapon record, not just the label. A missile is filled to the
    // capacity of the first weapon found under its name, or to its own if none is found; other
    // kinds count as 1.
    if (r->kind == world::WEAPON_MISSILE) {
        const world::WeaponRecord *first = world::Mission::FindWeapon(*list, r->name);
        r->ammunition = r->maxAmmunition = first ? first->capacity : r->capacity;
    } else {
        r->ammunition = 1;
    }
    const std::string label = r->name + ": " + std::to_string(r->ammunition);
    if (sprites_)
        text.Init(bayTextX_[bay], bayTextY_[bay], ITEM_Z, label, -10 * bay, sprites_, screen_.GetFont(FONT_SP_AGE_YE_12),
                  WRAP);
}

void HangarPage::SetWeaponPicture(engine::SpriteAnimation *sprite, const std::string &name) {
    if (!sprite) return;
    engine::IniReader phases;
    phases.Load(WEAPON_PHASE_FILE);
    if (!phases.SelectSection("WEAPONPHASE")) return;
    for (int i = 0; i < phases.Occurrences(); ++i) {
        // Each "weapon" entry holds the name in field 0 and the frame in field 1. The first entry
        // with the name ends the search, even when its frame is missing.
        if (name != phases.GetString(i, "weapon", 0)) continue;
        const int frame = phases.GetInt(i, "weapon", 1);
        if (frame != engine::INI_MISSING) sprite->SetFrame(frame);
        return;
    }
}

void HangarPage::StepSlider(engine::SpriteAnimation *slider, int target) {
    if (!slider) return;
    if (slider->frame < target)
        slider->SetFrame(slider->frame + 1);
    else if (slider->frame > target)
        slider->SetFrame(slider->frame - 1);
}

void HangarPage::Tick() {
    if (!entered_) return;
    for (TypewriterText &label : statLabels_) label.Step();
    for (TypewriterText &text : bayTexts_) text.Step();
    const ShipRecord &shown = records_[static_cast<size_t>(std::clamp(selectedShip_, 0, ROWS - 1))];
    for (int i = 0; i < STAT_COUNT; ++i) StepSlider(sliders_[static_cast<size_t>(i)], shown.stats[static_cast<size_t>(i)]);
    if (filter_) filter_->SetPosition(screen_.DisplayWidth(), 0, FILTER_Z);
    for (TypewriterText &row : rows_) row.Step();
    if (arrow_ && selectionBar_) {
        arrow_->Animate();
        const int y = SlideTowards(selectionBar_->y, cursorTargetY_, selStep_);
        selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
        // The arrow takes its height from the bar, one pixel lower, so the two cannot drift apart.
        arrow_->SetPosition(engine::SPRITE_KEEP, y + 1, engine::SPRITE_KEEP);
    }
    // Before the turn, so that on the tick of the swap TurnPreview already works on the new ship.
    if (changeState_ != CHANGE_IDLE) AnimateShipChange();
    TurnPreview();
}

void HangarPage::PlaceCamera() {
    if (camera_) camera_->position = {0, CAMERA_Y, static_cast<int64_t>(cameraZ_)};
}

void HangarPage::AnimateShipChange() {
    if (changeState_ == CHANGE_AWAY) {
        // The speed doubles before each move: from 196 the camera goes to -392, -1176, -2744 and
        // so on, and passes the limit on the 11th tick at -802424. The ship is swapped there.
        cameraSpeed_ *= 2.0f;
        cameraZ_ -= cameraSpeed_;
        PlaceCamera();
        if (std::abs(cameraZ_) > FLIGHT_TURN_DISTANCE) {
            changeState_ = CHANGE_BACK;
            cameraSpeed_ = FLIGHT_BACK_SPEED;
            SelectShip(requestedShip_);
        }
    } else if (changeState_ == CHANGE_BACK) {
        // The way back starts at 2046 and doubles too, so from -802424 it crosses zero on the 8th
        // tick; the overshoot is then set to exactly 0 and the speed made ready for the next
        // flight.
        cameraSpeed_ *= 2.0f;
        cameraZ_ += cameraSpeed_;
        PlaceCamera();
        if (cameraZ_ >= 0.0f) {
            changeState_ = CHANGE_IDLE;
            cameraZ_ = 0.0f;
            cameraSpeed_ = FLIGHT_START_SPEED;
            PlaceCamera();
        }
    }
}

void HangarPage::TurnPreview() {
    world::KXObject *preview = previewShip_.Get();
    if (!preview) return;
    const render3d::Mat3 turn = render3d::MatRotY(changeState_ == CHANGE_AWAY ? 0 : TURN_STEP);
    // The shown ship's orientation is the source and is copied to the hidden ones, so a swap
    // carries on at the same angle. While flying away the turn is 0 and the copy changes nothing
    // visible.
    const render3d::Mat3 orientation = render3d::MatMul(preview->orientation, turn);
    for (int i = 0; i < shipCount_; ++i)
        if (world::KXObject *ship = Ship(i)) ship->orientation = orientation;
}

void HangarPage::RequestShip(int row) {
    // The bar moves to the new row at once, while selectedShip_ keeps the old ship until the far
    // end. A request during a flight sends the camera away again from where it is, at its current
    // speed.
    shipCursor_ = requestedShip_ = row;
    cursorTargetY_ = RowY(row) - ROW_OFFSET;
    screen_.PlaySound(u"sounds/menus/menushipselect.wav");
    changeState_ = CHANGE_AWAY;
}

int HangarPage::OnStylus(int action, int, int y) {
    if (action != engine::STYLUS_DOWN || !entered_) return 0;
    for (int k = 0; k < shipCount_; ++k) {
        // The tap's x is ignored and 0 passed in its place, so the height alone decides the row.
        // Locked rows are skipped and the tap stays unhandled.
        if (!Selectable(k) || !MenuScreen::HitSpriteRow(rows_[static_cast<size_t>(k)].Sprite(), 0, y)) continue;
        RequestShip(k);
        return 1;
    }
    return 0;
}

int HangarPage::OnKey(int action, int keyId, int) {
    if (action != engine::KEY_DOWN || !entered_) return 0;
    if (keyId == engine::KEY_ID_DOWN || keyId == engine::KEY_ID_UP) {
        // Adding ROWS - 1 modulo ROWS is one step back without a negative remainder: from row 0,
        // (0 + 3) % 4 = 3.
        const int step = keyId == engine::KEY_ID_DOWN ? 1 : ROWS - 1;
        int row = shipCursor_;
        // The fourth step returns to the starting row, so the search always ends. With rows 0 and
        // 2 open, down from 0 passes 1 and stops at 2; with only one open it comes back to the
        // cursor and no flight starts.
        for (int n = 0; n < ROWS; ++n) {
            row = (row + step) % ROWS;
            if (Selectable(row)) break;
        }
        if (Selectable(row)) {
            if (row != shipCursor_)
                RequestShip(row);
            else
                requestedShip_ = row;
        }
    } else if (keyId == engine::KEY_ID_RIGHT || keyId == engine::KEY_ID_ACTION || keyId == engine::KEY_ID_APP4) {
        if (CanLaunch()) {
            screen_.PlayPageChangeSound();
            screen_.Request(PAGE_LAUNCH);
        }
    }
    cursorTargetY_ = RowY(shipCursor_) - ROW_OFFSET;
    // While the page is entered, every key press counts as handled, even one that did nothing.
    return 1;
}

void HangarPage::Draw() {
    if (viewLayer_) viewLayer_->Invalidate();
    if (sceneLayer_) sceneLayer_->Invalidate();
}

void HangarPage::OnSpriteTap(int x, int y) {
    if (!sprites_ || !sprites_->HitTest(x, y, nullptr)) return;
    // During the flight away selectedShip_ is still the old ship, so that one is written, not the
    // one under the cursor.
    if (Selectable(selectedShip_)) ApplySelectionToMission();
}

// Tests the cursor's ship, which may still be on its way; PrepareLaunch then brings the selection
// in line with it.
bool HangarPage::CanLaunch() const { return Selectable(shipCursor_) && Ship(shipCursor_) != nullptr; }

bool HangarPage::PrepareLaunch() {
    // Must run before Leave, which empties the ship handles needed here.
    if (!entered_) return false;
    if (changeState_ != CHANGE_IDLE) {
        // Needed only on the way out; on the way back the requested ship has already been
        // selected.
        if (Selectable(requestedShip_) && requestedShip_ != selectedShip_) SelectShip(requestedShip_);
        changeState_ = CHANGE_IDLE;
        cameraZ_ = 0.0f;
        cameraSpeed_ = FLIGHT_START_SPEED;
        PlaceCamera();
    }
    shipCursor_ = selectedShip_;
    if (!Selectable(selectedShip_) || !Ship(selectedShip_)) return false;
    ApplySelectionToMission();
    if (GameApp *app = screen_.App())
        std::snprintf(app->SelectedShipName, sizeof app->SelectedShipName, "%s", Ship(selectedShip_)->Name.c_str());
    return true;
}

}  // namespace frontend
