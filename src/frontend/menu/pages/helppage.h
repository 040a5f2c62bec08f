#pragma once
// The help page: the linked pages of "ui/menu.def", unrolling after each page change.
// Not built yet: the page shows the background and its name and reacts to nothing; the
// screen's page machine, its Exit and Next buttons and the back keys already lead to and from
// it. Its own fields, layers and handlers go into this class (and out of PlaceholderPage).

#include "frontend/menu/pages/placeholderpage.h"

namespace frontend {

class HelpPage : public PlaceholderPage {
public:
    explicit HelpPage(MenuScreen &screen) : PlaceholderPage(screen, PAGE_HELP, "Help") {}

    // Exit leads back only from the first help page.
    bool OnFirstPage() const { return true; }
};

}  // namespace frontend
