/*
 * Shows an integer as a frame of a picture and changes it by keys, taps or the two step methods.
 * Changes go through Write, which prefers the page so that the other controls hear of them. The
 * picture's frame count bounds the steps, and taps are measured against the x and w of the last
 * Draw.
 */
#include "engine/ui/menuslider.h"

#include <algorithm>

#include "engine/ui/menupage.h"
#include "engine/sprite/spritedef.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

MenuSlider::MenuSlider(Font *font, std::u16string_view sprite, std::u16string_view target,
                       std::u16string_view focusImage, int *slot)
    : MenuControl(MENU_KIND_SLIDER), font(font), target(target), focusImage(focusImage), slot(slot) {
    text = sprite;
}

MenuSlider::~MenuSlider() = default;

void MenuSlider::Load() {
    // Freeing first also drops an old focus mark when focusImage is now empty.
    Free();
    picture = std::make_unique<SpriteAnimation>();
    picture->Load(text, true, false);
    if (!focusImage.empty()) {
        focusMark = std::make_unique<SpriteAnimation>();
        focusMark->Load(focusImage, true, false);
    }
}

void MenuSlider::Free() {
    picture.reset();
    focusMark.reset();
}

int MenuSlider::Positions() const {
    // a picture without stripes is one frame: one position
    return picture && picture->Definition() ? std::max(1, picture->Definition()->FrameCount()) : 1;
}

void MenuSlider::Write(int value) {
    if (!slot) return;
    if (page) {
        page->SetVariable(slot, value);
    } else {
        *slot = value;
    }
}

void MenuSlider::Draw(SpriteLayer &layer, int &runningY) {
    w = picture ? picture->w : 0;
    h = picture ? picture->h : 0;
    Layout(layer, runningY);
    AddCopy(layer, picture.get(), x, y, slot ? *slot : 0);
    if (focused && focusMark) AddCopy(layer, focusMark.get(), x, y, focusMark->frame);
}

int MenuSlider::HandleEvent(int event, intptr_t param, std::u16string *out) {
    if (event == MENU_CAN_FOCUS) return target.empty() ? MENU_NOT_HANDLED : MENU_HANDLED;
    // Past this test slot can be dereferenced.
    if ((event != MENU_KEY && event != MENU_TAP) || target.empty() || !slot) return MENU_NOT_HANDLED;
    const int positions = Positions();
    if (event == MENU_KEY) {
        if (param == MENU_KEY_RIGHT || param == MENU_KEY_ACTION) {
            // At the last position the same value is written again and the result is still
            // MENU_GO.
            Write(std::min(*slot + 1, positions - 1));
        } else if (param == MENU_KEY_LEFT) {
            Write(std::max(*slot - 1, 0));
        } else {
            return MENU_NOT_HANDLED;
        }
    } else {
        // With 5 positions and w 100, a tap 45 pixels in gives 5 * 45 / 100 = 2. A zero width, as
        // before Load, gives 0 instead of a division by zero.
        Write(w > 0 ? positions * (MenuPointX(param) - x) / w : 0);
    }
    if (out) *out = target;
    return MENU_GO;
}

void MenuSlider::Increment() {
    // Unlike the key, this writes nothing at the end of the range.
    if (slot && *slot < Positions() - 1) Write(*slot + 1);
}

void MenuSlider::Decrement() {
    if (slot && *slot > 0) Write(*slot - 1);
}

}  // namespace engine
