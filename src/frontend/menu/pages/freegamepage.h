#pragma once
// The free game page: survival and the replay list; it handles Exit and Next itself.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class FreeGamePage : public PlaceholderPage {
public:
    explicit FreeGamePage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_FREE_GAME, "Free Game") {}
};

}  // namespace frontend
