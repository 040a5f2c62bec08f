#pragma once
// The bar at the bottom of every menu page, with the Exit button at its left and the Next
// button at its right. Around each page change it closes (the buttons slide out sideways,
// the bar drops off the screen, a pause) while the slide wipe tears the old picture apart,
// and opens again (a pause, the bar rises, the buttons slide in). It also carries the
// moving scan line and a box of random characters that pages place where they like.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Font;
class LayerStack;
class SpriteAnimation;
class SpriteLayer;
}  // namespace engine

namespace frontend {

class SlideWipeLayer;

// The bar's and the wipe's steps as the layout file gives them ("general_uibar_dx",
// "general_uibar_dy", "general_effect_dx", "general_effect_dy"). A step of 0 or less
// (a missing key reads as -9999) would never end a transition.
struct MenuBarSteps {
    int buttonStep;  // pixels per tick of the buttons
    int barStep;     // pixels per tick of the bar
    int wipeShift;   // band shift per wipe step, in pairs of pixels
    int bandHeight;  // rows of one wipe band
};
constexpr MenuBarSteps DEFAULT_BAR_STEPS = {16, 8, 8, 16};
// steps with every value of 0 or less replaced by its DEFAULT_BAR_STEPS value.
MenuBarSteps CheckBarSteps(MenuBarSteps steps);

class MenuBottomBar {
public:
    // Depths of the bar's layers in the menu screen's stack.
    static constexpr uint32_t WIPE_Z = 190;
    static constexpr uint32_t SCAN_Z = 195;
    static constexpr uint32_t BUTTON_Z = 200;
    static constexpr uint32_t TOP_Z = 201;

    // Motion values.
    static constexpr int IDLE = 0;
    static constexpr int CLOSING = 1;
    static constexpr int OPENING = 2;

    MenuBottomBar();
    // Frees the layers (see Free).
    ~MenuBottomBar();
    MenuBottomBar(const MenuBottomBar &) = delete;
    MenuBottomBar &operator=(const MenuBottomBar &) = delete;

    // Makes the layers and sprites ("ui\menu_bottom.spr", "ui\exit_btn.spr",
    // "ui\Next_btn.spr", "controls\wipe.spr", "ui\fade.spr"; a missing file is fatal):
    // closed and idle, bar and buttons off the screen, Delay 32. Steps of 0 or less take
    // the working defaults (CheckBarSteps). miniFont (not owned) renders the random text.
    void Init(const engine::Font *miniFont, int width, int height, int areaHeight, int buttonStep, int barStep,
              int wipeShift, int wipeBandHeight);
    // Deletes every layer of the bar, the mini-text layer too, each with its sprites;
    // a layer still in a stack is taken out of it first. A layer that its stack deleted
    // already is gone from the bar (its accessor gives null) and is not deleted again.
    void Free();
    // Adds the scan, wipe, button and top layers to stack at their depths (the stack holds
    // them until RemoveLayersFrom or Free).
    void AddLayersTo(engine::LayerStack &stack);
    // Takes those four layers out of stack without deleting them.
    void RemoveLayersFrom(engine::LayerStack &stack);

    // Starts a motion: CLOSING (Delay 0; arms the wipe when the bar is open), OPENING
    // (Delay 32) or IDLE (Delay 0). The frames (-1 none) go on the buttons while hidden.
    void SetState(int state, int exitFrame, int nextFrame);
    // One menu tick: scan line, wipe step, random text, then the motion.
    void Tick();
    // The point lies in the Next or Exit sprite's rectangle.
    bool HitNext(int x, int y) const;
    bool HitExit(int x, int y) const;

    // The random text is emptied; it grows again from the next tick.
    void ClearMiniText() { miniText_.clear(); }
    const std::u16string &MiniText() const { return miniText_; }

    int Motion() const { return motion_; }
    bool IsOpen() const { return open_ != 0; }
    int Delay() const { return delay_; }
    int ButtonStep() const { return buttonStep_; }
    int BarStep() const { return barStep_; }
    int AreaHeight() const { return areaHeight_; }

    engine::SpriteLayer *ButtonLayer() const { return buttonLayer_; }
    engine::SpriteLayer *TopLayer() const { return topLayer_; }
    engine::SpriteLayer *ScanLayer() const { return scanLayer_; }
    SlideWipeLayer *Wipe() const { return wipe_; }
    // The random-text box: pages add it to their stack at their own rectangle (its width
    // is the text's wrap width) and take it out again; the bar deletes it.
    engine::SpriteLayer *MiniTextLayer() const { return miniTextLayer_; }
    // The bar's sprites, owned by its layers; null once their layer is gone.
    engine::SpriteAnimation *BarSprite() const { return buttonLayer_ ? barSprite_ : nullptr; }
    engine::SpriteAnimation *ExitButton() const { return buttonLayer_ ? exitButton_ : nullptr; }
    engine::SpriteAnimation *NextButton() const { return buttonLayer_ ? nextButton_ : nullptr; }
    engine::SpriteAnimation *ScanLine() const { return scanLayer_ ? scanLine_ : nullptr; }
    engine::SpriteAnimation *TopFade() const { return topLayer_ ? topFade_ : nullptr; }
    engine::SpriteAnimation *MiniTextSprite() const { return miniTextLayer_ ? miniTextSprite_ : nullptr; }

private:
    void StepMiniText();
    void PutPendingFrames();
    bool TickClosing();
    bool TickOpening();

    engine::SpriteLayer *buttonLayer_ = nullptr;
    engine::SpriteLayer *topLayer_ = nullptr;
    engine::SpriteLayer *scanLayer_ = nullptr;
    SlideWipeLayer *wipe_ = nullptr;
    engine::SpriteLayer *miniTextLayer_ = nullptr;
    engine::SpriteAnimation *barSprite_ = nullptr;
    engine::SpriteAnimation *exitButton_ = nullptr;
    engine::SpriteAnimation *nextButton_ = nullptr;
    engine::SpriteAnimation *scanLine_ = nullptr;
    engine::SpriteAnimation *topFade_ = nullptr;
    engine::SpriteAnimation *miniTextSprite_ = nullptr;
    std::u16string miniText_;
    const engine::Font *miniFont_ = nullptr;
    int pendingExitFrame_ = -1, pendingNextFrame_ = -1;
    int open_ = 0;
    int motion_ = IDLE;
    int delay_ = 32;
    int buttonStep_ = 0, barStep_ = 0;
    int width_ = 0, height_ = 0, areaHeight_ = 0;
};

}  // namespace frontend
