#pragma once
// The controls of a menu definition page: texts, buttons, empty hot areas, check boxes,
// radio lines, option selections, bitmaps and sliders. Each lays itself out in the page's
// running column (or at a fixed position), adds fresh copies of its sprites to the page's
// target layer whenever the page is drawn, and answers the page's events. Values live in the
// definition's variables, reached through a slot (the variable's integer).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/input/keyid.h"

namespace engine {

class Font;
class MenuPage;
class SpriteAnimation;
class SpriteLayer;

// Events a page sends to its controls (and an owner to its definition).
constexpr int MENU_KEY = 1;               // param: key id
constexpr int MENU_CAN_FOCUS = 2;         // may the control take the focus? (MENU_HANDLED = yes)
constexpr int MENU_LOST_FOCUS = 3;
constexpr int MENU_TAP = 4;               // param: x | (y << 16) in page coordinates
constexpr int MENU_FOCUS_AT = 5;          // param: x | (y << 16): focus the control there
constexpr int MENU_DROP_FOCUS = 6;
constexpr int MENU_VARIABLE_CHANGED = 256;  // param: the variable's slot

// Results.
constexpr int MENU_NOT_HANDLED = 1;
constexpr int MENU_GO = 3;         // go to the page (or run the command) named in out
constexpr int MENU_HANDLED = 4;
constexpr int MENU_PASS_TEXT = 5;  // the next control takes the text in out; the page re-enters
constexpr int MENU_REDRAW = 6;     // the focus changed

// Key ids the controls answer.
constexpr int MENU_KEY_LEFT = KEY_ID_LEFT;
constexpr int MENU_KEY_RIGHT = KEY_ID_RIGHT;
constexpr int MENU_KEY_UP = KEY_ID_UP;
constexpr int MENU_KEY_DOWN = KEY_ID_DOWN;
constexpr int MENU_KEY_ACTION = KEY_ID_ACTION;
constexpr int MENU_KEY_HOT1 = KEY_ID_APP1;
constexpr int MENU_KEY_HOT2 = KEY_ID_APP4;

// Alignments of controls.
constexpr int MENU_ALIGN_LEFT = 1;
constexpr int MENU_ALIGN_CENTRE = 2;
constexpr int MENU_ALIGN_RIGHT = 3;
constexpr int MENU_ALIGN_JUSTIFIED = 4;

// Kinds of controls.
constexpr int MENU_KIND_SELECT = 0;
constexpr int MENU_KIND_BITMAP = 1;
constexpr int MENU_KIND_BUTTON = 2;
constexpr int MENU_KIND_CHECK = 3;
constexpr int MENU_KIND_EMPTY = 4;
constexpr int MENU_KIND_TEXT = 6;
constexpr int MENU_KIND_SLIDER = 7;

// The packed point of MENU_TAP and MENU_FOCUS_AT.
constexpr intptr_t MenuPoint(int x, int y) {
    return static_cast<intptr_t>(static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16);
}
inline int MenuPointX(intptr_t point) { return static_cast<int16_t>(point & 0xFFFF); }
inline int MenuPointY(intptr_t point) { return static_cast<int16_t>((point >> 16) & 0xFFFF); }

class MenuControl {
public:
    static constexpr int MARGIN_LEFT = 5;
    static constexpr int MARGIN_TOP = 1;
    static constexpr int MARGIN_RIGHT = 5;
    static constexpr int MARGIN_BOTTOM = 1;

    explicit MenuControl(int kind) : kind(kind) {}
    virtual ~MenuControl();
    MenuControl(const MenuControl &) = delete;
    MenuControl &operator=(const MenuControl &) = delete;

    // Takes the control's sprites while its page is entered (required ones are fatal when
    // missing); Free gives them back.
    virtual void Load() {}
    virtual void Free() {}
    // Lays the control out and adds copies of its sprites to target (which owns them);
    // runningY is the page's column, advanced past the control.
    virtual void Draw(SpriteLayer &target, int &runningY) = 0;
    // Answers one event; out (may be null) receives a target or text with MENU_GO and
    // MENU_PASS_TEXT.
    virtual int HandleEvent(int event, intptr_t param, std::u16string *out) = 0;
    // The control's text becomes text (title, target, image or sprite name, by class).
    virtual void SetText(std::u16string_view newText) { text = newText; }

    // x and y from the measured w and h, the position attributes and the alignment in a
    // layer of target's size; the running y grows past the control unless noHeight.
    void Layout(const SpriteLayer &target, int &runningY);
    // Whether (px, py) lies strictly inside the laid-out box.
    bool Contains(int px, int py) const { return px > x && px < x + w && py > y && py < y + h; }

    int align = MENU_ALIGN_LEFT;
    int focused = 0;
    int X = -1, Y = -1;            // -1 automatic; below -1 from the right or bottom edge
    int WIDTH = -1, HEIGHT = -1;   // -1 automatic
    int x = 0, y = 0;              // laid out: the hit box's top left
    uint32_t z = 0;
    int w = 0, h = 0;              // measured: the hit box's size
    int noHeight = 0;
    std::u16string objName;        // found by MenuDef::FindControl
    MenuPage *page = nullptr;
    int enabled = 1;
    int visible = 1;
    int focusable = 1;
    const int kind;
    std::u16string text;

protected:
    // A copy of sprite added to target at (sx, sy) with the control's z; the copy, or null.
    SpriteAnimation *AddCopy(SpriteLayer &target, const SpriteAnimation *sprite, int sx, int sy, int frame) const;
    // text rendered in font (its strip showing frame) at maxWidth, left aligned; null
    // without a font or text.
    std::unique_ptr<SpriteAnimation> RenderTitle(const Font *font, int frame, int maxWidth) const;
};

}  // namespace engine
