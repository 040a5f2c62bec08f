/*
 * Shows application settings as rows of sprites in which the sprite's frame is the displayed
 * value. Enter loads the frames from the application; a key or tap then computes a new frame,
 * shows it and hands it to Apply, which writes it back. Input also sets row_ and targetY_, and
 * Tick slides the selection bar and its arrow to that height. Init must run before the other page
 * calls, as they use the layer and sprites it makes.
 */
#include "frontend/menu/pages/settingspage.h"

#include <algorithm>

#include "engine/files/inireader.h"
#include "engine/input/keyid.h"
#include "engine/layers/layerstack.h"
#include "engine/shell/screen.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "frontend/app/gameapp.h"
#include "frontend/menu/menubottombar.h"
#include "frontend/menu/menuscreen.h"

namespace frontend {

namespace {

// Indexed by row, so the order must match the Row values; the same holds for the slider sprites
// below.
constexpr const char *LABELS[SettingsPage::ROW_COUNT] = {
    "Music Volume",  "Sound Volume",  "Audio Quality",      "Dynamic Lights", "Hipoly Models",
    "Draw Nebulas",  "Draw Gradient", "Draw Engine Trails", "Dither Textures"};
constexpr const char16_t *SLIDER_SPRITES[SettingsPage::SLIDER_COUNT] = {
    u"ui\\ui_slider_m.spr", u"ui\\ui_slider_s.spr", u"ui\\ui_slider_q.spr"};
constexpr uint32_t ROW_Z = 20, BAR_Z = 100, ARROW_Z = 101;
constexpr int CHECK_SPRITE_RISE = 3;  // a box sits this much above its label's row
constexpr const char16_t *SELECT_SOUND = u"sounds/menus/menuselect.wav";

// Works because the sliders take the lowest row numbers; a slider added after the boxes would be
// treated as a box.
bool IsSlider(int row) { return row < SettingsPage::SLIDER_COUNT; }

}  // namespace

// The layer is deleted directly if there is no stack or the stack's DeleteLayer returns false.
SettingsPage::~SettingsPage() {
    if (layer_ && !(screen_.Stack() && screen_.Stack()->DeleteLayer(layer_))) delete layer_;
}

void SettingsPage::Init() {
    engine::IniReader &layout = screen_.Layout();
    layout.SelectSection("SETTINGS");
    arrowX_ = layout.GetInt(0, "settings_arrow_x", 0);
    selStep_ = layout.GetInt(0, "settings_sel_dy", 0);
    buttDy_ = layout.GetInt(0, "settings_butt_dy", 0);
    sliderTextX_ = layout.GetInt(0, "settings_slider_text_x", 0);
    sliderTextY_ = layout.GetInt(0, "settings_slider_text_y", 0);
    sliderX_ = layout.GetInt(0, "settings_slider_x", 0);
    sliderY_ = {layout.GetInt(0, "settings_music_y", 0), layout.GetInt(0, "settings_sounds_y", 0),
                layout.GetInt(0, "settings_qual_y", 0)};
    checkTextX_ = layout.GetInt(0, "settings_check_text_x", 0);
    checkX_ = layout.GetInt(0, "settings_check_x", 0);
    checkY_ = layout.GetInt(0, "settings_check_y", 0);

    layer_ = new engine::SpriteLayer();
    layer_->AddBitmap(u"ui\\fade.bmp", 0, 0, 0);
    layer_->AddBitmap(u"ui\\tit_settings.bmp", 0, 0, 1);
    const engine::Font *font = screen_.GetFont(FONT_SP_AGE_BL_12);
    for (int row = 0; row < ROW_COUNT; ++row) {
        const auto i = static_cast<size_t>(row);
        if (IsSlider(row)) {
            rows_[i] = layer_->AddSpriteFile(SLIDER_SPRITES[row], sliderX_, sliderY_[i], ROW_Z, 0, 0, 0);
            // The value passed with the label drops by 5 per slider (0, -5, -10); the boxes below
            // start again from 0.
            labels_[i].Init(sliderTextX_, sliderTextY_ + row * buttDy_, ROW_Z, LABELS[row], -5 * row, layer_, font,
                            1000);
        } else {
            const int box = row - SLIDER_COUNT;
            // Boxes count from 0 after the sliders: row 5 is box 2, so with checkY_ 120 and
            // buttDy_ 18 the label is at 156 and the sprite at 153.
            const int y = checkY_ + box * buttDy_;
            rows_[i] = layer_->AddSpriteFile(u"ui\\ui_check.spr", checkX_, y - CHECK_SPRITE_RISE, ROW_Z, 0, 0, 0);
            labels_[i].Init(checkTextX_, y, ROW_Z, LABELS[row], -5 * box, layer_, font, 1000);
        }
    }
    row_ = 0;
    const int y = sliderY_[0];
    selectionBar_ = layer_->AddSpriteFile(u"ui\\selection.spr", 0, y, BAR_Z, 0, 0, 0);
    // Equal to the bar's own y, so the bar rests until a row is selected.
    targetY_ = y;
    arrow_ = layer_->AddSpriteFile(u"ui\\menu_arrow.spr", arrowX_, y, ARROW_Z, 0, 0, 0);
    arrow_->PlayAnimation("Move");
}

void SettingsPage::Enter(int) {
    for (TypewriterText &label : labels_) label.Restart();
    if (engine::LayerStack *stack = screen_.Stack()) stack->AddLayer(layer_, LAYER_Z);
    // Read again on each visit, so values changed elsewhere since the last one are shown. The
    // selected row is not reset.
    for (int row = 0; row < ROW_COUNT; ++row) ShowFrame(row, FrameFromSettings(row));
}

void SettingsPage::Leave() {
    engine::LayerStack *stack = screen_.Stack();
    if (!stack) return;
    if (MenuBottomBar *bar = screen_.Bar(); bar && bar->MiniTextLayer()) stack->RemoveLayer(bar->MiniTextLayer());
    stack->RemoveLayer(layer_);
}

void SettingsPage::Tick() {
    arrow_->Animate();
    for (TypewriterText &label : labels_) label.Step();
    // The bar's own y is the state of the slide; a new target during a slide simply continues from
    // where the bar stands.
    const int y = SlideTowards(selectionBar_->y, targetY_, selStep_);
    selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

int SettingsPage::Frame(int row) const {
    const engine::SpriteAnimation *sprite = rows_[static_cast<size_t>(row)];
    // A row without a sprite reads as 0, and ShowFrame does nothing for it.
    return sprite ? sprite->frame : 0;
}

void SettingsPage::ShowFrame(int row, int frame) {
    if (engine::SpriteAnimation *sprite = rows_[static_cast<size_t>(row)]) layer_->SetSpriteFrame(sprite, frame);
}

int SettingsPage::FrameFromSettings(int row) const {
    const GameApp *app = screen_.App();
    if (!app) return 0;
    // A value outside a slider's steps (a damaged file) shows as the nearest step.
    const auto step = [](int v) { return std::clamp(v, 0, SLIDER_STEPS - 1); };
    // Any nonzero value becomes 1, because the boxes toggle with 1 - frame and that needs exactly
    // 0 or 1.
    const auto on = [](int v) { return v != 0 ? 1 : 0; };
    switch (row) {
        case ROW_MUSIC: return step(app->MusicVolume);
        case ROW_SOUND: return step(app->SoundVolume);
        case ROW_QUALITY: return step(app->SoundQuality);
        case ROW_LIGHTS: return on(app->IsLight);
        // Inverted: ModLod 0 shows the box ticked, any other value shows it empty. Apply reverses
        // this with 1 - frame.
        case ROW_HIPOLY: return app->ModLod == 0 ? 1 : 0;
        case ROW_NEBULAS: return on(app->DrawNebulas);
        case ROW_GRADIENT: return on(app->DrawGradient);
        case ROW_TRAILS: return on(app->EngineTrails);
        case ROW_DITHER: return on(app->DitherTextures);
        default: return 0;
    }
}

// Sliders go through the application's setters, while the boxes write its fields directly. Without
// an application nothing is stored, though the caller has already changed the sprite.
void SettingsPage::Apply(int row, int frame) {
    GameApp *app = screen_.App();
    if (!app) return;
    switch (row) {
        case ROW_MUSIC: app->SetMusicVolume(frame); break;
        case ROW_SOUND: app->SetSoundVolume(frame); break;
        case ROW_QUALITY: app->SetAudioQuality(frame); break;
        case ROW_LIGHTS: app->IsLight = frame; break;
        case ROW_HIPOLY: app->ModLod = 1 - frame; break;
        case ROW_NEBULAS: app->DrawNebulas = frame; break;
        case ROW_GRADIENT: app->DrawGradient = frame; break;
        case ROW_TRAILS: app->EngineTrails = frame; break;
        case ROW_DITHER: app->DitherTextures = frame; break;
        default: break;
    }
}

void SettingsPage::RestartTitleMusic() {
    GameApp *app = screen_.App();
    if (app && app->Sound) app->Sound->PlayMusic(u"music/m2title.xm", 256);
}

// Used when the selection wraps, so that the bar does not slide across the whole page. It leaves
// targetY_ alone; OnKey sets that afterwards, and without it Tick would slide the bar back.
void SettingsPage::JumpTo(int row) {
    const int y = rows_[static_cast<size_t>(row)] ? rows_[static_cast<size_t>(row)]->y : 0;
    selectionBar_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
    arrow_->SetPosition(engine::SPRITE_KEEP, y, engine::SPRITE_KEEP);
}

int SettingsPage::OnKey(int action, int keyId, int) {
    if (action != engine::KEY_DOWN) return 1;
    if (keyId == engine::KEY_ID_DOWN) {
        if (++row_ >= ROW_COUNT) {
            row_ = 0;
            JumpTo(row_);
        }
        screen_.PlaySound(SELECT_SOUND);
    } else if (keyId == engine::KEY_ID_UP) {
        if (--row_ < 0) {
            row_ = ROW_COUNT - 1;
            JumpTo(row_);
        }
        screen_.PlaySound(SELECT_SOUND);
    } else if (keyId == engine::KEY_ID_ACTION) {
        screen_.PlaySound(SELECT_SOUND);
        if (IsSlider(row_)) {
            // Steps upwards and wraps: 3 gives 4, and 4 gives 5 % 5 = 0.
            const int frame = (Frame(row_) + 1) % SLIDER_STEPS;
            ShowFrame(row_, frame);
            Apply(row_, frame);
            // Keys go up one step at a time, so frame 1 means the music was at 0 a moment ago. It
            // restarts after Apply has set the volume.
            if (row_ == ROW_MUSIC && frame == 1) RestartTitleMusic();
        } else {
            const int frame = 1 - Frame(row_);
            ShowFrame(row_, frame);
            Apply(row_, frame);
        }
    }
    // Reached on any key down, even one that changed nothing. A row without a sprite leaves the
    // old target.
    if (const engine::SpriteAnimation *sprite = rows_[static_cast<size_t>(row_)]) targetY_ = sprite->y;
    return 1;
}

// Shows the tapped step but does not store it; OnStylus passes the result to Apply.
int SettingsPage::TapSlider(int slider, int x, int y) {
    if (slider < 0 || slider >= SLIDER_COUNT) return TAP_MISSED_ROW;
    const engine::SpriteAnimation *sprite = rows_[static_cast<size_t>(slider)];
    if (!MenuScreen::HitSpriteRow(sprite, x, y)) return TAP_MISSED_ROW;
    // Set before the test on x, so a tap beside the slider still selects its row.
    targetY_ = sprite->y;
    if (!MenuScreen::HitSprite(sprite, x, y)) return TAP_BESIDE;
    // A fifth of the width per step; a slider narrower than five pixels has no whole fifth,
    // so its steps are spread over its pixels instead. Widths that are no multiple of five
    // would give a step 5 on their last pixels: the steps stop at 4.
    const int offset = x - sprite->x;
    const int fifth = sprite->w / SLIDER_STEPS;
    // Width 103 has fifths of 20, so offset 102 gives 5, cut to 4. Width 3 has no whole fifth:
    // offsets 0, 1 and 2 give 0, 5 / 3 = 1 and 10 / 3 = 3.
    const int frame = std::clamp(fifth > 0 ? offset / fifth : offset * SLIDER_STEPS / sprite->w, 0, SLIDER_STEPS - 1);
    ShowFrame(slider, frame);
    return frame;
}

int SettingsPage::TapCheckBox(int box, int x, int y) {
    if (box < 0 || box >= ROW_COUNT - SLIDER_COUNT) return TAP_MISSED_ROW;
    const int row = SLIDER_COUNT + box;
    const engine::SpriteAnimation *sprite = rows_[static_cast<size_t>(row)];
    if (!MenuScreen::HitSpriteRow(sprite, x, y)) return TAP_MISSED_ROW;
    // The result is 0 or 1, so it cannot be mistaken for the negative TAP_MISSED_ROW.
    const int frame = 1 - Frame(row);
    ShowFrame(row, frame);
    targetY_ = sprite->y;
    return frame;
}

int SettingsPage::OnStylus(int action, int x, int y) {
    if (action != engine::STYLUS_DOWN) return 0;
    int handled = 0;
    // The loop does not stop at a hit: where rows overlap in height, each one met takes the tap
    // and the last of them stays selected.
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (IsSlider(row)) {
            const GameApp *app = screen_.App();
            // Must be read before Apply below overwrites the volume.
            const bool wasSilent = row == ROW_MUSIC && app && app->MusicVolume == 0;
            const int value = TapSlider(row, x, y);
            if (value == TAP_MISSED_ROW) continue;
            row_ = row;
            // TAP_BESIDE is negative: the row is selected and the sound plays, but the setting
            // stays as it was.
            if (value >= 0) Apply(row, value);
            screen_.PlaySound(SELECT_SOUND);
            // Music that was silent comes back from the start of the title tune.
            if (wasSilent && value > 0) RestartTitleMusic();
        } else {
            const int value = TapCheckBox(row - SLIDER_COUNT, x, y);
            if (value == TAP_MISSED_ROW) continue;
            row_ = row;
            Apply(row, value);
            screen_.PlaySound(SELECT_SOUND);
        }
        handled = 1;
    }
    return handled;
}

}  // namespace frontend
