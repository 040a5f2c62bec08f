/*
 * Animates the menu's bottom bar as a small state machine that Tick advances. Init builds the
 * layers closed and idle, AddLayersTo puts them in a stack, and SetState starts a motion that
 * later ticks carry out until it returns to IDLE. Closing moves the buttons out, then the bar,
 * then waits; opening waits, raises the bar, then brings the buttons in. Sprites belong to their
 * layers, and a layer may be deleted by its stack, so the layer pointers are tested before the
 * sprites are used.
 */
#include "frontend/menu/menubottombar.h"

#include <algorithm>

#include "engine/blit/blitflags.h"
#include "engine/core/random.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"
#include "engine/ui/font.h"
#include "frontend/menu/slidewipelayer.h"
#include "frontend/menu/trackedlayer_local.h"

namespace frontend {

namespace {

constexpr int OPEN_DELAY = 32;
constexpr int SCAN_LINE_LEVEL = 15;
constexpr int SCAN_LINE_STEP = 2;
constexpr int SCAN_LINE_TOP = -100;
constexpr size_t MINI_TEXT_LIMIT = 150;

int Checked(int value, int fallback) { return value > 0 ? value : fallback; }

// The right and bottom edges are outside: a sprite at x 10 with width 20 covers 10 to 29. A null
// sprite is never hit.
bool Inside(const engine::SpriteAnimation *s, int x, int y) {
    return s && x >= s->x && x < s->x + s->w && y >= s->y && y < s->y + s->h;
}

}  // namespace

MenuBarSteps CheckBarSteps(MenuBarSteps steps) {
    return {Checked(steps.buttonStep, DEFAULT_BAR_STEPS.buttonStep), Checked(steps.barStep, DEFAULT_BAR_STEPS.barStep),
            Checked(steps.wipeShift, DEFAULT_BAR_STEPS.wipeShift), Checked(steps.bandHeight, DEFAULT_BAR_STEPS.bandHeight)};
}

MenuBottomBar::MenuBottomBar() = default;

MenuBottomBar::~MenuBottomBar() { Free(); }

void MenuBottomBar::Init(const engine::Font *miniFont, int width, int height, int areaHeight, int buttonStep,
                         int barStep, int wipeShift, int wipeBandHeight) {
    // Lets Init be called again: the layers of an earlier call are deleted before their pointers
    // are overwritten.
    Free();
    const MenuBarSteps steps = CheckBarSteps({buttonStep, barStep, wipeShift, wipeBandHeight});
    miniFont_ = miniFont;
    width_ = width;
    height_ = height;
    areaHeight_ = areaHeight;
    buttonStep_ = steps.buttonStep;
    barStep_ = steps.barStep;

    // The result of new is not kept because the tracked layer enters itself in buttonLayer_, which
    // the next line already uses.
    new TrackedLayer<engine::SpriteLayer>(&buttonLayer_);
    barSprite_ = buttonLayer_->AddSpriteFile(u"ui\\menu_bottom.spr", 0, height, 0, 0, 0, 0);
    exitButton_ = buttonLayer_->AddSpriteFile(u"ui\\exit_btn.spr", 0, 0, 1, 0, 0, 0);
    // The closed position: the right edge touches x = 0, just off the screen. The Next button
    // waits at x = width in the same way, and the bar at y = height.
    exitButton_->SetPosition(-exitButton_->w, height - exitButton_->h, engine::SPRITE_KEEP);
    nextButton_ = buttonLayer_->AddSpriteFile(u"ui\\Next_btn.spr", 0, 0, 1, 0, 0, 0);
    nextButton_->SetPosition(width, height - nextButton_->h, engine::SPRITE_KEEP);

    new TrackedLayer<engine::SpriteLayer>(&topLayer_);
    topFade_ = topLayer_->AddSpriteFile(u"ui\\fade.spr", 0, 0, 10, 0, engine::ALPHA_LAYER | engine::ALPHA_AUTO, 0);
    topFade_->SetFrame(0);
    topLayer_->SetLevel(0);

    new TrackedLayer<engine::SpriteLayer>(&scanLayer_);
    // Starts a quarter of the height below the screen: 600 for a height of 480.
    scanLine_ = scanLayer_->AddSpriteFile(u"controls\\wipe.spr", 0, height * 5 / 4, 10, 0, 0, 0);
    scanLine_->SetLevel(SCAN_LINE_LEVEL);

    new TrackedLayer<SlideWipeLayer>(&wipe_, width, height, areaHeight, steps.wipeShift, steps.bandHeight);
    new TrackedLayer<engine::SpriteLayer>(&miniTextLayer_);
    miniTextSprite_ = nullptr;
    miniText_.clear();

    pendingExitFrame_ = pendingNextFrame_ = -1;
    open_ = 0;
    motion_ = IDLE;
    delay_ = OPEN_DELAY;
}

void MenuBottomBar::Free() {
    // Each layer leaves the stack that holds it as it is deleted; one that a stack deleted
    // already has cleared its pointer.
    DeleteTracked(scanLayer_);
    DeleteTracked(wipe_);
    DeleteTracked(buttonLayer_);
    DeleteTracked(topLayer_);
    DeleteTracked(miniTextLayer_);
    // The sprites went with their layers, so these pointers would dangle.
    barSprite_ = exitButton_ = nextButton_ = scanLine_ = topFade_ = miniTextSprite_ = nullptr;
}

void MenuBottomBar::AddLayersTo(engine::LayerStack &stack) {
    if (scanLayer_) stack.AddLayer(scanLayer_, SCAN_Z);
    if (wipe_) stack.AddLayer(wipe_, WIPE_Z);
    if (buttonLayer_) stack.AddLayer(buttonLayer_, BUTTON_Z);
    if (topLayer_) stack.AddLayer(topLayer_, TOP_Z);
}

void MenuBottomBar::RemoveLayersFrom(engine::LayerStack &stack) {
    if (scanLayer_) stack.RemoveLayer(scanLayer_);
    if (wipe_) stack.RemoveLayer(wipe_);
    if (buttonLayer_) stack.RemoveLayer(buttonLayer_);
    if (topLayer_) stack.RemoveLayer(topLayer_);
}

void MenuBottomBar::SetState(int state, int exitFrame, int nextFrame) {
    // The frames are only stored here. PutPendingFrames sets them later, so a closing button keeps
    // its old picture while it slides out.
    pendingExitFrame_ = exitFrame;
    pendingNextFrame_ = nextFrame;
    motion_ = state;
    if (state == CLOSING) {
        delay_ = 0;
        // The wipe is armed only from an open bar; closing a bar that is already closed runs the
        // motion without it.
        if (open_ && wipe_) wipe_->Arm();
    } else if (state == OPENING) {
        delay_ = OPEN_DELAY;
    } else if (state == IDLE) {
        delay_ = 0;
    }
}

// NextButton gives null once the button layer is gone, and the test then fails instead of reading
// a deleted sprite.
bool MenuBottomBar::HitNext(int x, int y) const { return Inside(NextButton(), x, y); }
bool MenuBottomBar::HitExit(int x, int y) const { return Inside(ExitButton(), x, y); }

void MenuBottomBar::PutPendingFrames() {
    if (pendingExitFrame_ != -1) exitButton_->SetFrame(pendingExitFrame_);
    if (pendingNextFrame_ != -1) nextButton_->SetFrame(pendingNextFrame_);
    // Clearing both makes the call harmless on each further tick of a motion: the frames are set
    // once.
    pendingExitFrame_ = pendingNextFrame_ = -1;
}

void MenuBottomBar::StepMiniText() {
    if (!miniTextLayer_) {
        miniTextSprite_ = nullptr;
        return;
    }
    // The text changes on each tick, so its old sprite is removed before a new one is rendered.
    if (miniTextSprite_) {
        miniTextLayer_->Remove(miniTextSprite_);
        miniTextSprite_ = nullptr;
    }
    // The text reaches 151 characters, and the next tick empties it and starts again with one.
    if (miniText_.size() > MINI_TEXT_LIMIT) miniText_.clear();
    // Of ten values, 0 is a line break, 1 a space, 2 to 5 a letter and 6 to 9 a digit.
    const int kind = engine::Rand() % 10;
    char16_t c;
    if (kind == 0) c = u'\n';
    else if (kind == 1) c = u' ';
    else if (kind <= 5) c = static_cast<char16_t>(u'A' + engine::Rand() % 26);
    else c = static_cast<char16_t>(u'0' + engine::Rand() % 10);
    miniText_.push_back(c);
    if (!miniFont_) return;
    std::unique_ptr<engine::SpriteAnimation> rendered = miniFont_->RenderText(miniText_, miniTextLayer_->Width());
    if (!rendered) return;
    // Ownership passes from the unique_ptr to the layer, which is why the sprite is later taken
    // out through Remove.
    miniTextSprite_ = rendered.release();
    miniTextLayer_->AddSprite(miniTextSprite_, 0, 0, 0, 0, 0, 0);
}

// One closing tick; false ends the tick early.
bool MenuBottomBar::TickClosing() {
    engine::SpriteAnimation &exit = *exitButton_, &next = *nextButton_, &bar = *barSprite_;
    // Does not end the tick, so both buttons slide together. Only the Next button holds the bar
    // back; an Exit button with farther to go keeps moving while the bar drops.
    if (exit.x > -exit.w) exit.SetPosition(std::max(exit.x - buttonStep_, -exit.w), height_ - exit.h, engine::SPRITE_KEEP);
    if (next.x < width_) {
        next.SetPosition(std::min(next.x + buttonStep_, width_), engine::SPRITE_KEEP, engine::SPRITE_KEEP);
        return false;
    }
    if (bar.y < height_) {
        bar.SetPosition(engine::SPRITE_KEEP, std::min(bar.y + barStep_, height_), engine::SPRITE_KEEP);
        return false;
    }
    PutPendingFrames();
    // From 0 the delay takes 16 ticks to reach 32, and the 17th ends the motion.
    if (delay_ < 31) {
        delay_ += 2;
        return false;
    }
    open_ = 0;
    motion_ = IDLE;
    if (wipe_) wipe_->Stop(false);
    return true;
}

bool MenuBottomBar::TickOpening() {
    engine::SpriteAnimation &exit = *exitButton_, &next = *nextButton_, &bar = *barSprite_;
    PutPendingFrames();
    if (delay_ > 0) delay_ -= 2;
    // From 32 the delay falls by 2 a tick, so the first 8 ticks only wait and the 9th, at 14,
    // starts the bar.
    if (delay_ >= 16) return false;
    const int barTop = height_ - bar.h;
    if (bar.y > barTop) {
        bar.SetPosition(engine::SPRITE_KEEP, std::max(bar.y - barStep_, barTop), engine::SPRITE_KEEP);
        return false;
    }
    const int nextHome = width_ - next.w;
    // The clamp makes the exact comparison below reachable: a button 100 wide with step 16 goes
    // from -100 to -4 in six ticks, then to 0 rather than 12.
    exit.SetPosition(std::min(exit.x + buttonStep_, 0), height_ - exit.h, engine::SPRITE_KEEP);
    next.SetPosition(std::max(next.x - buttonStep_, nextHome), height_ - next.h, engine::SPRITE_KEEP);
    if (exit.x == 0 && next.x == nextHome) {
        open_ = 1;
        motion_ = IDLE;
        if (wipe_) wipe_->Stop(true);
    }
    return true;
}

void MenuBottomBar::Tick() {
    if (scanLayer_) {
        int scanY = scanLine_->y - SCAN_LINE_STEP;
        // Past the top the line starts again at the bottom edge.
        if (scanY <= SCAN_LINE_TOP) scanY = height_;
        scanLine_->SetPosition(engine::SPRITE_KEEP, scanY, engine::SPRITE_KEEP);
    }
    if (wipe_) wipe_->Step();
    StepMiniText();
    // The scan line stays out of the torn picture.
    if (scanLayer_ && wipe_ && wipe_->Active()) scanLine_->SetPosition(0, height_ * 5 / 4, engine::SPRITE_KEEP);
    // The motions dereference the button layer's sprites without a test, so they must not run once
    // that layer is gone.
    if (!buttonLayer_) return;
    if (motion_ == CLOSING) TickClosing();
    else if (motion_ == OPENING) TickOpening();
}

}  // namespace frontend
