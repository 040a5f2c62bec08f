/*
 * Lets the player pick, create and configure one of four pilots, as a small state machine whose
 * mode decides what a tap, a key or a tick does. In slot mode the cursor chooses a record and
 * SelectPilot passes that choice on to the app, the mission, the battle and two other pages. The
 * editor then runs from OpenEditor through OpenDifficulty to CreatePilot, and EndEditing brings
 * both the accepted and the cancelled way back to slot mode. Init must come first, because it
 * creates the layers and the slot bar that the other steps use without a null check. Sprites
 * belong to layers, so whenever a layer is cleared, the pointers kept to its sprites must be
 * dropped as well.
 */
#include "frontend/menu/pages/pilotpage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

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
#include "frontend/menu/pages/hqpage.h"
#include "frontend/menu/pages/replaypage.h"

namespace frontend {

namespace {

// Paired by index with the values ShowStatistics puts into statText_, so both lists must keep the
// same order.
constexpr const char *STAT_LABELS[PilotPage::STAT_COUNT] = {
    "Total playing time", "Missions played",   "Missions completed", "Ships destroyed",
    "Ships lost",         "Shooting accuracy", "Missiles launched",  "Survival hiscore"};
// Indexed by the record's Difficulty (0 to 2), in the same order as CHOICES, whose index is what
// CreatePilot stores.
constexpr const char *SLOT_DIFFICULTIES[3] = {"EASY", "NORMAL", "HARD"};
constexpr const char *CHOICES[3] = {"Easy", "Normal", "Hard"};
// Compared with the whole edited name in CreatePilot. Its seven letters just fit EDIT_NAME_MAX, so
// it can still be typed on the keyboard.
constexpr const char *STARTS_LATE_NAME = "TAMBURK";
// Counted from 0 like the stored mission, so the slot row shows 16.
constexpr int STARTS_LATE_MISSION = 15;
constexpr uint32_t LABEL_Z = 20, BAR_Z = 100, EDIT_TEXT_Z = 20, EDIT_BAR_Z = 10, EDIT_ITEM_Z = 10;
// The bars sit ROW_OFFSET above the y of the text row they mark, so each target y is a row's y
// minus 3.
constexpr int ROW_OFFSET = 3, OUT_OF_SIGHT_X = 480;
// The first index of each keyboard row and the row's last index.
constexpr int ROW_FIRST[3] = {1, 11, 20}, ROW_LAST[3] = {10, 19, 27};

// Index 10 is in row 0, 11 in row 1 and 20 in row 2. The value 0 (no key) also gives row 0, so
// callers must rule it out themselves.
int KeyRow(int index) { return index >= 20 ? 2 : index >= 11 ? 1 : 0; }

// The direct delete runs only without a stack or when the stack's DeleteLayer returns false, which
// keeps a layer from being deleted twice. A null layer is skipped, so this also works for a page
// that never ran Init.
void DeleteLayer(engine::LayerStack *stack, engine::SpriteLayer *layer) {
    if (layer && !(stack && stack->DeleteLayer(layer))) delete layer;
}

}  // namespace

PilotPage::~PilotPage() {
    engine::LayerStack *stack = screen_.Stack();
    DeleteLayer(stack, editLayer_);
    DeleteLayer(stack, statsLayer_);
    DeleteLayer(stack, slotLayer_);
    DeleteLayer(stack, pilotLayer_);
}

// The layout values are read before anything is built, since the bar's start position (through
// SlotY) and the label rows are computed from them.
void PilotPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("PILOT");
    auto get = [&layout](const char *key) { return layout.GetInt(0, key, 0); };
    selStep_ = get("pilot_sel_dy");
    buttX_ = get("pilot_butt_x");
    buttY_ = get("pilot_butt_y");
    buttDy_ = get("pilot_butt_dy");
    missionX_ = get("pilot_mission_x");
    diffX_ = get("pilot_diff_x");
    statX_ = get("pilot_stat_x");
    statTextX_ = get("pilot_stat_text_x");
    statTextY_ = get("pilot_stat_text_y");
    statTextDy_ = get("pilot_stat_text_dy");
    editX_ = get("pilot_edit_x");
    editY_ = get("pilot_edit_y");
    editHeight_ = get("pilot_edit_height");
    keybX_ = get("pilot_keyb_x");
    keybY_ = get("pilot_keyb_y");
    keyX_ = get("pilot_key_x");
    keyY_ = get("pilot_key_y");
    keyDx_ = get("pilot_key_dx");
    keyDy_ = get("pilot_key_dy");
    keyRowDx_ = get("pilot_keyrow_dx");
    get("pilot_pilot_level_x");
    levelBackX_ = get("pilot_levelback_x");
    levelBackY_ = get("pilot_levelback_y");
    levelDiffY_ = get("pilot_level_diff_y");
    levelY_ = get("pilot_level_y");
    levelDy_ = get("pilot_level_dy");
    levelSelDy_ = get("pilot_level_sel_dy");

    // Made once and kept until the destructor; Enter, Leave and the editor only put them on the
    // stack or take them off.
    pilotLayer_ = new engine::SpriteLayer();
    slotLayer_ = new engine::SpriteLayer();
    statsLayer_ = new engine::SpriteLayer();
    editLayer_ = new engine::SpriteLayer();
    pilotLayer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    pilotLayer_->AddBitmap(u"ui\\tit_prof.bmp", 0, 0, 1);
    slotBar_ = pilotLayer_->AddSpriteFile(u"ui\\selection.spr", 0, SlotY(0) - ROW_OFFSET, BAR_Z, 0, 0, 0);
    // The start value falls by 5 per row (0, -5, -10 ... -35), so the labels do not all type in
    // step.
    const engine::Font *font = screen_.GetFont(FONT_SP_AGE_12);
    for (int k = 0; k < STAT_COUNT; ++k)
        labels_[static_cast<size_t>(k)].Init(statTextX_, statTextY_ + k * statTextDy_, LABEL_Z, STAT_LABELS[k], -5 * k,
                                             pilotLayer_, font, 1000);
}

// With two records and the cursor on the last slot (3) this gives 2, the index the next pushed
// record gets. CloseEditor uses it to number the default name before the record exists.
int PilotPage::TargetSlot() const {
    if (SlotRecord(selectedSlot_)) return selectedSlot_;
    GameApp *app = screen_.App();
    return app ? std::min(selectedSlot_, app->Pilots.Count()) : selectedSlot_;
}

// Gives null without an app and for an index outside the list, which is how the rest of the page
// recognises an empty slot.
PilotRecord *PilotPage::SlotRecord(int k) const {
    GameApp *app = screen_.App();
    if (!app || k < 0 || k >= app->Pilots.Count()) return nullptr;
    return app->Pilots[k];
}

// Null comes back for a missing font, an empty text or a failed rendering, so callers must test
// the result before using it. The released sprite is handed to the layer, and the returned pointer
// is only good until the layer removes that sprite or is cleared.
engine::SpriteAnimation *PilotPage::AddText(engine::SpriteLayer *layer, const engine::Font *font,
                                            const std::string &text, int x, int y, uint32_t z) {
    if (!font || text.empty()) return nullptr;
    std::unique_ptr<engine::SpriteAnimation> image = font->RenderText(engine::NarrowToWide(text), 1000);
    if (!image) return nullptr;
    engine::SpriteAnimation *s = image.release();
    layer->AddSprite(s, x, y, z, 0, 0, 0);
    return s;
}

void PilotPage::Enter(int) {
    screen_.ReloadMissionPack();
    screen_.LoadMission();
    for (TypewriterText &name : names_) name.Restart();
    for (TypewriterText &label : labels_) label.Restart();
    editMode_ = MODE_SLOTS;
    BuildSlots();
    GameApp *app = screen_.App();
    const int active = app ? app->ActPilot : 0;
    // ActPilot may index past the visible rows: 6 becomes slot 3 here. The comparison with the
    // unclamped value below notices this and makes slot 3's pilot active.
    selectedSlot_ = std::clamp(active, 0, SLOT_COUNT - 1);
    slotTargetY_ = SlotY(selectedSlot_) - ROW_OFFSET;
    // The bar is put straight on its target, so the first Tick has nothing to slide.
    slotBar_->SetPosition(0, slotTargetY_, engine::SPRITE_KEEP);
    // An active pilot past the four slots (a longer list in the file) cannot be shown: the
    // last slot's pilot takes its place, so the cursor and the active pilot agree.
    if (app && active != selectedSlot_ && SlotRecord(selectedSlot_))
        SelectPilot();
    else
        ShowStatistics();
    // The edit layer is left out here; OpenEditor adds it when editing starts.
    if (engine::LayerStack *stack = screen_.Stack()) {
        stack->AddLayer(pilotLayer_, PILOT_Z);
        stack->AddLayer(slotLayer_, SLOT_Z);
        stack->AddLayer(statsLayer_, STATS_Z);
    }
}

// The edit layer is taken off too, in case the page is left while the editor is open. The next
// Enter sets the mode back to slots.
void PilotPage::Leave() {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    stack->RemoveLayer(pilotLayer_);
    stack->RemoveLayer(slotLayer_);
    stack->RemoveLayer(statsLayer_);
    stack->RemoveLayer(editLayer_);
}

// Clear takes away the sprites of all rows at once. The pointers must be forgotten before
// BuildSlot runs, as it would otherwise try to remove sprites that are already gone.
void PilotPage::BuildSlots() {
    slotLayer_->Clear();
    for (int k = 0; k < SLOT_COUNT; ++k) {
        names_[static_cast<size_t>(k)].ForgetSprite();
        missionSprites_[static_cast<size_t>(k)] = difficultySprites_[static_cast<size_t>(k)] = nullptr;
    }
    for (int k = 0; k < SLOT_COUNT; ++k) BuildSlot(k);
}

// Removes the row's old sprites before making new ones, so CreatePilot can refresh a single row
// without touching the others.
void PilotPage::BuildSlot(int k) {
    if (k < 0 || k >= SLOT_COUNT) return;
    const size_t i = static_cast<size_t>(k);
    if (missionSprites_[i]) slotLayer_->Remove(missionSprites_[i]);
    if (difficultySprites_[i]) slotLayer_->Remove(difficultySprites_[i]);
    missionSprites_[i] = difficultySprites_[i] = nullptr;
    names_[i].Remove();
    const engine::Font *font = screen_.GetFont(FONT_SP_AGE_BL_16);
    const int y = SlotY(k);
    std::string name = "empty";
    if (const PilotRecord *pilot = SlotRecord(k)) {
        name = pilot->Name;
        // Missions are stored from 0 and shown from 1, so a new record with mission 0 reads "1".
        missionSprites_[i] = AddText(slotLayer_, font, std::to_string(pilot->Mission + 1), missionX_, y, 0);
        // A difficulty outside 0 to 2 leaves the column blank instead of indexing past the table.
        if (pilot->Difficulty >= 0 && pilot->Difficulty <= 2)
            difficultySprites_[i] = AddText(slotLayer_, font, SLOT_DIFFICULTIES[pilot->Difficulty], diffX_, y, 0);
    }
    names_[i].Init(buttX_, y, 0, name, -5 * k, slotLayer_, font, 1000);
}

// 3725 seconds give "1:02:05". Negative values count as 0, and the hours are not capped: the
// largest 32-bit value gives "596523:14:07", which still fits the buffer.
std::string PilotPage::FormatPlayTime(int32_t seconds) {
    const int32_t s = std::max<int32_t>(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// The division drops the fraction, so 2 hits in 3 shots give "66%". Zero or negative shots give
// "0%" and never reach the division.
std::string PilotPage::FormatAccuracy(int32_t hits, int32_t fired) {
    // In 64 bits: hits x 100 passes the 32-bit range long before the counters do.
    const int64_t ratio = fired > 0 ? static_cast<int64_t>(hits) * 100 / fired : 0;
    return std::to_string(ratio) + "%";
}

// The old values are cleared before the record is looked up, so a slot without a pilot shows none
// instead of keeping the previous pilot's numbers.
void PilotPage::ShowStatistics() {
    statsLayer_->Clear();
    statText_ = {};
    const PilotRecord *p = SlotRecord(selectedSlot_);
    if (!p) return;
    // The order follows STAT_LABELS. The two kill counters are added in 64 bits, so their sum
    // cannot overflow.
    statText_ = {FormatPlayTime(p->PlayTime),
                 std::to_string(p->MissionsPlayed),
                 std::to_string(p->MissionsCompleted),
                 std::to_string(static_cast<int64_t>(p->LaserKills) + p->MissileKills),
                 std::to_string(p->ShipsLost),
                 FormatAccuracy(p->LaserHits, p->LasersFired),
                 std::to_string(p->MissilesFired),
                 std::to_string(p->Hiscore)};
    const engine::Font *font = screen_.GetFont(FONT_SP_AGE_YE_12);
    // Values are right-aligned: each is first placed at x 0, since its width is known only after
    // rendering, then moved so that it ends at statX_. With statX_ 200 and a width of 30 it starts
    // at 170.
    for (int k = 0; k < STAT_COUNT; ++k)
        if (engine::SpriteAnimation *s =
                AddText(statsLayer_, font, statText_[static_cast<size_t>(k)], 0, statTextY_ + k * statTextDy_, 0))
            s->SetPosition(statX_ - s->w, engine::SPRITE_KEEP, engine::SPRITE_KEEP);
}

// For a slot without a record only the first block is skipped: the active pilot stays, but the
// replay position, the e-mail selection and the statistics are still reset.
void PilotPage::SelectPilot() {
    GameApp *app = screen_.App();
    if (app && SlotRecord(selectedSlot_)) {
        // Set before the difficulty is read, so that the mission and the battle follow the new
        // pilot and not the previous one.
        app->ActPilot = selectedSlot_;
        const int difficulty = app->PilotDifficulty();
        if (app->Mission) app->Mission->SetDifficulty(difficulty);
        // A higher difficulty gives a smaller period; a value outside 0 to 2 leaves the current
        // one as it is.
        if (GameScreen *battle = app->BattleScreen()) {
            if (difficulty == 0) battle->periodA = 35;
            else if (difficulty == 1) battle->periodA = 32;
            else if (difficulty == 2) battle->periodA = 30;
        }
    }
    // The casts give null when the page is absent or of another type, and the reset is then
    // skipped.
    if (auto *replay = dynamic_cast<ReplayPage *>(screen_.Page(PAGE_REPLAY))) replay->ResetPosition();
    if (auto *hq = dynamic_cast<HqPage *>(screen_.Page(PAGE_HQ))) hq->ResetSelection();
    ShowStatistics();
}

// The editor uses frames 2 and 7 for both of its steps, and EndEditing puts back 1 and 6.
void PilotPage::SetBarFrames(int exitFrame, int nextFrame) {
    MenuBottomBar *bar = screen_.Bar();
    if (!bar || !bar->ButtonLayer()) return;
    if (bar->ExitButton()) bar->ButtonLayer()->SetSpriteFrame(bar->ExitButton(), exitFrame);
    if (bar->NextButton()) bar->ButtonLayer()->SetSpriteFrame(bar->NextButton(), nextFrame);
}

// The settings are saved here and not on each cursor move, so moving through the slots writes
// nothing to disk.
void PilotPage::LeaveToMainMenu() {
    if (GameApp *app = screen_.App()) app->SaveSettings();
    screen_.PlayPageChangeSound();
    screen_.Request(PAGE_MAIN);
}

// The column is counted from the first key of the row: index 13 is column 2 of row 1, at keyX_ +
// keyRowDx_ + 2 * keyDx_. Only 1 to 27 are valid; 0 would land one column left of Q.
int PilotPage::KeyX(int index) const {
    const int row = KeyRow(index);
    return keyX_ + row * keyRowDx_ + (index - ROW_FIRST[row]) * keyDx_;
}

int PilotPage::KeyY(int index) const { return keyY_ + KeyRow(index) * keyDy_; }

// Expects an empty edit layer, which EndEditing leaves behind by clearing it.
void PilotPage::OpenEditor() {
    screen_.PlaySound(u"sounds/menus/menucancel.wav");
    if (engine::LayerStack *stack = screen_.Stack()) stack->AddLayer(editLayer_, EDIT_Z);
    editMode_ = MODE_NAME;
    SetBarFrames(2, 7);
    // The pilot layer stays on the stack under the editor, so its bar is moved aside rather than
    // removed. Only x changes; EndEditing sets it back to 0 and the row is kept.
    slotBar_->SetPosition(OUT_OF_SIGHT_X, engine::SPRITE_KEEP, engine::SPRITE_KEEP);
    textCursor_ = editLayer_->AddSpriteFile(u"ui\\cursor.spr", keybX_, keybY_ + editHeight_, EDIT_TEXT_Z, 0, 0, 0);
    textCursor_->PlayAnimation("blink");
    nameLabel_ = AddText(editLayer_, screen_.GetFont(FONT_SP_AGE_BL_12), "Name:", buttX_, keybY_, EDIT_TEXT_Z);
    // Lives on into the difficulty step, where Tick slides it from editY_ to the chosen row.
    editBar_ = editLayer_->AddSpriteFile(u"ui\\selection.spr", 0, editY_, EDIT_BAR_Z, 0, 0, 0);
    panel_ = editLayer_->AddSpriteFile(u"ui\\keyboard.spr", levelBackX_, levelBackY_, 0, 0, 0, 0);
    keyHighlight_ = editLayer_->AddSpriteFile(u"ui\\keyselect.spr", 0, 0, EDIT_ITEM_Z, 0, 0, 0);
    keyIndex_ = 1;
    PlaceKeyHighlight();
    editName_.clear();
    // Must be null before RenderEditName, which removes whatever sprite this still points to.
    editNameSprite_ = nullptr;
    RenderEditName(screen_.GetFont(FONT_SP_AGE_YE_16));
}

// The whole name is rendered anew after each change and the cursor is set right behind it. An
// empty name has no sprite and counts as width 0, which puts the cursor at the start of the field.
void PilotPage::RenderEditName(const engine::Font *font) {
    if (editNameSprite_) editLayer_->Remove(editNameSprite_);
    editNameSprite_ = AddText(editLayer_, font, editName_, keybX_, keybY_, EDIT_TEXT_Z);
    const int w = editNameSprite_ ? editNameSprite_->w : 0;
    if (textCursor_) textCursor_->SetPosition(keybX_ + w, keybY_ + editHeight_, engine::SPRITE_KEEP);
}

void PilotPage::PlaceKeyHighlight() {
    if (keyHighlight_) keyHighlight_->SetPosition(KeyX(keyIndex_), KeyY(keyIndex_), engine::SPRITE_KEEP);
}

// The reverse of KeyX and KeyY: the point becomes a row, then a column, then an index. With keyX_
// 10 and keyDx_ 40, x 95 in the top row gives column 2, index 3, the letter E. Index 0 means no
// key was hit.
void PilotPage::TapKeyboard(int x, int y) {
    int index = 0;
    // The size checks prevent a division by zero. The check on y is needed because integer
    // division rounds towards zero, so a point just above the keyboard would otherwise count as
    // row 0.
    if (y >= keyY_ && keyDy_ > 0 && keyDx_ > 0) {
        const int row = (y - keyY_) / keyDy_;
        if (row >= 0 && row <= 2) {
            const int start = keyX_ + row * keyRowDx_;
            if (x > start) {
                const int column = (x - start) / keyDx_;
                // Without this limit a tap right of a short row would run on into the next one:
                // column 9 of the second row would give 20, the Z of the third.
                if (column <= ROW_LAST[row] - ROW_FIRST[row]) index = ROW_FIRST[row] + column;
            }
        }
    }
    if (index == 0) return;
    // Deleting from an empty name and typing into a full one change nothing, yet the highlight
    // still moves to the key.
    if (index == KEY_DELETE) {
        if (!editName_.empty()) editName_.pop_back();
    } else if (static_cast<int>(editName_.size()) < EDIT_NAME_MAX) {
        editName_ += KEYS[index];
    }
    RenderEditName(screen_.GetFont(FONT_SP_AGE_YE_16));
    keyIndex_ = index;
    PlaceKeyHighlight();
}

// Left and right wrap within the row; up and down wrap between the top and bottom rows. The rows
// hold 10, 9 and 8 keys, so several keys share a target: up from 8, 9 and 10 all lead to delete.
// Up and down are therefore not exact opposites: down from 10 gives 19, but up from 19 gives 9. An
// index outside 1 to 27 restarts at 1.
int PilotPage::MoveKey(int index, int keyId) {
    if (index < 1 || index > KEY_DELETE) return 1;
    const int row = KeyRow(index);
    switch (keyId) {
        case engine::KEY_ID_LEFT: return index == ROW_FIRST[row] ? ROW_LAST[row] : index - 1;
        case engine::KEY_ID_RIGHT: return index == ROW_LAST[row] ? ROW_FIRST[row] : index + 1;
        case engine::KEY_ID_UP:
            if (index <= 8) return index + 19;
            if (index <= 10) return KEY_DELETE;
            if (index <= 19) return index - 10;
            return index - 9;
        case engine::KEY_ID_DOWN:
            if (index <= 9) return index + 10;
            if (index == 10) return 19;
            if (index <= 18) return index + 9;
            if (index == 19) return KEY_DELETE;
            return index - 19;
        default: return index;
    }
}

void PilotPage::EditorKey(int keyId) {
    switch (keyId) {
        case engine::KEY_ID_LEFT:
        case engine::KEY_ID_RIGHT:
        case engine::KEY_ID_UP:
        case engine::KEY_ID_DOWN:
            keyIndex_ = MoveKey(keyIndex_, keyId);
            PlaceKeyHighlight();
            break;
        // Enter presses the highlighted key by tapping inside it, so typing, the length limit and
        // delete share one path. The 3 pixels are needed because TapKeyboard does not count a key
        // row's left edge itself as a hit.
        case engine::KEY_ID_ACTION: TapKeyboard(KeyX(keyIndex_) + 3, KeyY(keyIndex_) + 3); break;
        default: break;
    }
}

// Clearing the layer takes its sprites away, so each pointer to them is nulled; Tick,
// RenderEditName and PlaceKeyHighlight test theirs before use. The edited name itself stays until
// OpenEditor empties it.
void PilotPage::EndEditing() {
    editMode_ = MODE_SLOTS;
    SetBarFrames(1, 6);
    editLayer_->Clear();
    textCursor_ = keyHighlight_ = panel_ = nameLabel_ = difficultyLabel_ = editNameSprite_ = editBar_ = nullptr;
    difficultyTexts_ = {};
    slotBar_->SetPosition(0, engine::SPRITE_KEEP, engine::SPRITE_KEEP);
    if (engine::LayerStack *stack = screen_.Stack()) stack->RemoveLayer(editLayer_);
}

void PilotPage::CloseEditor(bool accept) {
    if (!accept) {
        screen_.PlaySound(u"sounds/menus/menucancel2.wav");
        EndEditing();
        return;
    }
    screen_.PlaySound(u"sounds/menus/menucancel.wav");
    if (editName_.empty()) {
        // For target slot 2 this gives "PLAYER3". With one digit the name has exactly
        // EDIT_NAME_MAX characters.
        editName_ = "PLAYER" + std::to_string(TargetSlot() + 1);
        RenderEditName(screen_.GetFont(FONT_SP_AGE_YE_16));
    }
    OpenDifficulty();
}

// Only the keyboard, its highlight and the text cursor go; the name, its label and the edit bar
// stay visible above the choices.
void PilotPage::OpenDifficulty() {
    editMode_ = MODE_DIFFICULTY;
    for (engine::SpriteAnimation **s : {&panel_, &keyHighlight_, &textCursor_})
        if (*s) {
            editLayer_->Remove(*s);
            *s = nullptr;
        }
    panel_ = editLayer_->AddSpriteFile(u"ui\\levelback.spr", levelBackX_, levelBackY_, 0, 0, 0, 0);
    difficultyLabel_ =
        AddText(editLayer_, screen_.GetFont(FONT_SP_AGE_BL_12), "Difficulty:", buttX_, levelDiffY_, EDIT_ITEM_Z);
    for (int k = 0; k < 3; ++k)
        difficultyTexts_[static_cast<size_t>(k)] = AddText(editLayer_, screen_.GetFont(FONT_SP_AGE_YE_16), CHOICES[k],
                                                           editX_, levelY_ + k * levelDy_, EDIT_ITEM_Z);
    // The choice starts at Easy. Only the target is set, so the bar slides there from the name
    // field over the following ticks.
    difficultyCursor_ = 0;
    difficultyTargetY_ = levelY_ - ROW_OFFSET;
}

// Cancelling drops the whole edit, name included, and returns to the slots rather than to the
// keyboard.
void PilotPage::CloseDifficulty(bool accept) {
    if (accept) {
        screen_.PlaySound(u"sounds/menus/menucancel.wav");
        CreatePilot(screen_.GetFont(FONT_SP_AGE_BL_16));
    } else {
        screen_.PlaySound(u"sounds/menus/menucancel2.wav");
    }
    EndEditing();
}

// An existing record is overwritten in place, so its progress and statistics are lost while its
// position in the list stays the same. The record is filled in completely before SelectPilot reads
// the difficulty from it and BuildSlot draws it.
void PilotPage::CreatePilot(const engine::Font *) {
    GameApp *app = screen_.App();
    if (!app) return;
    PilotRecord *pilot = SlotRecord(selectedSlot_);
    if (!pilot) {
        // A slot without a record: the new pilot takes the first free slot.
        pilot = new PilotRecord();
        // With two records and the cursor on slot 3, the new pilot gets index 2 and the cursor
        // moves up to it. A slot without a record means the list is shorter than four, so the new
        // index still has a visible row.
        selectedSlot_ = app->Pilots.Push(pilot);
        slotTargetY_ = SlotY(selectedSlot_) - ROW_OFFSET;
        slotBar_->SetPosition(engine::SPRITE_KEEP, slotTargetY_, engine::SPRITE_KEEP);
    }
    *pilot = PilotRecord(editName_.c_str());
    if (editName_ == STARTS_LATE_NAME) pilot->Mission = STARTS_LATE_MISSION;
    pilot->Difficulty = difficultyCursor_;
    // The new pilot is the active one, so its statistics and the next save go to it.
    SelectPilot();
    BuildSlot(selectedSlot_);
}

// Returns 1 when the tap was used and 0 when it was not. The name step uses up each stylus-down,
// even one that hits no key.
int PilotPage::OnStylus(int action, int x, int y) {
    if (action != engine::STYLUS_DOWN) return 0;
    MenuBottomBar *bar = screen_.Bar();
    const bool exit = bar && bar->HitExit(x, y), next = bar && bar->HitNext(x, y);
    switch (editMode_) {
        case MODE_SLOTS:
            if (exit) {
                LeaveToMainMenu();
                return 1;
            }
            if (next) {
                OpenEditor();
                return 1;
            }
            for (int k = 0; k < SLOT_COUNT; ++k) {
                if (!MenuScreen::HitSpriteRow(names_[static_cast<size_t>(k)].Sprite(), x, y)) continue;
                if (k == selectedSlot_) {
                    LeaveToMainMenu();  // a second tap confirms
                } else {
                    selectedSlot_ = k;
                    slotTargetY_ = SlotY(k) - ROW_OFFSET;
                    // A tap moves the bar at once, while the arrow keys leave the sliding to Tick.
                    slotBar_->SetPosition(engine::SPRITE_KEEP, slotTargetY_, engine::SPRITE_KEEP);
                    SelectPilot();
                }
                return 1;
            }
            return 0;
        case MODE_NAME:
            if (exit)
                CloseEditor(false);
            else if (next)
                CloseEditor(true);
            else
                TapKeyboard(x, y);
            return 1;
        case MODE_DIFFICULTY:
            if (exit) {
                CloseDifficulty(false);
                return 1;
            }
            if (next) {
                CloseDifficulty(true);
                return 1;
            }
            // A tap on a choice only moves the cursor; the pilot is made when Next is pressed.
            for (int k = 0; k < 3; ++k)
                if (MenuScreen::HitSpriteRow(difficultyTexts_[static_cast<size_t>(k)], x, y)) {
                    difficultyCursor_ = k;
                    difficultyTargetY_ = levelY_ + k * levelDy_ - ROW_OFFSET;
                    return 1;
                }
            return 0;
        default: return 0;
    }
}

void PilotPage::SlotModeKey(int keyId) {
    if (keyId == engine::KEY_ID_LEFT || keyId == engine::KEY_ID_APP1 || keyId == engine::KEY_ID_ACTION) {
        LeaveToMainMenu();
    } else if (keyId == engine::KEY_ID_APP4) {
        OpenEditor();
    } else if (keyId == engine::KEY_ID_DOWN) {
        // On wrapping, the bar jumps to the far row at once; otherwise Tick would slide it back
        // across all the slots.
        if (++selectedSlot_ >= SLOT_COUNT) {
            selectedSlot_ = 0;
            slotBar_->SetPosition(engine::SPRITE_KEEP, SlotY(0) - ROW_OFFSET, engine::SPRITE_KEEP);
        }
        screen_.PlaySound(u"sounds/menus/menuselect.wav");
    } else if (keyId == engine::KEY_ID_UP) {
        if (--selectedSlot_ < 0) {
            selectedSlot_ = SLOT_COUNT - 1;
            slotBar_->SetPosition(engine::SPRITE_KEEP, SlotY(selectedSlot_) - ROW_OFFSET, engine::SPRITE_KEEP);
        }
        screen_.PlaySound(u"sounds/menus/menuselect.wav");
    }
    // Reached for each key, also for those that leave the page, open the editor or do nothing
    // here, so the current slot is then simply selected again.
    slotTargetY_ = SlotY(selectedSlot_) - ROW_OFFSET;
    SelectPilot();
}

// Each key-down counts as handled, even one without a meaning in the current mode.
int PilotPage::OnKey(int action, int keyId, int) {
    if (action != engine::KEY_DOWN) return 0;
    switch (editMode_) {
        case MODE_SLOTS: SlotModeKey(keyId); break;
        case MODE_NAME:
            if (keyId == engine::KEY_ID_APP4) {
                CloseEditor(true);
            } else if (keyId == engine::KEY_ID_APP1) {
                CloseEditor(false);
            } else {
                screen_.PlaySound(u"sounds/menus/menuselect.wav");
                EditorKey(keyId);
            }
            break;
        case MODE_DIFFICULTY:
            if (keyId == engine::KEY_ID_DOWN) {
                // Wraps from Hard back to Easy, and the up key does the reverse, so the cursor
                // stays within 0 to 2 as CHOICES and the stored difficulty need.
                difficultyCursor_ = difficultyCursor_ == 2 ? 0 : difficultyCursor_ + 1;
                screen_.PlaySound(u"sounds/menus/menuselect.wav");
            } else if (keyId == engine::KEY_ID_UP) {
                difficultyCursor_ = difficultyCursor_ == 0 ? 2 : difficultyCursor_ - 1;
                screen_.PlaySound(u"sounds/menus/menuselect.wav");
            } else if (keyId == engine::KEY_ID_APP4) {
                CloseDifficulty(true);
                // Returns at once, since closing has ended the difficulty step and its target row
                // no longer matters.
                return 1;
            } else if (keyId == engine::KEY_ID_APP1) {
                CloseDifficulty(false);
                return 1;
            }
            // With levelY_ 100 and levelDy_ 20, Hard (2) gives 100 + 40 - 3 = 137.
            difficultyTargetY_ = levelY_ + difficultyCursor_ * levelDy_ - ROW_OFFSET;
            break;
        default: break;
    }
    return 1;
}

// The typing texts advance in all modes, so names and labels finish even while the editor is open.
// Beyond that, only the current mode's moving part is updated, and the slot bar rests during
// editing.
void PilotPage::Tick() {
    for (TypewriterText &name : names_) name.Step();
    for (TypewriterText &label : labels_) label.Step();
    if (editMode_ == MODE_SLOTS) {
        slotBar_->SetPosition(engine::SPRITE_KEEP, SlideTowards(slotBar_->y, slotTargetY_, selStep_),
                              engine::SPRITE_KEEP);
    } else if (editMode_ == MODE_NAME) {
        if (textCursor_) textCursor_->Animate();
    } else if (editBar_) {
        editBar_->SetPosition(engine::SPRITE_KEEP, SlideTowards(editBar_->y, difficultyTargetY_, levelSelDy_),
                              engine::SPRITE_KEEP);
    }
}

}  // namespace frontend
