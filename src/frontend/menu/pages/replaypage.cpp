/*
 * Keeps three values in step: the first visible mission (listTop_), the cursor's row and the
 * screen's ReplayMission, which Tick sets to their sum. Init reads the layout and makes the layers
 * and sprites, so it must run before Enter, which sizes the list to pilot and pack and restores
 * the kept position. Input changes rows and pixel targets at once, and Tick then walks the drawn
 * positions towards those targets. A choice is stored in savedTop_ and savedMission_, and Leave
 * hands savedMission_ to the battle screen.
 */
#include "frontend/menu/pages/replaypage.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/textutil.h"
#include "engine/files/inireader.h"
#include "engine/input/keyid.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/app/gameapp.h"
#include "frontend/battle/battlescreen.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

namespace {

constexpr uint32_t TEXT_Z = 10, CURSOR_Z = 10, NAME_Z = 1;
constexpr int TAP_OFFSET = 10, CURSOR_OFFSET = 3;

// One step of a motion that stops exactly on its target (a step of 0 or less jumps there).
int StepExactly(int value, int target, int step) {
    if (step <= 0) return target;
    // From 10 to 25 with a step of 10 this gives 20, then 25; min and max cut the last step short
    // so the motion cannot swing past its target.
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

// The stack gets the first try; the layer is deleted directly when there is no stack or the
// stack's DeleteLayer returns false.
void DeleteLayer(engine::LayerStack *stack, engine::SpriteLayer *layer) {
    if (layer && !(stack && stack->DeleteLayer(layer))) delete layer;
}

}  // namespace

ReplayPage::~ReplayPage() {
    // While attached, the bar and the arrow go with layer_; deleting them here too would free them
    // twice.
    if (!attached_) {
        delete cursorBar_;
        delete arrow_;
    }
    DeleteLayer(screen_.Stack(), layer_);
    DeleteLayer(screen_.Stack(), listLayer_);
}

void ReplayPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("REPLAY");
    selStep_ = layout.GetInt(0, "replay_sel_dy", 0);
    arrowX_ = layout.GetInt(0, "replay_arrow_x", 0);
    selectX_ = layout.GetInt(0, "replay_selectmission_x", 0);
    selectY_ = layout.GetInt(0, "replay_selectmission_y", 0);
    upX_ = layout.GetInt(0, "replay_arrow_up_x", 0);
    upY_ = layout.GetInt(0, "replay_arrow_up_y", 0);
    downX_ = layout.GetInt(0, "replay_arrow_down_x", 0);
    downY_ = layout.GetInt(0, "replay_arrow_down_y", 0);
    buttY_ = layout.GetInt(0, "replay_butt_y", 0);
    buttDy_ = layout.GetInt(0, "replay_butt_dy", 0);
    buttNum_ = layout.GetInt(0, "replay_butt_num", 0);
    areaX_ = layout.GetInt(0, "replay_area_x", 0);
    areaY_ = layout.GetInt(0, "replay_area_y", 0);
    areaW_ = layout.GetInt(0, "replay_area_sx", 0);
    areaH_ = layout.GetInt(0, "replay_area_sy", 0);
    topMargin_ = layout.GetInt(0, "replay_area_topmargin", 0);

    layer_ = new engine::SpriteLayer();
    layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    layer_->AddBitmap(u"ui\\tit_replay.bmp", 0, 0, 1);
    upArrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow_up.spr", upX_, upY_, TEXT_Z, 0, 0, 0);
    downArrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow_down.spr", downX_, downY_, TEXT_Z, 0, 0, 0);
    if (const engine::Font *font = screen_.GetFont(FONT_SP_AGE_BL_12))
        if (std::unique_ptr<engine::SpriteAnimation> text = font->RenderText(u"Select mission:", 1000))
            layer_->AddSprite(text.release(), selectX_, selectY_, TEXT_Z, 0, 0, 0);

    listLayer_ = new engine::SpriteLayer();
    listLayer_->flags |= engine::LAYER_SCROLL_REDRAWS;

    cursorBar_ = new engine::SpriteAnimation();
    cursorBar_->Load(u"ui\\selection.spr", true, false);
    arrow_ = new engine::SpriteAnimation();
    arrow_->Load(u"ui\\menu_arrow.spr", true, false);
    arrow_->PlayAnimation("Move");
    savedTop_ = savedMission_ = 0;
}

void ReplayPage::BuildList() {
    // Cleared before the checks, so a missing pack or font leaves an empty list, not the names of
    // an earlier visit.
    listLayer_->Clear();
    GameApp *app = screen_.App();
    const world::CampaignPack *pack = app ? app->CampaignPack.get() : nullptr;
    const engine::Font *font = screen_.GetFont(FONT_SP_AGE_YE_16);
    if (!pack || !font) return;
    for (int i = 0; i <= replayLast_; ++i) {
        std::unique_ptr<engine::SpriteAnimation> name =
            font->RenderText(engine::NarrowToWide(pack->Missions()[i]->title), 1000);
        // A name that gives no sprite leaves its row blank; the others keep their places, because
        // y comes from the mission index.
        if (!name) continue;
        engine::SpriteAnimation *n = name.release();
        listLayer_->AddSprite(n, screen_.DisplayWidth() / 2 - n->w / 2, topMargin_ + i * buttDy_, NAME_Z, 0, 0, 0);
    }
}

void ReplayPage::Enter(int) {
    screen_.GameMode = GAME_MODE_REPLAY;
    // Must come before the missions are counted, since the bounds below have to fit the pack that
    // is now loaded.
    screen_.ReloadMissionPack();
    GameApp *app = screen_.App();
    const PilotRecord *pilot = app ? app->ActivePilot() : nullptr;
    const int packMissions = app && app->CampaignPack ? app->CampaignPack->Missions().Count() : 0;
    // A pack of fewer missions than the pilot has reached lists what it holds.
    replayLast_ = std::min(pilot ? std::max(pilot->Mission, 0) : 0, packMissions - 1);
    BuildList();

    // Index of the last visible row, not a count: with 6 rows, a last mission of 10 gives 5 and a
    // last mission of 3 gives 3.
    lastRow_ = std::min(buttNum_ - 1, replayLast_);
    // A kept position may lie past the list (another pack, a damaged record): clamp it so the
    // cursor stands on a listed row.
    const int rows = std::max(lastRow_, 0);
    // The upper bound is held at 0 because std::clamp needs low <= high, and replayLast_ may be
    // -1.
    savedMission_ = std::clamp(savedMission_, 0, std::max(replayLast_, 0));
    // The top may lie at most rows above the mission: for mission 7 and rows 5 it is held within 2
    // to 7, so the cursor row below comes out between 0 and 5.
    savedTop_ = std::clamp(savedTop_, std::max(0, savedMission_ - rows), savedMission_);
    screen_.ReplayMission = savedMission_;
    listTop_ = savedTop_;
    cursorRow_ = screen_.ReplayMission - listTop_;

    cursorY_ = cursorTargetY_ = buttY_ + buttDy_ * cursorRow_;
    listScroll_ = listScrollTarget_ = buttDy_ * listTop_;
    // A second Enter without a Leave between finds the sprites attached and just moves them, so
    // they are not added twice.
    if (!attached_) {
        layer_->AddSprite(cursorBar_, 0, cursorY_, CURSOR_Z, 0, 0, 0);
        layer_->AddSprite(arrow_, arrowX_, cursorY_, CURSOR_Z, 0, 0, 0);
        attached_ = true;
    } else {
        PlaceCursor(cursorY_);
    }
    cursorMoving_ = listScrolling_ = false;
    downHeld_ = upHeld_ = false;

    if (engine::LayerStack *stack = screen_.Stack()) {
        stack->AddLayer(layer_, LAYER_Z);
        stack->AddLayerAt(listLayer_, areaX_, areaY_, areaW_, areaH_, LIST_Z);
    }
    listLayer_->SetScroll(0, listScroll_);
}

void ReplayPage::Leave() {
    // The kept mission is passed, not ReplayMission: cursor moves that were not confirmed by
    // SetReplayChoice or a tap on a row do not count.
    if (GameApp *app = screen_.App())
        if (auto *battle = dynamic_cast<BattleScreen *>(app->BattleScreen())) battle->ReplayIndex = savedMission_;
    if (engine::LayerStack *stack = screen_.Stack()) {
        if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
        stack->RemoveLayer(layer_);
        stack->RemoveLayer(listLayer_);
    }
    // Detached sprites survive for the next Enter, and the destructor becomes responsible for
    // them.
    if (attached_) {
        layer_->Detach(cursorBar_);
        layer_->Detach(arrow_);
        attached_ = false;
    }
}

void ReplayPage::SetReplayChoice() {
    // Top and mission are stored together, because Enter works out the cursor's row as their
    // difference.
    savedTop_ = listTop_;
    savedMission_ = screen_.ReplayMission;
}

void ReplayPage::PlaceCursor(int y) {
    cursorBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

// Moves listTop_ and the pixel target at once, keeping the target at buttDy_ * listTop_; Tick
// brings the drawn scroll after it. There is no bounds check here, so callers must first make sure
// that a further row exists.
void ReplayPage::ScrollDown() {
    listScrollTarget_ += buttDy_;
    listScrolling_ = true;
    ++listTop_;
}

void ReplayPage::ScrollUp() {
    listScrollTarget_ -= buttDy_;
    listScrolling_ = true;
    --listTop_;
}

void ReplayPage::KeyPress(int keyId) {
    if (Moving()) return;
    // A reference: the steps below change the screen's own value.
    int &mission = screen_.ReplayMission;
    if (keyId == engine::KEY_ID_DOWN && mission < replayLast_) {
        if (cursorRow_ < lastRow_) {
            ++cursorRow_;
            cursorTargetY_ += buttDy_;
            // On the last visible row the list moves instead and the cursor stays: with lastRow_ 5
            // and listTop_ 0, down on mission 5 makes listTop_ 1 and the mission 6.
            cursorMoving_ = true;
        } else if (mission == listTop_ + lastRow_) {
            ScrollDown();
        }
        ++mission;
    } else if (keyId == engine::KEY_ID_UP && mission > 0) {
        if (cursorRow_ > 0) {
            --cursorRow_;
            cursorTargetY_ -= buttDy_;
            cursorMoving_ = true;
        } else if (mission == listTop_ && listTop_ >= 1) {
            ScrollUp();
        }
        --mission;
    }
}

int ReplayPage::OnKey(int action, int keyId, int) {
    if (action == engine::KEY_DOWN) KeyPress(keyId);
    return 1;
}

int ReplayPage::OnStylus(int action, int x, int y) {
    if (action == engine::STYLUS_UP) {
        // Released anywhere: an arrow held and left by sliding off it stops too.
        downHeld_ = upHeld_ = false;
        return 1;
    }
    if (action != engine::STYLUS_DOWN) return 0;
    // The bounds are tested at the tap: two taps within one tick must not pass the list's end.
    if (MenuScreen::HitSprite(downArrow_, x, y) && downArrow_->frame == 1 && CanScrollDown()) {
        ScrollDown();
        downHeld_ = true;
        screen_.PlaySound(u"sounds/menus/menuscroll.wav");
        return 1;
    }
    if (MenuScreen::HitSprite(upArrow_, x, y) && upArrow_->frame == 1 && CanScrollUp()) {
        ScrollUp();
        upHeld_ = true;
        screen_.PlaySound(u"sounds/menus/menuscroll.wav");
        return 1;
    }
    // A row height of 0 would divide by zero below.
    if (Moving() || buttDy_ <= 0) return 0;
    if (!(y > topMargin_ + areaY_ && y < areaY_ + areaH_)) return 0;
    const int offset = y - areaY_ - TAP_OFFSET;
    // With areaY_ 50 and rows of 20, a tap at y 103 gives offset 43, so row 2 with remainder 3.
    // Division truncates towards zero, so an offset of -3 still counts as row 0.
    const int q = offset / buttDy_, r = offset % buttDy_;
    // The lowest eighth of a row is a dead gap: for a height of 20 the limit is 17, so remainders
    // 17 to 19 choose nothing. The last test refuses visible rows that have no mission. x plays no
    // part.
    if (q < 0 || q > lastRow_ || r >= buttDy_ * 7 / 8 || listTop_ + q > replayLast_) return 0;
    screen_.PlaySound(u"sounds/menus/menuselect.wav");
    cursorRow_ = q;
    // Position and target are set alike, so the cursor jumps to the row without a slide.
    cursorY_ = cursorTargetY_ = topMargin_ + buttDy_ * q - CURSOR_OFFSET + areaY_;
    PlaceCursor(cursorY_);
    savedTop_ = listTop_;
    // Stored before the hangar is requested, so that Leave passes on the tapped mission.
    screen_.ReplayMission = savedMission_ = listTop_ + q;
    screen_.PlayPageChangeSound();
    screen_.Request(PAGE_HANGAR);
    return 1;
}

void ReplayPage::Tick() {
    arrow_->Animate();
    const bool up = CanScrollUp(), down = CanScrollDown();
    layer_->SetSpriteFrame(upArrow_, up ? 1 : 0);
    layer_->SetSpriteFrame(downArrow_, down ? 1 : 0);
    // Dropping the hold at either end of the list is what keeps the unchecked scroll calls below
    // within it.
    if (!up) upHeld_ = false;
    if (!down) downHeld_ = false;
    // A held arrow starts the next row when the last one has arrived, which makes the scrolling
    // repeat.
    if (!listScrolling_) {
        if (downHeld_)
            ScrollDown();
        else if (upHeld_)
            ScrollUp();
    }
    // Held keys repeat the same way once the cursor has arrived; KeyPress itself refuses while the
    // list is still scrolling.
    if (!cursorMoving_ && cursorY_ == cursorTargetY_) {
        const uint32_t keys = screen_.keyBits;
        if (keys & engine::KeyBitFromIndex(engine::KEY_ID_DOWN))
            KeyPress(engine::KEY_ID_DOWN);
        else if (keys & engine::KeyBitFromIndex(engine::KEY_ID_UP))
            KeyPress(engine::KEY_ID_UP);
    }
    // Runs after the input above, so a move started in this tick also takes its first step in it.
    // A row of 20 with selStep_ 6 goes 6, 12, 18, 20: four ticks.
    if (cursorMoving_) {
        cursorY_ = StepExactly(cursorY_, cursorTargetY_, selStep_);
        if (cursorY_ == cursorTargetY_) cursorMoving_ = false;
    }
    if (listScrolling_) {
        listScroll_ = StepExactly(listScroll_, listScrollTarget_, selStep_);
        if (listScroll_ == listScrollTarget_) listScrolling_ = false;
        listLayer_->SetScroll(0, listScroll_);
    }
    PlaceCursor(cursorY_);
    // The list arrows scroll under a resting cursor, so the mission is worked out afresh: top 3
    // and row 2 give mission 5.
    screen_.ReplayMission = cursorRow_ + listTop_;
}

}  // namespace frontend
