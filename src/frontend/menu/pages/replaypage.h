#pragma once
// The replay page: the campaign missions flown so far, one chosen for the hangar.
// Not built yet: the page shows nothing and reacts to nothing; the screen's page machine,
// its Exit and Next buttons and the back keys already lead to and from it. Its own fields,
// layers and handlers go into this class.

#include "frontend/menu/menupage.h"

namespace frontend {

class ReplayPage : public MenuPage {
public:
    explicit ReplayPage(MenuScreen &screen) : MenuPage(screen, PAGE_REPLAY) {}

    // Next: the entry shown becomes the screen's ReplayMission.
    void SetReplayChoice() {}
};

}  // namespace frontend
