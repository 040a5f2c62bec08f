/*
 * Provides the two menu controls that lead to a target. The button renders its title anew at each
 * draw, so a focus change shows in the next one, and hands that sprite to the layer while keeping
 * its own image. The empty control only claims a fixed area and draws nothing.
 */
#include "engine/ui/menubutton.h"

#include <algorithm>

#include "engine/ui/font.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

MenuButton::MenuButton(Font *font, std::u16string_view title, std::u16string_view target)
    : MenuControl(MENU_KIND_BUTTON), font(font), target(target) {
    text = title;
}

MenuButton::~MenuButton() = default;

void MenuButton::Draw(SpriteLayer &layer, int &runningY) {
    std::unique_ptr<SpriteAnimation> title = RenderTitle(font, focused ? 0 : 1, layer.Width());
    const int textWidth = title ? title->w : 0, textHeight = title ? title->h : 0;
    w = textWidth;
    h = textHeight;
    // Two pixels separate image and title: an image 20 wide and a title 60 wide make 82.
    if (image) {
        w = image->w + 2 + textWidth;
        h = std::max(image->h, textHeight);
    }
    Layout(layer, runningY);
    if (align == MENU_ALIGN_RIGHT) {
        if (image) AddCopy(layer, image.get(), x + textWidth + 2, y, image->frame);
        // release() passes the title to the layer, which deletes it later.
        if (title) layer.AddSprite(title.release(), x, y, z, 0, 0, 0);
    } else {
        const int textX = image ? x + image->w + 2 : x;
        if (image) AddCopy(layer, image.get(), x, y, image->frame);
        if (title) layer.AddSprite(title.release(), textX, y, z, 0, 0, 0);
    }
}

int MenuButton::HandleEvent(int event, intptr_t param, std::u16string *out) {
    if ((event == MENU_KEY && param == MENU_KEY_ACTION) || event == MENU_TAP) {
        if (out) *out = target;
        return MENU_GO;
    }
    return event == MENU_CAN_FOCUS ? MENU_HANDLED : MENU_NOT_HANDLED;
}

MenuEmpty::MenuEmpty(std::u16string_view target) : MenuControl(MENU_KIND_EMPTY) { text = target; }

// Bypasses Layout: the position is fixed, and with noHeight the controls below don't move down.
void MenuEmpty::Draw(SpriteLayer &, int &runningY) {
    w = WIDTH;
    h = HEIGHT;
    x = X;
    y = runningY;
    if (!noHeight) runningY += HEIGHT;
}

// The action key isn't answered here; only a tap follows the target.
int MenuEmpty::HandleEvent(int event, intptr_t, std::u16string *out) {
    if (text.empty()) return MENU_NOT_HANDLED;
    if (event == MENU_CAN_FOCUS) return MENU_HANDLED;
    if (event == MENU_TAP) {
        if (out) *out = text;
        return MENU_GO;
    }
    return MENU_NOT_HANDLED;
}

}  // namespace engine
