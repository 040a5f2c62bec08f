#pragma once
// The pilot page: the pilot records, a new pilot, the statistics.
// Not built yet: the page shows nothing and reacts to nothing; the screen's page machine,
// its Exit and Next buttons and the back keys already lead to and from it. Its own fields,
// layers and handlers go into this class.

#include "frontend/menu/menupage.h"

namespace frontend {

class PilotPage : public MenuPage {
public:
    explicit PilotPage(MenuScreen &screen) : MenuPage(screen, PAGE_PILOTS) {}
};

}  // namespace frontend
