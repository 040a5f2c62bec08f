/*
 * Draws a check box from the current value of a shared integer and changes that integer when the
 * player activates it. The box keeps no state of its own: drawing derives the frame from the
 * variable each time, and activation computes the next value and writes it back. Placing picture
 * and title together is a free function that works on any menu control.
 */
#include "engine/ui/menucheck.h"

#include <algorithm>

#include "engine/ui/font.h"
#include "engine/ui/menupage.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

// Works in a fixed order: the size is needed by Layout, and the position Layout sets is needed for
// the offsets. pictureX and pictureY are written even without a picture.
void PlacePictureAndTitle(MenuControl &control, SpriteLayer &target, int &runningY, const SpriteAnimation *picture,
                          int pictureFrame, std::unique_ptr<SpriteAnimation> title, int &pictureX, int &pictureY) {
    const int textWidth = title ? title->w : 0, textHeight = title ? title->h : 0;
    const int pictureWidth = picture ? picture->w : 0, pictureHeight = picture ? picture->h : 0;
    if (picture) {
        control.w = pictureWidth + (title ? 2 + textWidth : 0);
        control.h = std::max(pictureHeight, textHeight);
    } else {
        control.w = textWidth;
        control.h = textHeight;
    }
    control.Layout(target, runningY);
    // The smaller of the two is centred: a title 16 high in a control 24 high starts 4 pixels
    // down.
    const int textY = control.y + (control.h - textHeight) / 2;
    pictureY = control.y + (control.h - pictureHeight) / 2;
    int textX;
    if (control.align == MENU_ALIGN_RIGHT) {
        textX = control.x;
        pictureX = control.x + (title ? textWidth + 2 : 0);
    } else {
        pictureX = control.x;
        textX = control.x + (picture ? pictureWidth + 2 : 0);
    }
    if (picture) {
        // The layer takes ownership of what it is given, so it gets a copy and the caller's
        // picture survives for the next draw.
        auto copy = new SpriteAnimation(picture->Cache());
        copy->CopyFrom(*picture);
        copy->SetFrame(pictureFrame);
        target.AddSprite(copy, pictureX, pictureY, control.z, 0, 0, 0);
    }
    if (title) target.AddSprite(title.release(), textX, textY, control.z, 0, 0, 0);
}

MenuCheck::MenuCheck(Font *font, std::u16string_view title, int *slot, std::u16string_view image, int value,
                     int states, std::u16string_view focusImage, std::u16string_view target)
    : MenuControl(MENU_KIND_CHECK),
      font(font),
      slot(slot),
      image(image),
      value(value),
      states(states),
      focusImage(focusImage),
      target(target) {
    text = title;
}

MenuCheck::~MenuCheck() = default;

void MenuCheck::Load() {
    Free();
    if (!image.empty()) {
        box = std::make_unique<SpriteAnimation>();
        box->Load(image, true, false);
    }
    if (!focusImage.empty()) {
        focusMark = std::make_unique<SpriteAnimation>();
        focusMark->Load(focusImage, true, false);
    }
}

void MenuCheck::Free() {
    box.reset();
    focusMark.reset();
}

// states takes precedence over value. With the variable at 2, a box with states shows frame 2, a
// radio box with value 2 shows frame 1 and one with value 1 shows frame 0. A null slot counts as
// 0.
int MenuCheck::CheckFrame() const {
    const int current = slot ? *slot : 0;
    if (states != -1) return current;
    if (value != -1) return current == value ? 1 : 0;
    return current != 0 ? 1 : 0;
}

void MenuCheck::Draw(SpriteLayer &target, int &runningY) {
    // check boxes show their title in frame 1 of the font when focused
    std::unique_ptr<SpriteAnimation> title = RenderTitle(font, focused ? 1 : 0, target.Width());
    int boxX = 0, boxY = 0;
    PlacePictureAndTitle(*this, target, runningY, box.get(), CheckFrame(), std::move(title), boxX, boxY);
    if (focused && focusMark) {
        // Without a box the returned position is half the control's height down, so the mark goes
        // to the control's corner instead.
        if (!box) boxX = x, boxY = y;
        AddCopy(target, focusMark.get(), boxX, boxY, focusMark->frame);
    }
}

int MenuCheck::HandleEvent(int event, intptr_t param, std::u16string *out) {
    if (event == MENU_CAN_FOCUS) return MENU_HANDLED;
    const bool activate =
        event == MENU_TAP ||
        (event == MENU_KEY && (param == MENU_KEY_LEFT || param == MENU_KEY_RIGHT || param == MENU_KEY_ACTION));
    // Without a variable, activation does nothing, even if there is a target.
    if (!activate || !slot) return MENU_NOT_HANDLED;
    int next;
    // With states 3 the variable runs 0, 1, 2, 0. A radio box writes its own value, so activating
    // it again never switches it off.
    if (states != -1) {
        next = *slot + 1;
        if (next >= states) next = 0;
    } else if (value != -1) {
        next = value;
    } else {
        next = *slot == 0 ? 1 : 0;
    }
    if (page) {
        page->SetVariable(slot, next);
    } else {
        *slot = next;
    }
    // The variable is already written here, so a page opened through the target finds the new
    // value.
    if (target.empty()) return MENU_HANDLED;
    if (out) *out = target;
    return MENU_GO;
}

}  // namespace engine
