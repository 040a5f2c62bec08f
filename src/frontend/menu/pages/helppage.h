#pragma once
// The help page: the linked pages of "ui/menu.def", unrolling after each page change.
// Not built yet: the page shows nothing and reacts to nothing; the screen's page machine,
// its Exit and Next buttons and the back keys already lead to and from it. Its own fields,
// layers and handlers go into this class.

#include "frontend/menu/menupage.h"

namespace frontend {

class HelpPage : public MenuPage {
public:
    explicit HelpPage(MenuScreen &screen) : MenuPage(screen, PAGE_HELP) {}

    // Exit leads back only from the first help page.
    bool OnFirstPage() const { return true; }
};

}  // namespace frontend
