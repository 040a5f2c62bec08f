#pragma once
// The settings page: three five-step sliders (music volume, sound volume, audio quality) and
// six check boxes (dynamic lights, high-poly models, nebulas, gradient sky, engine trails,
// dithered textures) over the application's settings. Every change takes effect at once
// through the application; the settings file is written only when the page is left by Exit
// or a back key (the screen does that), not by Next. Up and down move the selection
// (wrapping round), enter changes the selected row, a tap changes the row it meets.

#include <array>
#include <cstdint>

#include "frontend/menu/menupage.h"
#include "frontend/menu/typewritertext.h"

namespace engine {
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class SettingsPage : public MenuPage {
public:
    static constexpr int ROW_COUNT = 9, SLIDER_COUNT = 3;
    static constexpr int SLIDER_STEPS = 5;
    // The rows in order: the three sliders, then the six boxes.
    enum Row : int {
        ROW_MUSIC = 0,
        ROW_SOUND = 1,
        ROW_QUALITY = 2,
        ROW_LIGHTS = 3,
        ROW_HIPOLY = 4,
        ROW_NEBULAS = 5,
        ROW_GRADIENT = 6,
        ROW_TRAILS = 7,
        ROW_DITHER = 8,
    };
    static constexpr uint32_t LAYER_Z = 100;
    // TapSlider and TapCheckBox: the point's y is outside the row; on the slider's row but
    // beside the slider.
    static constexpr int TAP_MISSED_ROW = -2, TAP_BESIDE = -1;

    explicit SettingsPage(MenuScreen &screen) : MenuPage(screen, PAGE_SETTINGS) {}
    ~SettingsPage() override;

    // Reads [SETTINGS] of the layout; makes the layer with the background, the title, the
    // nine rows and their labels, the selection bar on the music row and the arrow beside it.
    void Init() override;
    // The layer joins the stack, the labels retype, every row shows the application's value.
    void Enter(int arg) override;
    // The layer leaves the stack (kept).
    void Leave() override;
    // The arrow animates, the labels type, the bar slides to its target and the arrow follows.
    void Tick() override;
    // A stylus down: each row whose y it meets, in row order, takes the tap.
    int OnStylus(int action, int x, int y) override;
    // Key downs: up and down select (wrapping), enter changes the selected row; every key
    // aims the bar at the selected row.
    int OnKey(int action, int keyId, int vk) override;

    // A tap on slider 0..2: TAP_MISSED_ROW when y is outside its rows; else the bar aims at it
    // and, when the point is on the slider, the tapped step 0..4 is shown and returned
    // (TAP_BESIDE when it is not). Any slider width of at least one pixel works.
    int TapSlider(int slider, int x, int y);
    // A tap on box 0..5: TAP_MISSED_ROW when y is outside its rows; else the box toggles
    // (x is not looked at), the bar aims at it and the new frame (0 off, 1 on) is returned.
    int TapCheckBox(int box, int x, int y);

    int SelectedRow() const { return row_; }
    int TargetY() const { return targetY_; }
    int SelectionStep() const { return selStep_; }
    engine::SpriteAnimation *RowSprite(int row) const { return rows_[static_cast<size_t>(row)]; }
    const TypewriterText &Label(int row) const { return labels_[static_cast<size_t>(row)]; }
    engine::SpriteAnimation *SelectionBar() const { return selectionBar_; }
    engine::SpriteAnimation *Arrow() const { return arrow_; }
    engine::SpriteLayer *Layer() const { return layer_; }

private:
    // The row's value shown by its sprite (a slider's step, a box's 0 or 1).
    int Frame(int row) const;
    void ShowFrame(int row, int frame);
    // The application's setting behind a row, from a row frame (high-poly inverted).
    void Apply(int row, int frame);
    // The row's frame from the application's setting.
    int FrameFromSettings(int row) const;
    void RestartTitleMusic();
    // The bar and the arrow straight onto a row.
    void JumpTo(int row);

    engine::SpriteLayer *layer_ = nullptr;
    std::array<engine::SpriteAnimation *, ROW_COUNT> rows_{};
    std::array<TypewriterText, ROW_COUNT> labels_;
    engine::SpriteAnimation *selectionBar_ = nullptr;
    engine::SpriteAnimation *arrow_ = nullptr;
    int row_ = 0;
    int targetY_ = 0;
    int arrowX_ = 0, selStep_ = 0, buttDy_ = 0, sliderTextX_ = 0, sliderTextY_ = 0, sliderX_ = 0;
    std::array<int, SLIDER_COUNT> sliderY_{};
    int checkTextX_ = 0, checkX_ = 0, checkY_ = 0;
};

}  // namespace frontend
