#pragma once
// One page of the menu screen. The screen owns its pages for its whole life, makes them all
// at construction (Init runs then, in the screen's fixed order), and calls Enter and Leave
// around every transition, Tick every 20 ms while the page is current and no transition
// runs, and the input handlers when the screen routes an event to the page. A page asks for
// another page with MenuScreen::Request; it never switches by itself.

#include <cstdint>

namespace frontend {

class MenuScreen;

// The menu pages and the two requests that are no page.
enum MenuPageId : int {
    PAGE_MAIN = 1,
    PAGE_HQ = 2,
    PAGE_FREE_GAME = 3,
    PAGE_SETTINGS = 4,
    PAGE_HELP = 5,
    PAGE_CREDITS = 6,
    PAGE_HANGAR = 7,
    PAGE_PILOTS = 8,
    PAGE_LAUNCH = 9,  // a request only: start the mission
    PAGE_REPLAY = 11,
    PAGE_CONTROLS = 15,
    PAGE_TITLE = 17,
    PAGE_QUIT = 100,  // a request only
};

class MenuPage {
public:
    // The screen outlives the page.
    MenuPage(MenuScreen &screen, int id) : screen_(screen), id_(id) {}
    virtual ~MenuPage() = default;
    MenuPage(const MenuPage &) = delete;
    MenuPage &operator=(const MenuPage &) = delete;

    int Id() const { return id_; }

    // Once, while the screen is made: read the layout, make what lives as long as the screen.
    virtual void Init() {}
    // The page becomes current: add its layers to the screen's stack. arg is 0 from a
    // transition; the title takes its mode (1 start, 2 quit) and the main menu 1 when it
    // also highlights its selection.
    virtual void Enter(int /*arg*/) {}
    // The page stops being current: take its layers out of the stack.
    virtual void Leave() {}
    // One 20 ms tick while the page is current and no transition runs.
    virtual void Tick() {}
    // A stylus event routed by the screen (which handled Exit and Next before when its table
    // says so); non-zero when handled.
    virtual int OnStylus(int /*action*/, int /*x*/, int /*y*/) { return 0; }
    // A key event routed by the screen; 0 from the controls page swallows the key.
    virtual int OnKey(int /*action*/, int /*keyId*/, int /*vk*/) { return 1; }

protected:
    MenuScreen &screen_;

private:
    int id_;
};

}  // namespace frontend
