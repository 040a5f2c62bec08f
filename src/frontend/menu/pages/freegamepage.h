#pragma once
// The free game page: survival and the replay list; it handles Exit and Next itself.
// Not built yet: the page shows nothing and reacts to nothing; the screen's page machine,
// its Exit and Next buttons and the back keys already lead to and from it. Its own fields,
// layers and handlers go into this class.

#include "frontend/menu/menupage.h"

namespace frontend {

class FreeGamePage : public MenuPage {
public:
    explicit FreeGamePage(MenuScreen &screen) : MenuPage(screen, PAGE_FREE_GAME) {}
};

}  // namespace frontend
