#pragma once
// A demo screen of the menu definition pages: "ui\menudemo.def" shown in a sprite layer over
// the whole display, answering keys (Backspace moves on to the next demo screen) and the
// stylus as the game's own menu pages do.

namespace engine {
class MenuDef;
class Screen;
struct DisplaySurface;
}  // namespace engine

namespace demo {

// The screen "MENUS".
engine::Screen *MakeMenuDemoScreen(engine::DisplaySurface *display);

// The definition while the screen is entered (its variables, pages and focus), else null.
engine::MenuDef *CurrentMenuDemo();

}  // namespace demo
