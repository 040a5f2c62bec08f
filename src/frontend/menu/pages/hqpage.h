#pragma once
// The headquarters e-mail page: the campaign's briefings before the hangar.
// Not built yet: the page shows nothing and reacts to nothing; the screen's page machine,
// its Exit and Next buttons and the back keys already lead to and from it. Its own fields,
// layers and handlers go into this class.

#include "frontend/menu/menupage.h"

namespace frontend {

class HqPage : public MenuPage {
public:
    explicit HqPage(MenuScreen &screen) : MenuPage(screen, PAGE_HQ) {}
};

}  // namespace frontend
