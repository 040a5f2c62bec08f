/*
 * Runs one page: takes and returns its background and control resources, draws the controls down a
 * column, and routes keys and points to them. The focus is an index into controls mirrored by each
 * control's focused flag, and the two have to change together. Enter clears both, so the owner has
 * to set a focus afterwards for ordinary keys to be answered. HandleInput wraps Dispatch and deals
 * with text that one control passes to the next.
 */
#include "engine/ui/menupage.h"

#include "engine/image/colorconvert.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritelayer.h"

namespace engine {

MenuPage::MenuPage(MenuDef *owner, std::u16string_view name) : name(name), owner(owner) {}

MenuPage::~MenuPage() {
    if (entered_) Leave();
}

MenuControl *MenuPage::AddControl(std::unique_ptr<MenuControl> control) {
    control->page = this;
    controls.push_back(std::move(control));
    return controls.back().get();
}

void MenuPage::Enter() {
    // Entering twice would take the background and sprites twice, so an earlier entry is undone
    // first.
    if (entered_) Leave();
    entered_ = true;  // set first, so a Leave gives back whatever was taken
    if (!backgroundName.empty()) {
        ImageCache *images = EngineImageCache();
        if (images) background = images->Acquire(backgroundName, COLORCORRECT, true);
    }
    for (auto &control : controls) {
        control->focused = 0;
        control->Load();
    }
    focus = -1;
}

void MenuPage::Leave() {
    if (background) {
        if (ImageCache *images = EngineImageCache()) images->Release(background);
        background = nullptr;
    }
    for (auto &control : controls) control->Free();
    entered_ = false;
}

void MenuPage::Draw(SpriteLayer &target) {
    if (background) {
        auto sprite = new SpriteAnimation();
        sprite->WrapImage(background);
        target.AddSprite(sprite, 0, 0, 0, 0, 0, 0);
    }
    int runningY = startY;
    for (auto &control : controls) {
        if (!control->visible) continue;
        // A fixed Y also moves the column: with Y 50 and h 20, Layout leaves runningY at 72 and
        // the next automatic control lands at 73.
        if (control->Y >= 0) runningY = control->Y;
        control->Draw(target, runningY);
    }
}

bool MenuPage::MayFocus(MenuControl &control) {
    // The flags are tested first, so a hidden or disabled control is not even asked.
    return control.visible && control.enabled && control.focusable &&
           control.HandleEvent(MENU_CAN_FOCUS, 0, nullptr) == MENU_HANDLED;
}

MenuControl *MenuPage::Focused() const {
    return focus >= 0 && focus < static_cast<int>(controls.size()) ? controls[static_cast<size_t>(focus)].get()
                                                                   : nullptr;
}

void MenuPage::FocusFirst() {
    for (auto &control : controls) control->focused = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        MenuControl &control = *controls[i];
        // Hot controls are reached by their own keys, so they are kept out of the focus order.
        if (&control == hot1 || &control == hot2 || !MayFocus(control)) continue;
        focus = static_cast<int>(i);
        control.focused = 1;
        return;
    }
    // When nothing qualifies, the focus becomes 0 without a focused flag, so Dispatch offers keys
    // to the first control.
    focus = 0;
}

void MenuPage::MoveFocusTo(int index) {
    if (MenuControl *old = Focused()) {
        // The flag is cleared before the event, so the control already counts as unfocused while
        // it handles the loss.
        old->focused = 0;
        old->HandleEvent(MENU_LOST_FOCUS, 0, nullptr);
    }
    focus = index;
    controls[static_cast<size_t>(index)]->focused = 1;
}

void MenuPage::DropFocus() {
    if (MenuControl *old = Focused()) {
        old->focused = 0;
        old->HandleEvent(MENU_LOST_FOCUS, 0, nullptr);
    }
    focus = -1;
}

int MenuPage::WalkFocus(int direction) {
    const int count = static_cast<int>(controls.size());
    int index = focus;
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the index in range, as % can give a negative result: from 0 going up
        // among 5 controls, -1 becomes 4. The last of the count tries is the starting control
        // itself.
        index = ((index + direction) % count + count) % count;
        MenuControl &control = *controls[static_cast<size_t>(index)];
        if (&control == hot1 || &control == hot2 || !MayFocus(control)) continue;
        MoveFocusTo(index);
        return MENU_REDRAW;
    }
    // 0 is none of the MENU_ results, and Dispatch takes it as leave to give the key to the
    // focused control.
    return 0;
}

void MenuPage::SetVariable(int *slot, int value) {
    if (!slot) return;
    *slot = value;
    // Hidden controls are told too. The slot's address is the parameter, so a control can compare
    // it with its own.
    for (auto &control : controls) control->HandleEvent(MENU_VARIABLE_CHANGED, reinterpret_cast<intptr_t>(slot), nullptr);
}

int MenuPage::Dispatch(int event, intptr_t param, std::u16string *out, int &handler) {
    // handler names the control that was given the key or answered the tap; HandleInput uses it to
    // find the next one.
    handler = -1;
    const int count = static_cast<int>(controls.size());
    auto indexOf = [&](const MenuControl *c) {
        for (int i = 0; i < count; ++i)
            if (controls[static_cast<size_t>(i)].get() == c) return i;
        return -1;
    };
    if (event == MENU_KEY) {
        MenuControl *hot = param == MENU_KEY_HOT1 ? hot1 : param == MENU_KEY_HOT2 ? hot2 : nullptr;
        if (hot) {
            handler = indexOf(hot);
            // A hot key acts as the action key on its control, whatever has the focus, and leaves
            // the focus where it is.
            return hot->HandleEvent(MENU_KEY, MENU_KEY_ACTION, out);
        }
        MenuControl *focused = Focused();
        if (focus == -1 || !focused) return MENU_NOT_HANDLED;
        const bool onBitmap = focused->kind == MENU_KIND_BITMAP;
        int direction = 0;
        // Left and right walk the focus only from a bitmap; other kinds receive them as keys.
        if (param == MENU_KEY_UP || (param == MENU_KEY_LEFT && onBitmap)) direction = -1;
        if (param == MENU_KEY_DOWN || (param == MENU_KEY_RIGHT && onBitmap)) direction = 1;
        if (direction != 0) {
            if (const int moved = WalkFocus(direction)) return moved;
        }
        handler = focus;
        return focused->HandleEvent(MENU_KEY, param, out);
    }
    const int px = MenuPointX(param), py = MenuPointY(param);
    if (event == MENU_TAP) {
        for (int i = 0; i < count; ++i) {
            MenuControl &control = *controls[static_cast<size_t>(i)];
            if (!control.visible || !control.enabled || !control.Contains(px, py)) continue;
            const int result = control.HandleEvent(MENU_TAP, param, out);
            // Where boxes overlap, a control that declines the tap lets later ones try.
            if (result != MENU_NOT_HANDLED) {
                handler = i;
                return result;
            }
        }
        return MENU_NOT_HANDLED;
    }
    if (event == MENU_FOCUS_AT) {
        for (int i = 0; i < count; ++i) {
            MenuControl &control = *controls[static_cast<size_t>(i)];
            if (!control.Contains(px, py) || !MayFocus(control)) continue;
            if (i == focus) return MENU_NOT_HANDLED;
            MoveFocusTo(i);
            return MENU_REDRAW;
        }
        // A point on no focusable control takes the focus away.
        if (focus == -1) return MENU_NOT_HANDLED;
        DropFocus();
        return MENU_REDRAW;
    }
    if (event == MENU_DROP_FOCUS) {
        if (focus == -1) return MENU_NOT_HANDLED;
        DropFocus();
        return MENU_REDRAW;
    }
    return MENU_NOT_HANDLED;
}

int MenuPage::HandleInput(int event, intptr_t param, std::u16string *out) {
    if (controls.empty()) return MENU_NOT_HANDLED;
    std::u16string passed;
    int handler = -1;
    int result = Dispatch(event, param, out ? out : &passed, handler);
    if (result != MENU_PASS_TEXT) return result;
    // the control after the handler shows the text (a bitmap: that image); the page enters
    // again to load it, keeping the focus where it was
    const size_t next = static_cast<size_t>(handler) + 1;
    // With no control after the handler, the text has no receiver and the event still counts as
    // handled.
    if (handler < 0 || next >= controls.size()) return MENU_HANDLED;
    controls[next]->SetText(out ? *out : passed);
    // Enter resets the focus to -1 and clears the flags, so the index is saved first and both are
    // restored below.
    const int keptFocus = focus;
    Leave();
    Enter();
    if (keptFocus >= 0 && keptFocus < static_cast<int>(controls.size())) {
        focus = keptFocus;
        controls[static_cast<size_t>(keptFocus)]->focused = 1;
    }
    return MENU_HANDLED;
}

}  // namespace engine
