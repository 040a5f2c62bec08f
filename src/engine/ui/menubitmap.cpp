/*
 * Shows a picture on a menu page and, when it has a target, sends the player there on a tap or the
 * action key. Loading builds one sprite that the control keeps; drawing measures it, lets the
 * layout place it and adds a copy to the layer. The frame follows a variable read through a shared
 * pointer, or the focus.
 */
#include "engine/ui/menubitmap.h"

#include "engine/image/colorconvert.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

MenuBitmap::MenuBitmap(std::u16string_view image, std::u16string_view sprite, std::u16string_view target, int *phase)
    : MenuControl(MENU_KIND_BITMAP), sprite(sprite), target(target), phase(phase) {
    text = image;
}

MenuBitmap::~MenuBitmap() = default;

void MenuBitmap::Load() {
    Free();
    if (!text.empty()) {
        // the picture is colour-corrected like the page backgrounds
        ImageCache *images = EngineImageCache();
        Image *image = images ? images->Acquire(text, COLORCORRECT, true) : nullptr;
        if (!image) return;
        picture = std::make_unique<SpriteAnimation>();
        picture->WrapImage(image);
        images->Release(image);  // the sprite's definition holds its own reference
    } else if (!sprite.empty()) {
        picture = std::make_unique<SpriteAnimation>();
        picture->Load(sprite, true, false);
    }
}

void MenuBitmap::Free() { picture.reset(); }

void MenuBitmap::Draw(SpriteLayer &layer, int &runningY) {
    // The size is set before Layout, which places the control. A control without a picture is
    // still laid out, with size 0.
    w = picture ? picture->w : 0;
    h = picture ? picture->h : 0;
    Layout(layer, runningY);
    if (!picture) return;
    // The phase takes precedence over the focus: frameBase 4 with phase 1 shows frame 5. The
    // disabled frame ignores frameBase.
    const int frame = enabled ? frameBase + (phase ? *phase : focused) : 2;
    AddCopy(layer, picture.get(), x, y, frame);
}

int MenuBitmap::HandleEvent(int event, intptr_t param, std::u16string *out) {
    // Variable changes are let through to the phase test below, so a picture button can follow its
    // variable as well.
    if (!target.empty() && event != MENU_VARIABLE_CHANGED) {
        if (event == MENU_TAP || (event == MENU_KEY && param == MENU_KEY_ACTION)) {
            if (out) *out = target;
            return MENU_GO;
        }
        if (event == MENU_CAN_FOCUS) {
            if (out) *out = target;
            return MENU_HANDLED;
        }
        return MENU_NOT_HANDLED;
    }
    if (phase && param == reinterpret_cast<intptr_t>(phase)) {
        // the copy in the layer follows at the next draw of the page
        if (picture) picture->SetFrame(frameBase + *phase);
        return MENU_HANDLED;
    }
    return MENU_NOT_HANDLED;
}

}  // namespace engine
