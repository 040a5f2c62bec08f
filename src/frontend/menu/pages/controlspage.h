#pragma once
// The controls page: which key does what in battle.
// Not built yet: the page shows nothing and reacts to nothing; the screen's page machine,
// its Exit and Next buttons and the back keys already lead to and from it. Its own fields,
// layers and handlers go into this class.

#include "frontend/menu/menupage.h"

namespace frontend {

class ControlsPage : public MenuPage {
public:
    explicit ControlsPage(MenuScreen &screen) : MenuPage(screen, PAGE_CONTROLS) {}

    // The key tables back to their defaults.
    void ResetDefaults() {}
};

}  // namespace frontend
