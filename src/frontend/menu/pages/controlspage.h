#pragma once
// The controls page: which key does what in battle.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class ControlsPage : public PlaceholderPage {
public:
    explicit ControlsPage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_CONTROLS, "Controls") {}

    // The key tables back to their defaults.
    void ResetDefaults() {}
};

}  // namespace frontend
