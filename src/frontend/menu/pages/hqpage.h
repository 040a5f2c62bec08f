#pragma once
// The headquarters e-mail page: the campaign's briefings before the hangar.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class HqPage : public PlaceholderPage {
public:
    explicit HqPage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_HQ, "Headquarters") {}
};

}  // namespace frontend
