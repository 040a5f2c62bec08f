#pragma once
// One page of a menu definition: an optional background picture and its controls in file
// order, with the keyboard focus, the two hot controls and the page's answers to keys,
// taps and focus requests.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/menucontrol.h"

namespace engine {

class MenuDef;
class SpriteLayer;
struct Image;

class MenuPage {
public:
    MenuPage(MenuDef *owner, std::u16string_view name);
    // Leaves the page when it is entered; deletes its controls.
    ~MenuPage();
    MenuPage(const MenuPage &) = delete;
    MenuPage &operator=(const MenuPage &) = delete;

    // The page owns control from now on; returns it.
    MenuControl *AddControl(std::unique_ptr<MenuControl> control);

    // Takes the background image (required) and every control's sprites; no focus.
    void Enter();
    // Gives them back.
    void Leave();
    // Adds the background and every visible control, down the page's column, to target.
    void Draw(SpriteLayer &target);
    // Focuses the first control that may take the focus (not a hot control); focus 0 without
    // a mark when none may.
    void FocusFirst();
    // Writes value into slot and tells every control that the variable changed.
    void SetVariable(int *slot, int value);
    // One event (MENU_KEY, MENU_TAP, MENU_FOCUS_AT, MENU_DROP_FOCUS) -> a result.
    int HandleInput(int event, intptr_t param, std::u16string *out);

    // The focused control, or null.
    MenuControl *Focused() const;
    bool Entered() const { return entered_; }

    std::u16string name;
    std::u16string backgroundName;  // empty: none
    Image *background = nullptr;    // from the engine's image cache while entered
    MenuDef *owner;
    std::vector<std::unique_ptr<MenuControl>> controls;
    int focus = -1;
    int startY = 0;
    MenuControl *hot1 = nullptr;  // answers key id 8
    MenuControl *hot2 = nullptr;  // answers key id 11

private:
    bool MayFocus(MenuControl &control);
    void MoveFocusTo(int index);
    void DropFocus();
    // Steps the focus (+1 or -1) to the next control that may take it: MENU_REDRAW, or 0.
    int WalkFocus(int direction);
    // The result of one event and the index of the control that gave it (-1: the page).
    int Dispatch(int event, intptr_t param, std::u16string *out, int &handler);

    bool entered_ = false;
};

}  // namespace engine
