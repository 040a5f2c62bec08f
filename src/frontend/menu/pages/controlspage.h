#pragma once
// The controls page: binds the ten ship controls to hardware keys and switches the two
// control options ("Inverse Controls", "Auto Aiming"). A picture of the handheld lights the
// key of the selected control and its virtual-key code is printed below the rows. Choosing a
// control (enter, on its release, or a tap on its row) makes the page wait for a key: the
// next allowed key press binds it, and the release of any key ends the wait. While waiting,
// every key is the page's (OnKey returns 0), so even the back keys bind. Next (or the fourth
// application key) brings the default bindings back with a flash over the picture.
//
// A binding keeps the battle table consistent: the row's old key stops driving the control,
// and a key taken from another row leaves that row without a key.

#include <array>
#include <cstdint>

#include "frontend/app/controls.h"
#include "frontend/menu/menupage.h"
#include "frontend/menu/typewritertext.h"

namespace engine {
class Font;
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

// Binds row (0..9) to keyId (0..21) with its virtual-key code: the row's old key loses the
// row's bit in g_BattleKeyTable, another row bound to keyId is left without a key, and keyId
// drives the row's bit alone. Out-of-range rows or key ids change nothing.
void RebindControlRow(int row, int keyId, int vk);

class ControlsPage : public MenuPage {
public:
    static constexpr int ROW_INVERSE = 10, ROW_AUTO_AIM = 11, ROW_COUNT = 12;
    static constexpr int NO_ROW = -1;
    static constexpr uint32_t LAYER_Z = 100;
    static constexpr int BLINK_PERIOD = 40;
    static constexpr int HIDDEN_BAR_X = 480;  // where a blinking bar hides

    explicit ControlsPage(MenuScreen &screen) : MenuPage(screen, PAGE_CONTROLS) {}
    ~ControlsPage() override;

    // Reads [CONTROLS] of the layout; makes the layer with the background, the title, the
    // device picture and its key sprites, the ten rows, the two boxes with their labels, the
    // flash (invisible) and the selection bar on row 0.
    void Init() override;
    // The layer joins the stack; the labels retype; no row waits; the selected row's key is
    // shown; the boxes show the two options.
    void Enter(int arg) override;
    // The layer leaves the stack (kept).
    void Leave() override;
    // The labels type, the bar slides (and blinks while a row waits once it rests), the
    // flash fades by one level.
    void Tick() override;
    // A stylus down: a tap on a row starts its wait (a second tap cancels it); a tap on a
    // box's row toggles the option.
    int OnStylus(int action, int x, int y) override;
    // 0 when the key is the page's (every key while a row waits); 1 lets the screen see it.
    int OnKey(int action, int keyId, int vk) override;

    // The row's label again in font, at its place (the waiting row yellow, the others blue).
    void BuildRowLabel(int row, const engine::Font *font);
    // Every label blue; the row (NO_ROW for none) waits; a control row also becomes the
    // selection with the bar aimed at it, its label yellow and its key shown.
    void SetWaitingRow(int row);
    // Unlights every key and takes the key text away; for a control row shows "Key: <vk>"
    // and lights its key on the picture ("Key: none" and no light for a row without a key).
    void ShowRowKey(int row);
    // A tap on box 0..1: -2 when y is outside its rows; else it toggles, the bar aims at it and
    // the new frame (0 off, 1 on) is returned.
    int TapCheckBox(int box, int x, int y);
    // The default bindings back, the flash at full level, no row waiting.
    void ResetDefaults();

    int SelectedRow() const { return row_; }
    int WaitingRow() const { return waitingRow_; }
    bool WaitingFlag(int row) const { return waitingFlag_[static_cast<size_t>(row)] != 0; }
    int TargetY() const { return targetY_; }
    int BlinkCount() const { return blinkCount_; }
    engine::SpriteLayer *Layer() const { return layer_; }
    engine::SpriteAnimation *SelectionBar() const { return selectionBar_; }
    engine::SpriteAnimation *Flash() const { return flash_; }
    engine::SpriteAnimation *Box(int box) const { return boxes_[static_cast<size_t>(box)]; }
    engine::SpriteAnimation *KeyText() const { return keyText_; }
    // The picture's sprite of an engine key id, or null for a key it does not show.
    engine::SpriteAnimation *KeySprite(int keyId) const;
    const TypewriterText &RowLabel(int row) const { return labels_[static_cast<size_t>(row)]; }
    // The y the bar takes for a row.
    int RowBarY(int row) const;

private:
    void SetOption(int box, int frame);
    void HideBarBlink();

    engine::SpriteLayer *layer_ = nullptr;
    std::array<TypewriterText, CONTROL_ROW_COUNT> labels_;
    std::array<const engine::Font *, CONTROL_ROW_COUNT> labelFonts_{};  // what each label shows in
    std::array<TypewriterText, 2> boxLabels_;
    std::array<engine::SpriteAnimation *, 2> boxes_{};
    std::array<engine::SpriteAnimation *, BATTLE_KEY_COUNT> keySprites_{};
    std::array<int, CONTROL_ROW_COUNT> waitingFlag_{};
    engine::SpriteAnimation *selectionBar_ = nullptr;
    engine::SpriteAnimation *flash_ = nullptr;
    engine::SpriteAnimation *keyText_ = nullptr;
    int row_ = 0;
    int waitingRow_ = NO_ROW;
    int targetY_ = 0;
    int blinkCount_ = 0;
    int selStep_ = 0, buttX_ = 0, buttY_ = 0, buttDy_ = 0;
    int checkTextX_ = 0, checkTextY_ = 0, checkX_ = 0, checkY_ = 0, checkDy_ = 0;
    int keycodeX_ = 0, keycodeY_ = 0;
};

}  // namespace frontend
