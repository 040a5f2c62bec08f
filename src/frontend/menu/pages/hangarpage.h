#pragma once
// The hangar page: the mission's ship, its weapons and the turning 3D preview.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class HangarPage : public PlaceholderPage {
public:
    explicit HangarPage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_HANGAR, "Hangar") {}

    // Every frame while current: the preview's layers are redrawn (the ship turns).
    void Draw() {}
    // A tap on one of the page's sprites, before OnStylus.
    void OnSpriteTap(int /*x*/, int /*y*/) {}
};

}  // namespace frontend
