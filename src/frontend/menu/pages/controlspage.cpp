/*
 * Binds ship controls to keys and switches two options, keeping the labels, picture and bar in
 * step with the shared control tables. Init builds the layer once and must come first, since the
 * other methods use the layer and its sprites without a null test. OnKey and OnStylus change the
 * selected row, the waiting row and targetY_; Tick then slides the bar to that target and runs the
 * blink and the fade. A wait needs two steps: SetWaitingRow names the row and the caller sets its
 * waitingFlag_, which the first bindable key press uses up in OnKey.
 */
#include "frontend/menu/pages/controlspage.h"

#include <memory>
#include <string>

#include "engine/blit/blitflags.h"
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

namespace frontend {

namespace {

// The index is the row number that ControlKeyId, ControlKeyVk and DEFAULT_CONTROLS also use, so a
// reordered name would stand beside another control's key.
constexpr const char *ROW_NAMES[CONTROL_ROW_COUNT] = {"Up",    "Down",       "Left", "Right",         "Acceleration",
                                                      "Brake", "Lock Target", "Fire", "Change Weapon", "Hyperjump"};
constexpr const char *BOX_NAMES[2] = {"Inverse Controls", "Auto Aiming"};

// The keys the picture shows, each where the layout puts it.
struct PictureKey {
    int keyId;
    const char16_t *sprite;
    // Names of layout entries, not coordinates; Init looks them up while the CONTROLS section is
    // selected.
    const char *xKey, *yKey;
};
// Each keyId must be below BATTLE_KEY_COUNT, because Init uses it unchecked as an index into
// keySprites_. An entry added here also makes its key bindable.
constexpr PictureKey PICTURE_KEYS[] = {
    {engine::KEY_ID_LEFT, u"controls\\left_arr.spr", "controls_left_x", "controls_left_y"},
    {engine::KEY_ID_RIGHT, u"controls\\right_arr.spr", "controls_right_x", "controls_right_y"},
    {engine::KEY_ID_UP, u"controls\\up_arr.spr", "controls_up_x", "controls_up_y"},
    {engine::KEY_ID_DOWN, u"controls\\down_arr.spr", "controls_down_x", "controls_down_y"},
    {engine::KEY_ID_ACTION, u"controls\\enter.spr", "controls_lock_x", "controls_lock_y"},
    {engine::KEY_ID_APP5, u"controls\\butt_0.spr", "controls_hyper_x", "controls_hyper_y"},
    {engine::KEY_ID_APP1, u"controls\\butt_1.spr", "controls_fire_x", "controls_fire_y"},
    {engine::KEY_ID_APP2, u"controls\\butt_2.spr", "controls_change_x", "controls_change_y"},
    {engine::KEY_ID_APP3, u"controls\\butt_3.spr", "controls_acc_x", "controls_acc_y"},
    {engine::KEY_ID_APP4, u"controls\\butt_4.spr", "controls_brake_x", "controls_brake_y"},
};

constexpr uint32_t DEVICE_Z = 0, KEY_Z = 8, ROW_Z = 20, FLASH_Z = 90, BAR_Z = 100;
// The bar starts this far above a label's y: a label at 60 has its bar at 56.
constexpr int BAR_ABOVE_ROW = 4;
// Tick takes one level off per call, so a flash started at 32 is gone after 32 ticks.
constexpr int FULL_LEVEL = 32;
constexpr const char16_t *SELECT_SOUND = u"sounds/menus/menuselect.wav";

// Only the keys of the picture can be bound; space, escape, backspace and letters cannot.
bool Bindable(int keyId) {
    for (const PictureKey &k : PICTURE_KEYS)
        if (k.keyId == keyId) return true;
    return false;
}

// False for NO_ROW (-1) and for the option rows 10 and 11, which have no entry in the control
// tables; it guards the indexing of those tables.
bool IsControlRow(int row) { return row >= 0 && row < CONTROL_ROW_COUNT; }

// Turns each char into one char16_t, which is right for ASCII text such as the key line but
// decodes no multi-byte text.
std::u16string Widen(const std::string &s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

void RebindControlRow(int row, int keyId, int vk) {
    if (!IsControlRow(row) || keyId < 0 || keyId >= BATTLE_KEY_COUNT) return;
    // The row's bit is looked up through its default key, not its present one, so it is found even
    // when the row has no key at all.
    const int bit = DefaultBattleKeyTable[DEFAULT_CONTROLS[row].keyId];
    const int oldKey = ControlKeyId[row];
    // The old key may be CONTROL_NO_KEY, hence the range test before indexing. Only this row's bit
    // goes: an entry of 0x30 with bit 0x10 becomes 0x20.
    if (oldKey >= 0 && oldKey < BATTLE_KEY_COUNT && oldKey != keyId) g_BattleKeyTable[oldKey] &= ~bit;
    // A key serves one row at a time. If Fire holds the key now given to Brake, Fire ends with
    // CONTROL_NO_KEY and code 0, and its row shows "Key: none".
    for (int other = 0; other < CONTROL_ROW_COUNT; ++other) {
        if (other == row || ControlKeyId[other] != keyId) continue;
        ControlKeyId[other] = CONTROL_NO_KEY;
        ControlKeyVk[other] = 0;
    }
    // The key drives this row's control and nothing else from now on.
    BindControl(row, keyId, vk);
}

ControlsPage::~ControlsPage() {
    // The page deletes the layer itself only when there is no stack or DeleteLayer reports false,
    // so the layer is freed once whether or not it is on the stack.
    if (layer_ && !(screen_.Stack() && screen_.Stack()->DeleteLayer(layer_))) delete layer_;
}

engine::SpriteAnimation *ControlsPage::KeySprite(int keyId) const {
    // The range test lets ShowRowKey pass the negative id of a row without a key; keys missing
    // from the picture give null because the array starts out null.
    return keyId >= 0 && keyId < BATTLE_KEY_COUNT ? keySprites_[static_cast<size_t>(keyId)] : nullptr;
}

int ControlsPage::RowBarY(int row) const {
    // With buttY_ 60 and buttDy_ 16, row 3 gives 60 + 48 - 4 = 104.
    if (IsControlRow(row)) return buttY_ + row * buttDy_ - BAR_ABOVE_ROW;
    if (row == ROW_INVERSE || row == ROW_AUTO_AIM) return checkY_ + (row - ROW_INVERSE) * checkDy_;
    // For any other row the present target is returned, so the bar stays where it is heading.
    return targetY_;
}

void ControlsPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    // The reads below, including the key positions in the loop over PICTURE_KEYS, depend on this
    // section staying selected.
    layout.SelectSection("CONTROLS");
    selStep_ = layout.GetInt(0, "controls_sel_dy", 0);
    buttX_ = layout.GetInt(0, "controls_butt_x", 0);
    buttY_ = layout.GetInt(0, "controls_butt_y", 0);
    buttDy_ = layout.GetInt(0, "controls_butt_dy", 0);
    checkTextX_ = layout.GetInt(0, "controls_check_text_x", 0);
    checkTextY_ = layout.GetInt(0, "controls_check_text_y", 0);
    checkX_ = layout.GetInt(0, "controls_check_x", 0);
    checkY_ = layout.GetInt(0, "controls_check_y", 0);
    checkDy_ = layout.GetInt(0, "controls_check_dy", 0);
    keycodeX_ = layout.GetInt(0, "controls_keycode_x", 0);
    keycodeY_ = layout.GetInt(0, "controls_keycode_y", 0);
    const int deviceX = layout.GetInt(0, "controls_device_x", 0), deviceY = layout.GetInt(0, "controls_device_y", 0);
    const int flashX = layout.GetInt(0, "controls_flash_x", 0), flashY = layout.GetInt(0, "controls_flash_y", 0);

    layer_ = new engine::SpriteLayer();
    layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    layer_->AddBitmap(u"ui\\tit_controls.bmp", 0, 0, 1);
    layer_->AddSpriteFile(u"controls\\controls_table.spr", deviceX, deviceY, DEVICE_Z, 0, 0, 0);
    for (const PictureKey &k : PICTURE_KEYS)
        keySprites_[static_cast<size_t>(k.keyId)] =
            layer_->AddSpriteFile(k.sprite, layout.GetInt(0, k.xKey, 0), layout.GetInt(0, k.yKey, 0), KEY_Z, 0, 0, 0);
    const engine::Font *blue = screen_.GetFont(FONT_SP_AGE_BL_12);
    for (int row = 0; row < CONTROL_ROW_COUNT; ++row) BuildRowLabel(row, blue);
    for (int box = 0; box < 2; ++box) {
        boxes_[static_cast<size_t>(box)] =
            layer_->AddSpriteFile(u"ui\\ui_check.spr", checkX_, checkY_ + box * checkDy_, ROW_Z, 0, 0, 0);
        // The second label starts its count at -5, so it types a little behind the first.
        boxLabels_[static_cast<size_t>(box)].Init(checkTextX_, checkTextY_ + box * checkDy_, ROW_Z, BOX_NAMES[box],
                                                  -5 * box, layer_, blue, 1000);
    }
    flash_ = layer_->AddSpriteFile(u"controls\\flash.spr", flashX, flashY, FLASH_Z, 0, engine::ALPHA_LAYER, 0);
    flash_->SetLevel(0);
    // The bar is created at its own target, so the first Tick has nothing to slide.
    targetY_ = RowBarY(0);
    selectionBar_ = layer_->AddSpriteFile(u"ui\\selection.spr", 0, targetY_, BAR_Z, 0, 0, 0);
    row_ = 0;
    blinkCount_ = 0;
}

void ControlsPage::BuildRowLabel(int row, const engine::Font *font) {
    if (!IsControlRow(row)) return;
    TypewriterText &label = labels_[static_cast<size_t>(row)];
    const int x = buttX_, y = buttY_ + row * buttDy_;
    if (!label.Sprite()) {
        // Each row starts 5 counts behind the one above (row 3 at -15), so the labels type one
        // after another.
        label.Init(x, y, ROW_Z, ROW_NAMES[row], -5 * row, layer_, font, 1000);
        labelFonts_[static_cast<size_t>(row)] = font;
        return;
    }
    // SetWaitingRow calls this for every row; without this test each call would rebuild labels
    // whose colour has not changed.
    if (labelFonts_[static_cast<size_t>(row)] == font) return;
    // The label in its new colour, as far typed as it was.
    const int count = label.Count();
    label.Remove();
    // The label's own start value is passed on so that a change of colour does not lose the row's
    // delay.
    label.Init(x, y, ROW_Z, ROW_NAMES[row], label.Start(), layer_, font, 1000);
    while (label.Count() < count) label.Step();
    labelFonts_[static_cast<size_t>(row)] = font;
}

void ControlsPage::SetWaitingRow(int row) {
    const engine::Font *blue = screen_.GetFont(FONT_SP_AGE_BL_12);
    // Turning every label blue first means that at most one row is yellow, also when the wait
    // moves straight from one row to another.
    for (int r = 0; r < CONTROL_ROW_COUNT; ++r) BuildRowLabel(r, blue);
    blinkCount_ = 0;
    waitingRow_ = row;
    // Without a control row only the wait ends: row_, targetY_ and the key text stay as they were,
    // so callers that need them changed do it themselves.
    if (!IsControlRow(row)) return;
    targetY_ = RowBarY(row);
    BuildRowLabel(row, screen_.GetFont(FONT_SP_AGE_YE_12));
    row_ = row;
    ShowRowKey(row);
}

void ControlsPage::ShowRowKey(int row) {
    // Frame 0 is the unlit key and frame 1 the lit one. All are unlit first, as the key lit before
    // may belong to another row or to an old binding.
    for (engine::SpriteAnimation *key : keySprites_)
        if (key) layer_->SetSpriteFrame(key, 0);
    if (keyText_) {
        layer_->Remove(keyText_);
        keyText_ = nullptr;
    }
    if (!IsControlRow(row)) return;
    const int keyId = ControlKeyId[row];
    // The number is the virtual-key code, not the engine key id that picks the sprite: a code of
    // 38 prints "Key: 38".
    const std::string text = keyId < 0 ? std::string("Key: none") : "Key: " + std::to_string(ControlKeyVk[row]);
    if (const engine::Font *font = screen_.GetFont(FONT_SP_AGE_YE_12)) {
        if (std::unique_ptr<engine::SpriteAnimation> sprite = font->RenderText(Widen(text), 1000)) {
            // The layer takes the sprite over. Without release the unique_ptr would delete it at
            // the end of this block while the layer and keyText_ still point to it.
            keyText_ = sprite.release();
            layer_->AddSprite(keyText_, keycodeX_, keycodeY_, ROW_Z, 0, 0, 0);
        }
    }
    if (engine::SpriteAnimation *key = KeySprite(keyId)) layer_->SetSpriteFrame(key, 1);
}

void ControlsPage::Enter(int) {
    for (TypewriterText &label : labels_) label.Restart();
    for (TypewriterText &label : boxLabels_) label.Restart();
    if (engine::LayerStack *stack = screen_.Stack()) stack->AddLayer(layer_, LAYER_Z);
    // A wait may still be open from the last visit; it is dropped here, while row_ keeps the
    // earlier selection.
    SetWaitingRow(NO_ROW);
    HideBarBlink();
    ShowRowKey(IsControlRow(row_) ? row_ : NO_ROW);
    blinkCount_ = 0;
    for (int box = 0; box < 2; ++box)
        layer_->SetSpriteFrame(boxes_[static_cast<size_t>(box)], (box == 0 ? ReverseControl : AutoTarget) != 0 ? 1 : 0);
    // Cancelling a wait with a second tap leaves its flag at 1, so the flags are cleared for the
    // new visit.
    waitingFlag_.fill(0);
}

void ControlsPage::Leave() {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    stack->RemoveLayer(layer_);
}

// Puts the bar back at x 0. A wait can end during the hidden half of the blink, and the bar would
// otherwise stay out at HIDDEN_BAR_X.
void ControlsPage::HideBarBlink() { selectionBar_->SetPosition(0, engine::SPRITE_KEEP, engine::SPRITE_KEEP); }

void ControlsPage::Tick() {
    for (TypewriterText &label : labels_) label.Step();
    for (TypewriterText &label : boxLabels_) label.Step();
    const int y = SlideTowards(selectionBar_->y, targetY_, selStep_);
    if (y != selectionBar_->y) {
        selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    } else if (waitingRow_ >= 0) {
        // The count advances only while the bar is at rest, so a sliding bar does not blink.
        ++blinkCount_;
        // With a period of 40, counts 1 to 19 show the bar at x 0, 20 to 39 put it at 480, and 40
        // shows it again.
        selectionBar_->SetPosition(blinkCount_ % BLINK_PERIOD < BLINK_PERIOD / 2 ? 0 : HIDDEN_BAR_X, engine::SPRITE_KEEP,
                                   engine::SPRITE_KEEP);
    }
    flash_->AddLevel(-1);
}

void ControlsPage::ResetDefaults() {
    flash_->SetLevel(FULL_LEVEL);
    // The tables must be reset before ShowRowKey reads them below, or the old key would still be
    // shown.
    GameApp::SetDefaultControls();
    SetWaitingRow(NO_ROW);
    HideBarBlink();
    ShowRowKey(IsControlRow(row_) ? row_ : NO_ROW);
}

void ControlsPage::SetOption(int box, int frame) {
    // The box's frame, 0 or 1, is stored directly as the option's value.
    if (box == 0)
        ReverseControl = frame;
    else
        AutoTarget = frame;
}

int ControlsPage::TapCheckBox(int box, int x, int y) {
    // A miss is -2 because 0 and 1 are both valid results, the new frame of the box.
    if (box < 0 || box > 1) return -2;
    engine::SpriteAnimation *sprite = boxes_[static_cast<size_t>(box)];
    if (!MenuScreen::HitSpriteRow(sprite, x, y)) return -2;
    // Swaps 0 and 1. Only the picture changes here; the caller has to store the result with
    // SetOption.
    const int frame = 1 - sprite->frame;
    layer_->SetSpriteFrame(sprite, frame);
    targetY_ = sprite->y - BAR_ABOVE_ROW;
    return frame;
}

int ControlsPage::OnKey(int action, int keyId, int vk) {
    const bool down = action == engine::KEY_DOWN;
    if (waitingRow_ >= 0) {
        if (down) {
            screen_.PlaySound(SELECT_SOUND);
            const auto row = static_cast<size_t>(waitingRow_);
            // The flag lets one press bind per wait: further presses before the release only play
            // the sound. A key that cannot be bound leaves the flag set, but its release still
            // ends the wait.
            if (Bindable(keyId) && waitingFlag_[row]) {
                waitingFlag_[row] = 0;
                RebindControlRow(waitingRow_, keyId, vk);
                ShowRowKey(waitingRow_);
            }
        } else {
            SetWaitingRow(NO_ROW);
            HideBarBlink();
        }
        return 0;
    }
    if (down && keyId == engine::KEY_ID_DOWN) {
        if (++row_ >= ROW_COUNT) {
            row_ = 0;
            // On the wrap from row 11 to row 0 the bar is placed at once instead of sliding back
            // over the whole list.
            selectionBar_->SetPosition(engine::SPRITE_KEEP, RowBarY(row_), engine::SPRITE_KEEP);
        }
        screen_.PlaySound(SELECT_SOUND);
    } else if (down && keyId == engine::KEY_ID_UP) {
        if (--row_ < 0) {
            row_ = ROW_COUNT - 1;
            // The same jump in the other direction, from row 0 to row 11.
            selectionBar_->SetPosition(engine::SPRITE_KEEP, RowBarY(row_), engine::SPRITE_KEEP);
        }
        screen_.PlaySound(SELECT_SOUND);
    } else if (keyId == engine::KEY_ID_ACTION) {
        if (!down && IsControlRow(row_)) {
            // The wait starts on the release, so enter itself is not taken for the new key.
            SetWaitingRow(row_);
            // SetWaitingRow does not set the flag; without this line the next key press would be
            // ignored.
            waitingFlag_[static_cast<size_t>(row_)] = 1;
        } else if (down) {
            screen_.PlaySound(SELECT_SOUND);
            // The options toggle on the press, unlike the control rows, for which the press only
            // plays the sound.
            if (row_ == ROW_INVERSE || row_ == ROW_AUTO_AIM) {
                const int box = row_ - ROW_INVERSE;
                engine::SpriteAnimation *sprite = boxes_[static_cast<size_t>(box)];
                const int frame = 1 - sprite->frame;
                layer_->SetSpriteFrame(sprite, frame);
                SetOption(box, frame);
            }
        }
    }
    // Reached by every key event outside a wait, releases included; repeating it with an unchanged
    // row_ gives the same target and key text.
    targetY_ = RowBarY(row_);
    ShowRowKey(IsControlRow(row_) ? row_ : NO_ROW);
    return 1;
}

int ControlsPage::OnStylus(int action, int x, int y) {
    if (action != engine::STYLUS_DOWN) return 0;
    int handled = 0;
    for (int row = 0; row < CONTROL_ROW_COUNT; ++row) {
        if (!MenuScreen::HitSpriteRow(labels_[static_cast<size_t>(row)].Sprite(), x, y)) continue;
        if (row == waitingRow_) {
            // A second tap on the waiting row cancels the wait.
            SetWaitingRow(NO_ROW);
            HideBarBlink();
            return 1;
        }
        // A tap on a different row moves the wait there directly, with no need to cancel the old
        // one.
        SetWaitingRow(row);
        waitingFlag_[static_cast<size_t>(row)] = 1;
        screen_.PlaySound(SELECT_SOUND);
        handled = 1;
    }
    for (int box = 0; box < 2; ++box) {
        const int frame = TapCheckBox(box, x, y);
        if (frame == -2) continue;
        // SetWaitingRow(NO_ROW) leaves the key text and the lit key alone, so they are cleared
        // here: an option row has no key.
        ShowRowKey(NO_ROW);
        SetWaitingRow(NO_ROW);
        HideBarBlink();
        row_ = ROW_INVERSE + box;
        // Replaces the target TapCheckBox set, so the bar rests at the same y as when the row is
        // reached by keys.
        targetY_ = RowBarY(row_);
        SetOption(box, frame);
        screen_.PlaySound(SELECT_SOUND);
        handled = 1;
    }
    return handled;
}

}  // namespace frontend
