#pragma once
// The replay page: the campaign missions flown so far, one chosen for the hangar.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class ReplayPage : public PlaceholderPage {
public:
    explicit ReplayPage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_REPLAY, "Replay") {}

    // Next: the entry shown becomes the screen's ReplayMission.
    void SetReplayChoice() {}
};

}  // namespace frontend
